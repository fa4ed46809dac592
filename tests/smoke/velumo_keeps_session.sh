#!/usr/bin/env bash
# The program keeps its session in VELUMO_DATA_DIR: while it runs, velumo-cli finds the database held
# by it; once it has ended, velumo-cli reads the same database.
set -u
velumo="$1"
cli="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
export VELUMO_DATA_DIR="$data" QT_QPA_PLATFORM=offscreen

"$velumo" >/dev/null 2>&1 &
program=$!
# Asked until the running program holds the database (a slow or sanitized build takes its time to
# start), at most 30 s; then the program is ended and the same database is read again.
held="" held_status=0
for _ in $(seq 300); do
    if [ -s "$data/session.sqlite" ]; then
        held="$("$cli" session info 2>&1)"
        held_status=$?
        [ "$held_status" -eq 1 ] && break
    fi
    sleep 0.1
done
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
after="$("$cli" session info 2>&1)"
after_status=$?

fail=0
if [ "$held_status" -ne 1 ] || ! grep -q "başka bir Velumo" <<<"$held"; then
    echo "while velumo ran, velumo-cli session info gave $held_status: $held"; fail=1
fi
if [ "$after_status" -ne 0 ] || ! grep -q "Sonuç: 0" <<<"$after"; then
    echo "after velumo ended, velumo-cli session info gave $after_status: $after"; fail=1
fi
exit "$fail"
