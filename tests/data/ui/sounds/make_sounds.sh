#!/usr/bin/env bash
# Regenerates the sound fixtures with the ffmpeg tool; the outputs are committed, so tests need
# no ffmpeg at run time.
#   sound_eachStep.mp3  0.3 s, 880 Hz sine, 22.05 kHz mono, MP3 (libmp3lame, 32 kb/s)
#   sound_bg.mp3        1 s, 440 Hz sine, 22.05 kHz mono, MP3 (libmp3lame, 32 kb/s)
#   click.wav           0.2 s, 660 Hz sine, 22.05 kHz mono, 16-bit PCM
#   *.s16               ffmpeg's own decode of each file as signed 16-bit stereo at 44.1 kHz,
#                       the format the kit plays in
set -euo pipefail
cd "$(dirname "$0")"
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

ff -f lavfi -i "sine=frequency=880:sample_rate=22050:duration=0.3" -c:a libmp3lame -b:a 32k -ac 1 sound_eachStep.mp3
ff -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" -c:a libmp3lame -b:a 32k -ac 1 sound_bg.mp3
ff -f lavfi -i "sine=frequency=660:sample_rate=22050:duration=0.2" -c:a pcm_s16le -ac 1 click.wav
for f in sound_eachStep.mp3 click.wav; do
  ff -i "$f" -f s16le -acodec pcm_s16le -ac 2 -ar 44100 "${f%.*}.s16"
done
