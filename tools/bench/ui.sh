#!/usr/bin/env bash
# The window while the folder scan screen reads 200 generated sheets with the engine: the longest gap
# between two frames and the sheets per second, beside `velumo-cli scan` on the same folder.
set -euo pipefail
build="${VELUMO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
count="${1:-200}"
corpus="$build/bench-corpus/ui-$count"
if [ ! -f "$corpus/.done" ]; then
  rm -rf "$corpus"
  "$build/bin/velumo-sheetsynth" --out "$corpus" --count "$count" --seed 41 --kind scan \
    --questions 30 --choices 5 --family kttFiducial --template-id fizik-ktt04 >/dev/null
  # The truth files are not sheets; only the images stay in the scanned folder.
  rm -f "$corpus"/*.truth.json
  touch "$corpus/.done"
fi
echo "== window (batch screen, $count sheets)"
"$build/bin/velumo-bench-ui" "$corpus"
echo "== velumo-cli scan (same folder)"
start=$(date +%s.%N)
"$build/bin/velumo-cli" scan "$corpus" --template fizik-ktt04 --out /dev/null 2>/dev/null || true
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN { t = e - s; printf "sheets %d in %.2f s: %.2f sheets/s\n", n, t, n / t }'
