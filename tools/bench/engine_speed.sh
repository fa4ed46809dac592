#!/usr/bin/env bash
# Median wall time of a whole bubblescope read against a bare full-size decode of the same file, both as
# fresh processes pinned to one core, run side by side.
#   tools/bench/engine_speed.sh [IMAGE ...]      (default: the open-mcr 300-dpi scans and any large photo
#                                                 found under samples/)
# Env: RUNS (default 9), CORE (default 2), QUESTIONS/CHOICES (default 75/5; a generated sheet's own
# from its truth file), BASE_ENGINE (another
# bubblescope, e.g. main's, timed in the same loop and shown beside: a before/after that shares the
# machine's load at each moment instead of two runs minutes apart).
set -euo pipefail

root="${VELUMO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${VELUMO_BUILD_DIR:-$root/build}"
engine="$build/bin/engine/bubblescope/bubblescope"
decoder="$build/bin/bench/bubblescope_decode_only"
runs="${RUNS:-9}"
core="${CORE:-2}"
questions="${QUESTIONS:-75}"
choices="${CHOICES:-5}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

base="${BASE_ENGINE:-}"
for tool in "$engine" "$decoder" ${base:+"$base"}; do
  [ -x "$tool" ] || { echo "engine_speed: $tool is missing; run scripts/velumo build" >&2; exit 1; }
done

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  shopt -s nullglob
  files=(/work/shared/real-sheets/open-mcr/75q-core-2/input/*.jpg "$root"/samples/*photo*.jpg)
  [ ${#files[@]} -gt 0 ] || files=("$root"/tests/corpus/open-mcr/*.jpg)
fi

pin=()
command -v taskset >/dev/null 2>&1 && pin=(taskset -c "$core")

now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {if (NR == 0) print 0; else if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

if [ -n "$base" ]; then
  printf '%-44s %9s %9s %9s %7s %9s %7s\n' "image" "pixels" "decode" "read" "ratio" "base" "ratio"
else
  printf '%-44s %9s %9s %9s %7s\n' "image" "pixels" "decode" "read" "ratio"
fi
ms() { echo "$1 / 1000" | bc -l; }
all_dec=() all_read=() all_base=()
for f in "${files[@]}"; do
  dec=() rd=() bs=()
  # A generated sheet is read with its own exam's counts (its truth file beside it): read with others,
  # its answers do not register and it pays for searches a real run never makes.
  q="$questions" c="$choices" truth="${f%.*}.truth.json"
  if [ -f "$truth" ]; then
    q="$(grep -o -m1 '"questions": *[0-9]*' "$truth" | grep -o '[0-9]*$' || echo "$questions")"
    c="$(grep -o -m1 '"choices": *[0-9]*' "$truth" | grep -o '[0-9]*$' || echo "$choices")"
  fi
  size="$("$decoder" "$f" 2>/dev/null || echo "?")"
  for ((i = 0; i < runs; i++)); do
    t0=$(now_ns); "${pin[@]}" "$decoder" "$f" >/dev/null; t1=$(now_ns)
    "${pin[@]}" "$engine" --input "$f" --out-dir "$out" --questions "$q" --choices "$c" >/dev/null
    t2=$(now_ns)
    dec+=($(( (t1 - t0) / 1000 ))) rd+=($(( (t2 - t1) / 1000 )))
    rm -f "$out"/*
    if [ -n "$base" ]; then
      t0=$(now_ns)
      "${pin[@]}" "$base" --input "$f" --out-dir "$out" --questions "$q" --choices "$c" >/dev/null
      t1=$(now_ns)
      bs+=($(( (t1 - t0) / 1000 )))
      rm -f "$out"/*
    fi
  done
  md=$(printf '%s\n' "${dec[@]}" | median) mr=$(printf '%s\n' "${rd[@]}" | median)
  all_dec+=("$md") all_read+=("$mr")
  line="$(printf '%-44s %9s %7.1fms %7.1fms %6.2fx' "$(basename "$f" | cut -c1-44)" "$size" \
    "$(ms "$md")" "$(ms "$mr")" "$(echo "$mr / $md" | bc -l)")"
  if [ -n "$base" ]; then
    mb=$(printf '%s\n' "${bs[@]}" | median)
    all_base+=("$mb")
    line+="$(printf ' %7.1fms %6.2fx' "$(ms "$mb")" "$(echo "$mb / $md" | bc -l)")"
  fi
  echo "$line"
done
md=$(printf '%s\n' "${all_dec[@]}" | median) mr=$(printf '%s\n' "${all_read[@]}" | median)
line="$(printf '%-44s %9s %7.1fms %7.1fms %6.2fx' "median over ${#files[@]} images" "" \
  "$(ms "$md")" "$(ms "$mr")" "$(echo "$mr / $md" | bc -l)")"
if [ -n "$base" ]; then
  mb=$(printf '%s\n' "${all_base[@]}" | median)
  line+="$(printf ' %7.1fms %6.2fx' "$(ms "$mb")" "$(echo "$mb / $md" | bc -l)")"
fi
echo "$line"
