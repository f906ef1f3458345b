#!/usr/bin/env python3
"""Writes the lottery's sounds into resources/ as 16-bit mono WAV at 22.05 kHz (the sound kit resamples) (our own clips,
made from plain sine tones): the prize board's step tick "sound_eachStep", its win jingle
"sound_win" and the lottery screen's looping music "sound_bg" (a short tune that loops without a
seam). Run it again after changing a sound, then listen to the files."""
import math
import os
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources")


def note(freq, seconds, volume=0.35, attack=0.005, release=0.05):
    """A sine note with a short attack and an exponential-ish release."""
    n = int(RATE * seconds)
    samples = []
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) if attack > 0 else 1.0
        tail = (n - i) / RATE
        if tail < release:
            env *= tail / release
        # A little second harmonic makes it brighter.
        v = math.sin(2 * math.pi * freq * t) + 0.3 * math.sin(4 * math.pi * freq * t)
        samples.append(volume * env * v / 1.3)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    path = os.path.join(OUT, name + ".wav")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        frames = bytearray()
        for s in samples:
            v = max(-32767, min(32767, int(s * 32767)))
            frames += struct.pack("<h", v)
        w.writeframes(bytes(frames))
    print(path)


def main():
    # The tick: 40 ms of a high note, gone before the fastest step (0.12 s) ends.
    write("sound_eachStep", note(1568.0, 0.04, volume=0.3, attack=0.002, release=0.03))
    # The win: a rising major arpeggio and a held top note.
    win = []
    for f in (523.25, 659.25, 783.99):
        win += note(f, 0.12, volume=0.35)
    win += note(1046.5, 0.5, volume=0.35, release=0.3)
    write("sound_win", win)
    # The music: eight bars of a soft tune over a bass, 4 s, loop-safe (starts and ends silent).
    melody = [523.25, 587.33, 659.25, 783.99, 659.25, 587.33, 523.25, 392.0]
    bass = [130.81, 130.81, 174.61, 196.0]
    bg = []
    for i, f in enumerate(melody):
        top = note(f, 0.5, volume=0.18, attack=0.02, release=0.15)
        low = note(bass[(i // 2) % len(bass)], 0.5, volume=0.12, attack=0.02, release=0.15)
        bg += [a + b for a, b in zip(top, low)]
    write("sound_bg", bg)


if __name__ == "__main__":
    main()
