#!/usr/bin/env bash
# Engine accuracy and speed: 500 generated scans and 500 photos (cached per seed in
# build/bench-corpus) and the real sheets in ../shared/real-sheets. Extra arguments go to
# velumo-benchengine (for example --seed 7 --scans 1000 --timing-sample 60, or --hard-photos 300
# --hard-scans 100 for the hard sets and their table by condition).
set -euo pipefail
root="${VELUMO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
build="${VELUMO_BUILD_DIR:-$root/build}"
engine="$build/bin/engine/bubblescope/bubblescope"
# The real sheets live beside the repository; VELUMO_REAL_SHEETS points elsewhere (a worktree).
real="${VELUMO_REAL_SHEETS:-$root/../shared/real-sheets}"
if [ ! -x "$engine" ]; then
  echo "note: no engine at $engine yet (build the bubblescope engine first) — benchmark skipped"
  exit 0
fi
exec "$build/bin/velumo-benchengine" \
  --engine "$engine" \
  --decoder "$build/bin/bench/bubblescope_decode_only" \
  --sheetsynth "$build/bin/velumo-sheetsynth" \
  --corpus "$build/bench-corpus" \
  --real "$real" \
  "$@"
