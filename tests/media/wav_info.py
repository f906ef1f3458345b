"""Prints a WAV file's format and frame count as Python's wave module reads them."""
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
