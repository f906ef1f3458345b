#!/usr/bin/env bash
# Builds the client and runs its main job against the loopback peers.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kuvkuv kuv_peers
# With a display the client opens its window. Without one it walks itself, on a private virtual
# display when Xvfb is there (so the snapshots show the web pages too: the terms, the chat
# boards, the web payment), else headless with the kit's own drawing.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  echo "run.sh: no display: walking on a private virtual display (Xvfb), web pages drawn"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/app/kuvkuv --window --walk "$@"
fi
exec ./build/default/app/kuvkuv --window "$@"
