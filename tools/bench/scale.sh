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
# The engine's images go to a cache folder of the run's own, not the user's.
export TMPDIR="$work"

echo "velumo-cli scan: $sheets sheets, $cores cores ($(uname -m)), engine $build/bin/engine/bubblescope/bubblescope"
printf '%6s %10s %12s %12s %12s\n' jobs seconds sheets/s speedup efficiency
base=""
seen=" "
for j in "${jobs_list[@]}"; do
  case "$seen" in *" $j "*) continue ;; esac
  seen="$seen$j "
  start="$(date +%s.%N)"
  "$cli" scan "$corpus" --jobs "$j" --format jsonl --out "$work/part.jsonl" 2>"$work/err.log" || {
    echo "scan failed with --jobs $j:" >&2; tail -5 "$work/err.log" >&2; exit 1; }
  end="$(date +%s.%N)"
  lines="$(grep -c . "$work/part.jsonl")"
  [ "$lines" -eq "$sheets" ] || { echo "only $lines of $sheets sheets written with --jobs $j" >&2; exit 1; }
  awk -v j="$j" -v s="$start" -v e="$end" -v n="$sheets" -v base="$base" 'BEGIN {
    t = e - s; rate = n / t;
    if (base == "") base = rate / j;   # the first row is the one-job rate (or its share per job)
    printf "%6d %10.2f %12.2f %12.2f %11.0f%%\n", j, t, rate, rate / base, 100 * rate / (base * j) }'
  if [ -z "$base" ]; then
    base="$(awk -v j="$j" -v s="$start" -v e="$end" -v n="$sheets" 'BEGIN { printf "%.6f", n / (e - s) / j }')"
  fi
done
