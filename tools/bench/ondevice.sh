#!/usr/bin/env bash
# On-device reader on a 12-megapixel camera JPEG: detection + reading against decoding alone.
# Run through `scripts/velumo bench ondevice [RUNS]`.
set -euo pipefail
build="${VELUMO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
exec "$build/bin/velumo-bench-ondevice" "$@"
