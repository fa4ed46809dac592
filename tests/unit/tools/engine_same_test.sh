#!/usr/bin/env bash
# tools/bench/engine_same.sh end to end on three sheets with the real engine: every sheet is read twice
# (full and --detect-only), the timing is left out, written images stand as their hashes, the same
# engine compares equal to its own recording, and a reading that changed is caught.
#   engine_same_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A root of its own whose samples/ are two generated sheets, and a real-sheets folder reached through
# ".." that holds one image without expected results (read with the open-mcr sheets' counts).
mkdir -p "$tmp/root/samples" "$tmp/real/other"
QT_QPA_PLATFORM=offscreen "$build/bin/velumo-sheetsynth" --out "$tmp/root/samples" --count 2 --seed 3 \
  --kind scan --questions 20 --threads 1 >/dev/null
cp "$src/samples/photo_00000.jpg" "$tmp/real/other/extra.jpg"
export VELUMO_ROOT="$tmp/root" VELUMO_BUILD_DIR="$build" VELUMO_REAL_SHEETS="$tmp/root/../real"
export SCANS=0 PHOTOS=0 JOBS=2 QT_QPA_PLATFORM=offscreen
same="$src/tools/bench/engine_same.sh"

bash "$same" --record "$tmp/rec" >"$tmp/log" 2>&1 || fail "recording failed: $(cat "$tmp/log")"
count="$(find "$tmp/rec" -name '*.json' | wc -l)"
[ "$count" -eq 6 ] || fail "3 sheets should give 6 readings, got $count: $(ls -A "$tmp/rec")"
[ -f "$tmp/rec/real-sheets_other_extra.jpg.json" ] || fail "the real sheet has no reading: $(ls -A "$tmp/rec")"
grep -q '"arguments":"--questions 75 --choices 5"' "$tmp/rec/real-sheets_other_extra.jpg.json" ||
  fail "the real sheet was not read with 75 questions and 5 choices"
[ "$(grep -rl '"arguments":"--questions 20 --choices 5"' "$tmp/rec" | wc -l)" -eq 2 ] ||
  fail "the generated sheets were not read with their own counts"
! grep -rq processingMs "$tmp/rec" || fail "the timing field was kept"
[ "$(grep -rl '"flatImagePath": "sha1:[0-9a-f]\{40\}"' "$tmp/rec" | wc -l)" -eq 6 ] ||
  fail "every reading should name its flat image by its hash"
[ "$(grep -rl '"sourcePreviewPath": "sha1:' "$tmp/rec" | wc -l)" -eq 3 ] ||
  fail "every --detect-only reading should name its preview by its hash"

out="$(bash "$same" "$tmp/rec" 2>&1)" || fail "the same engine differs from its own recording: $out"
grep -q "6 readings identical, 0 differ, 0 missing" <<<"$out" || fail "unexpected summary: $out"

# One answer of one reading changed: the comparison names it and fails.
changed="$(grep -rl '"detectedChoices"' "$tmp/rec" | head -n 1)"
sed -i '0,/"status": "ok"/s//"status": "changed"/' "$changed"
set +e
out="$(bash "$same" "$tmp/rec" 2>&1)"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "a changed reading should exit 1, got $rc: $out"
grep -q "5 readings identical, 1 differ" <<<"$out" || fail "unexpected summary: $out"
grep -q "differs: $(basename "$changed")" <<<"$out" || fail "the changed reading is not named: $out"
echo "engine_same: recording, comparison and a changed reading all as expected"
