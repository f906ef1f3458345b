#!/usr/bin/env bash
# The desktop's URL handler reaching the running client, for real: under xvfb-run and a private
# session bus (dbus-run-session), the client is registered as the handler of its schemes, one
# client runs in a window, and `xdg-open` of the wallet's return URL starts a second client,
# which hands the URL to the first over D-Bus and ends; the first handles it as the wallet's
# return; a second start with --room hands the room over the same way and the first enters it.
# Usage: url_handover_test.sh <kuvkuv binary> <source tree>
set -euo pipefail
export NO_AT_BRIDGE=1
client="$1"
# A client ended by a signal exits with what it still holds (library caches, the last room's views),
# which a sanitizer build's leak check would turn into status 1: this test is about the status.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
tree="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" KUV_SANDBOX="$work/sandbox"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"

fail() {
  echo "url_handover: $1" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log" >&2; cat "$log" >&2; }; done
  exit 1
}
# Waits up to $2 seconds for the text $1 in the file $3.
wait_for() {
  for _ in $(seq 1 $(( $2 * 10 ))); do grep -qF -- "$1" "$3" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

"$tree/scripts/install-desktop-entry.sh" "$client" >"$work/install.log" 2>&1 || fail "the desktop entry was not installed"
[ "$(xdg-mime query default x-scheme-handler/kuvkuv-alipay)" = "kuvkuv.desktop" ] || fail "not the scheme's handler"
grep -qx "Icon=kuvkuv" "$XDG_DATA_HOME/applications/kuvkuv.desktop" || fail "the desktop entry names no icon"
[ -s "$XDG_DATA_HOME/icons/hicolor/256x256/apps/kuvkuv.png" ] || fail "the icon is not installed"

"$client" --window --scale 1 --seconds 120 >"$work/first.log" 2>&1 &
pid=$!
wait_for "this client answers the URLs of its schemes" 60 "$work/first.log" || fail "the first client did not become the primary"
wait_for "kuvkuv: init answered" 60 "$work/first.log" || true

xdg-open 'kuvkuv-alipay://safepay/?resultStatus=9000&memo=paid' >"$work/second.log" 2>&1 || fail "xdg-open failed"
grep -qF "the client is already running; handed it 1 URL(s)" "$work/second.log" || fail "the second start did not hand the URL over"
wait_for "kuvkuv: the wallet's return arrived" 30 "$work/first.log" || fail "the running client did not get the URL"
kill -0 "$pid" 2>/dev/null || fail "the first client ended"
echo "url_handover: the wallet's return reached the running client"

# A second start on the sandbox without a URL raises the first window and ends; a headless run
# there says the sandbox is in use and ends with status 1.
status=0
"$client" --window --scale 1 >"$work/third.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the start without a URL ended with $status"
grep -qF "the client is already running; handed it 0 URL(s)" "$work/third.log" || fail "the start without a URL was not handed over"
# A second start with --room hands the room over; the first opens it.
status=0
"$client" --window --scale 1 --room 12345 >"$work/room.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "the start with a room ended with $status"
grep -qF "the client is already running; handed it 0 URL(s) and room 12345" "$work/room.log" \
  || fail "the start with a room did not hand it over"
wait_for "kuvkuv: a later start handed over room 12345" 30 "$work/first.log" || fail "the running client did not get the room"
wait_for "kuvkuv: entered the room" 60 "$work/first.log" || fail "the running client did not enter the handed room"
echo "url_handover: the room handed over was entered by the running client"
status=0
"$client" --seconds 30 >"$work/headless.log" 2>&1 || status=$?
[ "$status" = 1 ] || fail "a headless run on the sandbox in use ended with $status"
grep -qF "is in use by another client (process $pid)" "$work/headless.log" || fail "the headless run did not say the sandbox is in use"
kill -0 "$pid" 2>/dev/null || fail "the first client ended"

# SIGTERM ends the window as closing it does, at once (3 s is the aim; a loaded machine gets 15).
started=$(date +%s%N)
kill -TERM "$pid"
for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the window was still there 15 s after SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
ended=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$status" = 143 ] || fail "SIGTERM ended the window with status $status"
grep -qF "kuvkuv: SIGTERM: ending the run" "$work/first.log" || fail "the window did not say why it ended"
echo "url_handover: SIGTERM ended the window in $ended ms"
