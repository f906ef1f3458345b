#!/usr/bin/env bash
# Builds the libFuzzer targets (the asan preset, clang-14) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [seconds-per-target]   (default 30)
# A target runs on one core for its whole time whatever the machine, so the targets run
# side by side, as many at once as there are cores (KUV_FUZZ_JOBS sets another number): each
# still gets its full time, and the stage takes that time once per core instead of per target.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
secs="${1:-30}"
jobs="${KUV_FUZZ_JOBS:-$(nproc)}"
cmake --preset asan >/dev/null
targets=()
for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build --preset asan -j "$(nproc)" --target "${targets[@]}"

# Runs one target; its log is printed whole when it fails, its last line when it passes.
run_target() {
  local name="$1" bin="build/asan/fuzz/$1" work="build/asan/corpus/$1"
  local log="build/asan/corpus/$1.log"
  mkdir -p "$work"
  local seeds=()
  [ -d "fuzz/corpus/${name}" ] && seeds+=("fuzz/corpus/${name}")
  if ! "$bin" -max_total_time="$secs" -rss_limit_mb=2048 "$work" "${seeds[@]}" >"$log" 2>&1; then
    echo "== $name (${secs}s): FAILED"
    cat "$log"
    return 1
  fi
  echo "== $name (${secs}s): $(tail -n 1 "$log")"
}

failed=0
running=0
for name in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_target "$name" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
