#!/usr/bin/env bash
# Builds the libFuzzer targets (the asan preset, clang-14) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
secs="${1:-30}"
cmake --preset asan >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build --preset asan -j "$(nproc)" --target "${targets[@]}"
for name in "${targets[@]}"; do
  bin="build/asan/fuzz/${name}"
  work="build/asan/corpus/${name}"
  mkdir -p "$work"
  seeds=()
  [ -d "fuzz/corpus/${name}" ] && seeds+=("fuzz/corpus/${name}")
  echo "== $name (${secs}s)"
  log="build/asan/corpus/${name}.log"
  if ! "$bin" -max_total_time="$secs" -rss_limit_mb=2048 "$work" "${seeds[@]}" >"$log" 2>&1; then
    cat "$log"
    exit 1
  fi
  tail -n 1 "$log"
done
