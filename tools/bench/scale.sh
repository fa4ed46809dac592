#!/usr/bin/env bash
# velumo-cli on one machine's cores: sheets per second over 400 generated scans (cached in
# build/bench-corpus/scale-400-11) with --jobs 1, 2, 4, 8 and the core count, and the efficiency
# against linear scaling from one job. Arguments: [COUNT] [JOBS...] (default 400 and the list above).
set -euo pipefail
root="${VELUMO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${VELUMO_BUILD_DIR:-$root/build}"
cli="$build/bin/velumo-cli"
count="${1:-400}"
shift || true
cores="$(nproc)"
if [ $# -gt 0 ]; then jobs_list=("$@"); else jobs_list=(1 2 4 8 "$cores"); fi

corpus="$build/bench-corpus/scale-$count-11"
if [ ! -f "$corpus/.complete" ]; then
  rm -rf "$corpus"
  "$build/bin/velumo-sheetsynth" --out "$corpus" --count "$count" --seed 11 --kind scan >/dev/null
  touch "$corpus/.complete"
fi
sheets="$(find "$corpus" -maxdepth 1 \( -name '*.jpg' -o -name '*.png' \) | wc -l)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The engine's images go to a cache folder of the run's own (the cache follows XDG_CACHE_HOME), not the
# user's; rendered PDF pages and other temporary files too.
export XDG_CACHE_HOME="$work" TMPDIR="$work"

echo "velumo-cli scan: $sheets sheets, $cores cores ($(uname -m)), engine $build/bin/engine/bubblescope/bubblescope"
# "cpu ms/sheet" (the engines' and the program's user + system time) shows what each added job
# costs apart from the cores it gets: flat means the shortfall, if any, is the machine's (other
# load, shared cores), not the program's. The load average is printed with each row for that reason.
printf '%6s %10s %12s %10s %11s %14s %8s\n' jobs seconds sheets/s speedup efficiency "cpu ms/sheet" load
base=""
seen=" "
TIMEFORMAT='%R %U %S'
for j in "${jobs_list[@]}"; do
  case "$seen" in *" $j "*) continue ;; esac
  seen="$seen$j "
  load="$(cut -d' ' -f1 /proc/loadavg)"
  times="$( { time "$cli" scan "$corpus" --jobs "$j" --format jsonl --out "$work/part.jsonl" 2>"$work/err.log"; } 2>&1 )" || {
    echo "scan failed with --jobs $j:" >&2; tail -5 "$work/err.log" >&2; exit 1; }
  lines="$(grep -c . "$work/part.jsonl")"
  [ "$lines" -eq "$sheets" ] || { echo "only $lines of $sheets sheets written with --jobs $j" >&2; exit 1; }
  read -r real user sys <<<"$times"
  rate="$(awk -v n="$sheets" -v t="$real" 'BEGIN { printf "%.6f", n / t }')"
  # The first row is the one-job rate (or its share per job when the list does not start at 1).
  [ -n "$base" ] || base="$(awk -v r="$rate" -v j="$j" 'BEGIN { printf "%.6f", r / j }')"
  awk -v j="$j" -v t="$real" -v r="$rate" -v b="$base" -v u="$user" -v s="$sys" -v n="$sheets" -v l="$load" 'BEGIN {
    printf "%6d %10.2f %12.2f %10.2f %10.0f%% %14.0f %8s\n", j, t, r, r / b, 100 * r / (b * j), 1000 * (u + s) / n, l }'
done
