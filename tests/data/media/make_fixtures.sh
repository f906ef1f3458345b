#!/usr/bin/env bash
# Regenerates the media fixtures and their reference outputs with the ffmpeg tool.
# The outputs are committed, so tests and benchmarks need no ffmpeg at run time.
#   v320.h264   320x240, 25 fps, 2 s, H.264 baseline (Annex B), key frame every 10 frames,
#               SPS/PPS repeated before every key frame
#   v640.h264   640x480, 25 fps, 4 s, same settings, key frame every 25 frames (benchmark input)
#   a24.aac     AAC LC, 24 kHz mono, ADTS, 2 s (native encoder)
#   *.framemd5  ffmpeg's per-frame MD5 of the decoded pictures as yuv420p
#   a24.s16     ffmpeg's own decode of a24.aac as signed 16-bit mono at 24 kHz
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

video() {  # name size seconds keyint crf
  ff -f lavfi -i "testsrc2=size=$2:rate=25:duration=$3" \
     -c:v libx264 -profile:v baseline -pix_fmt yuv420p -bf 0 -g "$4" -keyint_min "$4" \
     -sc_threshold 0 -crf "$5" -x264-params repeat-headers=1 -threads 1 \
     -bsf:v h264_mp4toannexb -f h264 "$1.h264"
  ff -i "$1.h264" -f framemd5 -pix_fmt yuv420p "$1.framemd5"
}

video v320 320x240 2 10 28
video v640 640x480 4 25 34

ff -f lavfi -i "sine=frequency=440:sample_rate=24000:duration=2" \
   -f lavfi -i "anoisesrc=color=pink:sample_rate=24000:duration=2:amplitude=0.05:seed=7" \
   -filter_complex "[0][1]amix=inputs=2:normalize=0,volume=0.6" \
   -c:a aac -profile:a aac_low -ar 24000 -ac 1 -b:a 32k -f adts a24.aac
ff -i a24.aac -f s16le -acodec pcm_s16le -ac 1 -ar 24000 a24.s16
