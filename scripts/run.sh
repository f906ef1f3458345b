#!/usr/bin/env bash
# Builds the client and runs its main job against the loopback peers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kuvkuv kuv_peers
# With a display the client opens its window; without one it walks itself headless.
exec ./build/default/app/kuvkuv --window "$@"
