#!/usr/bin/env bash
# Registers the client with the desktop as the handler of its URL schemes: writes
# kuvkuv.desktop (Exec: the client in a window with the URL, %u) into the user's applications
# folder and makes it the default handler of x-scheme-handler/kuvkuv and kuvkuv-alipay, so that
# `xdg-open kuvkuv-alipay://safepay/?...` reaches the client; a client already running on the
# session gets the URL over D-Bus and the new start ends.
# Usage: scripts/install-desktop-entry.sh [path of the kuvkuv binary]
# Honours XDG_DATA_HOME and XDG_CONFIG_HOME (tests point them at a folder of their own).
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/default/app/kuvkuv}")"
[ -x "$binary" ] || { echo "install-desktop-entry: no client at $binary" >&2; exit 1; }
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
# The client's icon, where the desktop's icon theme finds it by name.
icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/256x256/apps"
mkdir -p "$icons"
cp resources/AppIcon.png "$icons/kuvkuv.png"
schemes=(kuvkuv kuvkuv-alipay)
mime=""
for scheme in "${schemes[@]}"; do mime+="x-scheme-handler/$scheme;"; done
# The Exec key has quoting rules of its own: a path of plain characters needs none.
if [[ ! "$binary" =~ ^[A-Za-z0-9/._+-]+$ ]]; then
  echo "install-desktop-entry: the client's path has characters the Exec key would need quoted: $binary" >&2
  exit 1
fi
cat >"$applications/kuvkuv.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=KuvKuv
Comment=Live video chat rooms
Icon=kuvkuv
Exec=$binary --window %u
Terminal=false
NoDisplay=true
MimeType=$mime
ENTRY
for scheme in "${schemes[@]}"; do xdg-mime default kuvkuv.desktop "x-scheme-handler/$scheme"; done
if command -v update-desktop-database >/dev/null; then update-desktop-database "$applications" || true; fi
echo "install-desktop-entry: $applications/kuvkuv.desktop handles ${schemes[*]}"
