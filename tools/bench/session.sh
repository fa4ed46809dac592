#!/usr/bin/env bash
# The kept session: 10,000 results added one by one and as one batch (ms per result), batches of 300,
# and the start of a store rebuilt from 10,000 results. The databases go under the build folder (a
# real disk, where /tmp may be memory).
set -euo pipefail
build="${VELUMO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
exec "$build/bin/velumo-bench-session" "${1:-10000}" "${2:-$build}"
