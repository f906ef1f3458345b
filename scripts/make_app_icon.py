#!/usr/bin/env python3
"""Draws the client's icon into resources/AppIcon.png (256 x 256): a white video camera on a pink
rounded square, the window's icon and the desktop entry's. Plain Python, no imaging library:
each pixel is averaged over 4 x 4 samples of the shapes. Run it again after changing the
drawing, then look at the file."""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SIZE = 256
SAMPLES = 4
PINK = (0xF7, 0x56, 0x80)
WHITE = (255, 255, 255)


def rounded(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def colour(x, y):
    """The colour at (x, y), or None outside the icon."""
    if not rounded(x, y, 8, 8, 248, 248, 52):
        return None
    if rounded(x, y, 44, 78, 168, 178, 18):  # the camera's body, with its lens
        d = (x - 106) ** 2 + (y - 128) ** 2
        if d <= 30 ** 2:
            return WHITE if d <= 14 ** 2 else PINK
        return WHITE
    if 176 <= x <= 216 and abs(y - 128) <= 22 + (x - 176) / 40.0 * 26:  # the lens hood
        return WHITE
    return PINK


def pixel(i, j):
    r = g = b = covered = 0
    for sj in range(SAMPLES):
        for si in range(SAMPLES):
            c = colour(i + (si + 0.5) / SAMPLES, j + (sj + 0.5) / SAMPLES)
            if c:
                r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
    if not covered:
        return (0, 0, 0, 0)
    return (r // covered, g // covered, b // covered, round(255 * covered / SAMPLES ** 2))


def write_png(path, width, height):
    raw = b"".join(b"\0" + b"".join(bytes(pixel(i, j)) for i in range(width)) for j in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    write_png(os.path.join(ROOT, "AppIcon.png"), SIZE, SIZE)
