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
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec ./build/default/app/kuvkuv --window "$@"
fi
runner=()
if command -v xvfb-run >/dev/null; then
  echo "run.sh: no display: walking on a private virtual display (Xvfb), web pages drawn"
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
"${runner[@]}" ./build/default/app/kuvkuv --window --walk "$@"
# The walk logs in demo account 880002 last, whose recharges go through the payment-mode chooser
# (the road comes with the init answer of a start): a second start on the same sandbox walks it.
for argument in "$@"; do
  [[ "$argument" == "--room" ]] && exit 0
done
echo "run.sh: starting again, as 880002: the payment-mode chooser's road"
exec "${runner[@]}" ./build/default/app/kuvkuv --window --chooser-road "$@"
