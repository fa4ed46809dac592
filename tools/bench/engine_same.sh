#!/usr/bin/env bash
# Does the engine still read every sheet exactly as a base build does? Runs both engines on the sample
# sheets, the benchmark's sets (its generated scans and photos in build/bench-corpus and the real sheets,
# each with the benchmark's own --questions/--choices) and every other image under the real-sheets
# folder, both as a full read and with --detect-only, and compares the JSON they print (the timing field
# aside; each written image stands in it as the SHA-1 of its bytes, so the images are compared too).
#
#   tools/bench/engine_same.sh COMMIT          build COMMIT's engine (cached in build/engine-same/) and compare
#   tools/bench/engine_same.sh DIR             compare with a folder recorded before
#   tools/bench/engine_same.sh --record DIR    record the current build's readings into DIR
#
# Env: JOBS (engine processes at a time, default 4), SCANS/PHOTOS/SEED (the generated sets, default the
# benchmark's 500/500/1), VELUMO_REAL_SHEETS (default ../shared/real-sheets), SHOW (differences printed
# in full, default 5). Exit status: 0 identical, 1 some reading differs, 2 bad use or a failed build.
set -euo pipefail

root="${VELUMO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${VELUMO_BUILD_DIR:-$root/build}"
engine="$build/bin/engine/bubblescope/bubblescope"
real="${VELUMO_REAL_SHEETS:-$root/../shared/real-sheets}"
jobs="${JOBS:-4}"
show="${SHOW:-5}"

usage() { sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
say() { echo "engine_same: $*" >&2; }

# One reading: the engine on one image with the given arguments, its JSON normalised into $record/$key.json.
read_one() {
  local engine="$1" record="$2" key="$3" image="$4"
  shift 4
  local args=() a
  for a in "$@"; do [ -n "$a" ] && args+=("$a"); done # xargs hands every reading the same number of fields
  local out json
  out="$(mktemp -d)"
  json="$("$engine" --input "$image" --out-dir "$out" "${args[@]}" 2>/dev/null | tail -n 1 || true)"
  # Written images are named by process and time: each path becomes the hash of the file's bytes.
  local f
  for f in "$out"/*; do
    [ -f "$f" ] || continue
    json="${json//"$f"/sha1:$(sha1sum "$f" | cut -c1-40)}"
  done
  rm -rf "$out"
  {
    printf '{"input":"sha1:%s","arguments":"%s"}\n' "$(sha1sum "$image" | cut -c1-40)" "${args[*]}"
    jq -S 'del(.processingMs)' <<<"$json" 2>/dev/null || printf '%s\n' "not JSON: $json"
  } >"$record/$key.json"
}
export -f read_one

# The sheets, one "image<TAB>questions<TAB>choices" a line: the benchmark's own list, then every other
# image under the real-sheets folder with the 75-question, 5-choice read the open-mcr sheets get.
list_sheets() {
  local listed
  listed="$(mktemp)"
  local sets=(--generated "$root/samples" --sheetsynth "$build/bin/velumo-sheetsynth" --corpus "$build/bench-corpus"
    --scans "${SCANS:-500}" --photos "${PHOTOS:-500}" --seed "${SEED:-1}")
  [ -d "$real" ] && sets+=(--real "$real")
  # (a corpus generated on the way reports on standard output too: only the sheet lines are kept)
  "$build/bin/velumo-benchengine" --engine "$engine" "${sets[@]}" --list-sheets | awk -F '\t' 'NF == 3' >"$listed"
  cat "$listed"
  if [ -d "$real" ]; then
    find "$real" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.tif' -o -iname '*.tiff' \
      -o -iname '*.webp' -o -iname '*.bmp' \) | sort | while read -r image; do
      grep -qF "$image"$'\t' "$listed" || printf '%s\t75\t5\n' "$image"
    done
  fi
  rm -f "$listed"
}

# Records every reading of `engine` over the listed sheets into `record`.
record_with() {
  local engine="$1" record="$2" list="$3"
  mkdir -p "$record"
  rm -f "$record"/*.json
  say "reading $(wc -l <"$list") sheets twice (full read, --detect-only) with $engine"
  local key
  while IFS=$'\t' read -r image questions choices; do
    case "$image" in
    "$real"/*) key="real-sheets/${image#"$real"/}" ;;
    "$root"/*) key="${image#"$root"/}" ;;
    *) key="$image" ;;
    esac
    # One flat, visible file name per image (a leading dot would hide it from the comparison's glob).
    key="$(printf '%s' "$key" | tr '/ ' '__' | sed 's/^[._]*//')"
    printf '%s\0%s\0%s\0%s\0--questions\0%s\0--choices\0%s\0' "$engine" "$record" "$key" "$image" "$questions" "$choices"
    printf '%s\0%s\0%s\0%s\0--detect-only\0\0\0\0' "$engine" "$record" "$key.detect" "$image"
  done <"$list" | xargs -0 -n 8 -P "$jobs" bash -c 'read_one "$@"' _
}

# Builds COMMIT's engine from an export of its tree (no worktree) into build/engine-same/COMMIT.
build_base() {
  local commit="$1" dir
  commit="$(git -C "$root" rev-parse --verify --quiet "$commit^{commit}")" || { say "no commit '$1'"; exit 2; }
  dir="$build/engine-same/$commit"
  if [ ! -x "$dir/build/bin/engine/bubblescope/bubblescope" ]; then
    say "building the engine of ${commit:0:10} in $dir"
    rm -rf "$dir/src"
    mkdir -p "$dir/src"
    git -C "$root" archive "$commit" | tar -x -C "$dir/src"
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >"$dir/configure.log" 2>&1 ||
      { say "configuring failed, see $dir/configure.log"; exit 2; }
    cmake --build "$dir/build" --parallel "$jobs" --target bubblescope >"$dir/build.log" 2>&1 ||
      { say "building failed, see $dir/build.log"; exit 2; }
  fi
  printf '%s\n' "$dir/build/bin/engine/bubblescope/bubblescope"
}

compare() {
  local base="$1" current="$2" differ=0 missing=0 same=0 f name
  for f in "$base"/*.json; do
    name="$(basename "$f")"
    if [ ! -f "$current/$name" ]; then
      missing=$((missing + 1))
    elif cmp -s "$f" "$current/$name"; then
      same=$((same + 1))
    else
      differ=$((differ + 1))
      if [ "$differ" -le "$show" ]; then
        echo "--- differs: $name"
        diff <(jq -c '.' "$f" 2>/dev/null || cat "$f") <(jq -c '.' "$current/$name" 2>/dev/null || cat "$current/$name") |
          cut -c1-400 | head -n 20 || true
      else
        echo "--- differs: $name"
      fi
    fi
  done
  local extra
  extra="$(comm -13 <(ls "$base") <(ls "$current") | wc -l)"
  echo "engine_same: $same readings identical, $differ differ, $missing missing from the current run, $extra not in the base"
  [ "$differ" -eq 0 ] && [ "$missing" -eq 0 ] && [ "$extra" -eq 0 ]
}

# `scripts/velumo bench` runs every benchmark without arguments: with no base to compare with, nothing to do.
if [ $# -eq 0 ]; then
  echo "note: engine_same compares with a base (scripts/velumo bench engine_same COMMIT|DIR) — skipped"
  exit 0
fi
for tool in "$engine" "$build/bin/velumo-benchengine" "$build/bin/velumo-sheetsynth"; do
  [ -x "$tool" ] || { say "$tool is missing; run scripts/velumo build"; exit 2; }
done
command -v jq >/dev/null 2>&1 || { say "jq is missing (scripts/velumo deps)"; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
list_sheets | awk -F '\t' '!seen[$1]++' >"$work/sheets.tsv"

if [ "$1" = "--record" ]; then
  [ $# -eq 2 ] || usage
  record_with "$engine" "$2" "$work/sheets.tsv"
  say "recorded $(ls "$2" | wc -l) readings into $2"
  exit 0
fi

if [ -d "$1" ]; then
  base_record="$1"
else
  base_engine="$(build_base "$1")"
  base_record="$work/base"
  record_with "$base_engine" "$base_record" "$work/sheets.tsv"
fi
# A copy: a build finishing during the run would otherwise swap the engine under half the readings.
cp "$engine" "$work/bubblescope"
record_with "$work/bubblescope" "$work/current" "$work/sheets.tsv"
compare "$base_record" "$work/current" || exit 1
