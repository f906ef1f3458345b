#!/usr/bin/env bash
# The main job's share of one core while it plays a room: the loopback community service serves
# three microphones of 640x480 H.264 and AAC audio (KUV_LOOPBACK_VIDEO_CLIP), the headless client enters a room of three
# microphones and plays it; the client's user + system CPU time over a window of SECONDS (after a
# warm-up once the video plays) divided by the window's wall time is printed as "main_job_core_share".
# The service runs in the client's process; its threads' time is left out. Then, per thread name
# of the client (the engine names its threads media-…), the share of a core and the times per
# second its threads went to sleep (voluntary context switches: timed wakes, waits, blocked locks).
#
#   bench/main_job_cpu.sh [SECONDS (60)] [WARMUP (5)] [CLIP (v640.h264)]
#
# Run it pinned to the cores it may use, e.g. `taskset -c 2,3 bench/main_job_cpu.sh`.
set -euo pipefail

window=${1:-60}
warmup=${2:-5}
clip=${3:-v640.h264}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KUV_BUILD_DIR:-$here/build/default}
room=100103  # a music room with three microphones in the loopback world

work=$(mktemp -d "${TMPDIR:-/tmp}/main_job_cpu.XXXXXX")
client_pid=""
cleanup() {
  [[ -n $client_pid ]] && kill "$client_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/home"
HOME="$work/home" KUV_LOOPBACK_VIDEO_CLIP="$clip" "$build/app/kuvkuv" --room "$room" \
  --seconds $((window + warmup + 80)) >"$work/client.txt" 2>&1 &
client_pid=$!

# Clock ticks of user + system time so far: the whole process, and the loopback service's threads
# in it (named "peer-…"; they live as long as the service), which the client's share leaves out.
ticks() { awk '{print $14 + $15}' "/proc/$client_pid/stat"; }
service_ticks() {
  local sum=0 task
  for task in /proc/"$client_pid"/task/*; do
    [[ $(cat "$task/comm" 2>/dev/null) == peer-* ]] || continue
    sum=$((sum + $(awk '{print $14 + $15}' "$task/stat" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}
hz=$(getconf CLK_TCK)
# One line per thread: name (spaces made _), clock ticks, voluntary context switches.
threads() {
  local task
  for task in /proc/"$client_pid"/task/*; do
    echo "$(basename "$task") $(tr ' ' _ <"$task/comm" 2>/dev/null) $(awk '{print $14 + $15}' "$task/stat" 2>/dev/null)" \
      "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null)"
  done
}

# Until the video area plays (at most a minute), then the warm-up.
for _ in $(seq 600); do
  grep -q "plays microphone" "$work/client.txt" && break
  sleep 0.1
done
if ! grep -q "plays microphone" "$work/client.txt"; then
  echo "main_job_cpu: the client is not playing after a minute:" >&2
  cat "$work/client.txt" >&2
  exit 1
fi
sleep "$warmup"
start_ticks=$(ticks)
start_service=$(service_ticks)
threads >"$work/threads.start"
start_ns=$(date +%s%N)
sleep "$window"
end_ticks=$(ticks)
end_service=$(service_ticks)
threads >"$work/threads.end"
end_ns=$(date +%s%N)

awk -v t=$((end_ticks - start_ticks)) -v s=$((end_service - start_service)) -v hz="$hz" \
  -v ns=$((end_ns - start_ns)) -v clip="$clip" -v load="$(cut -d' ' -f1 /proc/loadavg)" 'BEGIN {
    wall = ns / 1e9
    printf "process_cpu_seconds %.2f\nservice_cpu_seconds %.2f\nwall_seconds %.2f\n", t / hz, s / hz, wall
    printf "main_job_core_share %.3f\nclip %s\nload_average %s\n", (t - s) / hz / wall, clip, load
  }'
grep -o "the video area plays microphone [0-9]*" "$work/client.txt" | sort -u
# The client's threads by name (threads that lived through the window), busiest first.
join <(sort "$work/threads.start") <(sort "$work/threads.end") | awk -v hz="$hz" -v ns=$((end_ns - start_ns)) '
  $2 !~ /^peer-/ { cpu[$2] += $6 - $3; wakes[$2] += $7 - $4; n[$2]++ }
  END {
    wall = ns / 1e9
    for (name in cpu) printf "thread %-16s x%-2d core_share %.3f sleeps_per_s %6.1f\n", name, n[name], cpu[name] / hz / wall, wakes[name] / wall
  }' | sort -k5 -rn
