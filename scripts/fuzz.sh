#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
secs="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"
shopt -s nullglob
for bin in build/fuzz/fuzz/*_fuzz; do
  name="$(basename "$bin")"
  corpus="fuzz/corpus/${name}"
  mkdir -p "build/fuzz/corpus/${name}"
  seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  echo "== $name (${secs}s)"
  "$bin" -max_total_time="$secs" -rss_limit_mb=2048 "build/fuzz/corpus/${name}" "${seeds[@]}"
done
