#!/usr/bin/env bash
# Folder scan without an engine: 200 generated sheets read by the on-device reader in workers.
set -euo pipefail
build="${VELUMO_BUILD_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build}"
exec "$build/bin/velumo-bench-batch" "${1:-200}"
