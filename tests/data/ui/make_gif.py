#!/usr/bin/env python3
"""Writes anim3.gif: three 10 x 8 frames (red, green, blue) with delays of 10, 20 and 10
hundredths of a second, looping. A plain GIF89a writer (LZW codes kept at 3 bits by a clear
code after every two pixels), so the delays are exactly those written."""
import struct
import sys

W, H = 10, 8
PALETTE = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)]
FRAMES = [(0, 10), (1, 20), (2, 10)]  # (palette index, delay in 1/100 s)


def lzw(pixels):
    bits, nbits, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    for i, p in enumerate(pixels):
        if i % 2 == 0:
            put(4)  # clear
        put(p)
    put(5)  # end
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([2])  # minimum code size
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def main(path):
    g = bytearray(b"GIF89a")
    g += struct.pack("<HHBBB", W, H, 0xF1, 0, 0)  # global table of 4 colours
    for r, gg, b in PALETTE:
        g += bytes([r, gg, b])
    g += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for index, delay in FRAMES:
        g += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        g += b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0)
        g += lzw([index] * (W * H))
    g += b"\x3B"
    with open(path, "wb") as f:
        f.write(g)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "anim3.gif")
