#!/usr/bin/env bash
# Runs every benchmark of the default build. Extra arguments go to each benchmark,
# e.g. scripts/bench.sh --benchmark_min_time=0.01 for a quick pass.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
for src in bench/*.cpp; do
  name="$(basename "$src" .cpp)"
  echo "== $name"
  # The desktop benchmarks need a display: a private Xvfb when there is none.
  run=()
  if [[ "$name" == desktop_* && -z "${DISPLAY:-}" ]]; then run=(xvfb-run -a -s "-screen 0 1280x1280x24"); fi
  "${run[@]}" "./build/default/bench/$name" "$@"
done
