#!/usr/bin/env bash
# The main job's share of one core while it plays a room: the loopback community service serves
# three microphones of 640x480 H.264 and AAC audio (KUV_LOOPBACK_VIDEO_CLIP), the headless client enters a room of three
# microphones and plays it; the client's user + system CPU time over a window of SECONDS (after a
# warm-up once the video plays) divided by the window's wall time is printed as "main_job_core_share".
# The service runs in the client's process; its threads' time is left out. Then, per thread name
# of the client (the engine names its threads media-…), the share of a core and the times per
# second its threads went to sleep (voluntary context switches: timed wakes, waits, blocked locks).
#
# Its floor, measured right after each window on the same cores: FFmpeg's decoders alone over the
# same streams (three speakers' video and sound, SECONDS of each, the sound converted to what the
# client plays: 48 kHz stereo floats), one `ffmpeg` process, one decoding thread per stream, as
# fast as it can (no pacing, no drawing): "bare_core_share" is its CPU time over SECONDS, and
# "client_over_bare" the window's share over it; "bare_reading_share" is the part of the floor
# that is FFmpeg reading and splitting the streams (the same run with the streams copied). ROUNDS windows alternate with ROUNDS floors in
# one run of the client (the machine's load moves: compare a window with its own floor); the
# last lines give the medians.
#
#   [ROUNDS=3] bench/main_job_cpu.sh [SECONDS (60)] [WARMUP (5)] [CLIP (v640.h264)]
#
# Run it pinned to the cores it may use, e.g. `taskset -c 2,3 bench/main_job_cpu.sh`.
set -euo pipefail

window=${1:-60}
warmup=${2:-5}
clip=${3:-v640.h264}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KUV_BUILD_DIR:-$here/build/default}
room=100103  # a music room with three microphones in the loopback world
rounds=${ROUNDS:-3}
speakers=3
audio=a24.aac  # the loopback service's sound with every clip
media="$here/tests/data/media"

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
  --seconds $((rounds * (window + 40) + warmup + 80)) >"$work/client.txt" 2>&1 &
client_pid=$!

# Clock ticks of user + system time so far: the whole process, and the loopback service's threads
# in it (named "peer-…"; they live as long as the service), which the client's share leaves out.
ticks() { awk '{print $14 + $15}' "/proc/$client_pid/stat"; }
# One line per thread: id, name (spaces made _), clock ticks, voluntary context switches; one
# reading of the process's files (a process per thread would take seconds on a loaded machine).
threads() {
  awk '{ n = split(FILENAME, p, "/"); tid = p[n - 1]; file = p[n] }
    file == "comm" { gsub(/ /, "_"); name[tid] = $0 }
    file == "stat" { ticks[tid] = $14 + $15 }
    file == "status" && $1 == "voluntary_ctxt_switches:" { sleeps[tid] = $2 }
    END { for (tid in name) if (tid in ticks) print tid, name[tid], ticks[tid], sleeps[tid] + 0 }' \
    /proc/"$client_pid"/task/*/comm /proc/"$client_pid"/task/*/stat /proc/"$client_pid"/task/*/status 2>/dev/null || true
}
service_ticks() { threads | awk '$2 ~ /^peer-/ { sum += $3 } END { print sum + 0 }'; }
hz=$(getconf CLK_TCK)

# The floor's input: each clip repeated to cover the window (the raw H.264 and ADTS streams join
# end to end), then SECONDS of each decoded by FFmpeg: CPU seconds (user + system) on stdout.
frames_of() { ffprobe -v error -count_frames -select_streams 0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
repeat_to() {  # FILE SECONDS_PER_PLAY OUT
  local n i
  n=$(awk -v w="$window" -v p="$2" 'BEGIN { print int(w / p) + 2 }')
  for ((i = 0; i < n; i++)); do cat "$1"; done >"$3"
}
repeat_to "$media/$clip" "$(awk -v f="$(frames_of "$media/$clip")" 'BEGIN { print f / 25 }')" "$work/video"
repeat_to "$media/$audio" "$(awk -v f="$(frames_of "$media/$audio")" 'BEGIN { print f * 1024 / 24000 }')" "$work/audio"
# Then the same streams only read and passed on (no decoding): what of the floor is FFmpeg's
# reading and splitting of the streams, not its decoders (second number).
bare_cpu() {
  local args=() maps=() i
  for ((i = 0; i < speakers; i++)); do
    args+=(-threads 1 -f h264 -framerate 25 -i "$work/video")
    maps+=(-map "$i:v")
  done
  for ((i = 0; i < speakers; i++)); do
    args+=(-threads 1 -i "$work/audio")
    maps+=(-map "$((speakers + i)):a")
  done
  /usr/bin/time -f '%U %S' -o "$work/bare.time" ffmpeg -nostdin -v error "${args[@]}" "${maps[@]}" \
    -af aresample=48000,aformat=sample_fmts=flt:channel_layouts=stereo -c:a pcm_f32le -t "$window" -f null -
  /usr/bin/time -f '%U %S' -o "$work/read.time" ffmpeg -nostdin -v error "${args[@]}" "${maps[@]}" \
    -c copy -t "$window" -f null -
  echo "$(awk '{ print $1 + $2 }' "$work/bare.time") $(awk '{ print $1 + $2 }' "$work/read.time")"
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
: >"$work/rounds"
: >"$work/threads.sum"
for ((round = 1; round <= rounds; round++)); do
  threads >"$work/threads.start"
  start_ns=$(date +%s%N)
  start_ticks=$(ticks)
  start_service=$(service_ticks)
  sleep "$window"
  end_ticks=$(ticks)
  end_service=$(service_ticks)
  end_ns=$(date +%s%N)
  threads >"$work/threads.end"
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r bare reading < <(bare_cpu)
  awk -v t=$((end_ticks - start_ticks)) -v s=$((end_service - start_service)) -v hz="$hz" -v r="$round" \
    -v ns=$((end_ns - start_ns)) -v bare="$bare" -v reading="$reading" -v w="$window" -v load="$load" 'BEGIN {
      wall = ns / 1e9; client = (t - s) / hz / wall; base = bare / w; ratio = base > 0 ? client / base : 0
      printf "round %d main_job_core_share %.3f bare_core_share %.3f client_over_bare %.2f bare_reading_share %.3f process_cpu_seconds %.2f service_cpu_seconds %.2f wall_seconds %.2f load_average %s\n", \
        r, client, base, ratio, reading / w, t / hz, s / hz, wall, load
    }' | tee -a "$work/rounds"
  # Each thread's ticks and sleeps over the window, and the window's length.
  join <(sort "$work/threads.start") <(sort "$work/threads.end") |
    awk -v ns=$((end_ns - start_ns)) '{ print $2, $6 - $3, $7 - $4, ns }' >>"$work/threads.sum"
done

echo "clip $clip"
awk '{ c[NR] = $4; b[NR] = $6; q[NR] = $8 }
  function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  END {
    printf "main_job_core_share %.3f\nbare_core_share %.3f\nclient_over_bare %.2f\n", median(c, NR), median(b, NR), median(q, NR)
  }' "$work/rounds"
grep -o "the video area plays microphone [0-9]*" "$work/client.txt" | sort -u
# The client's threads by name over all windows (threads that lived through a window), busiest first.
awk -v hz="$hz" '
  $1 !~ /^peer-/ { cpu[$1] += $2; wakes[$1] += $3; n[$1]++ }
  !seen[$4]++ { wall += $4 / 1e9 }
  END {
    for (name in cpu) printf "thread %-16s core_share %.3f sleeps_per_s %6.1f\n", name, cpu[name] / hz / wall, wakes[name] / wall
  }' "$work/threads.sum" | sort -k4 -rn
