#!/usr/bin/env python3
"""Draws the placeholder pictures of the base screens into resources/ (our own look; the names
are the ones the screens load). Plain Python, no imaging library: each picture is a function of
the pixel position. Run it again after changing a picture, then look at the files."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), 0..255 each."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png)


def coverage(distance):
    """Anti-aliased inside test: 1 well inside (distance < 0), 0 outside."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_rect_distance(x, y, w, h, r):
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def waiting_background(x, y):
    # A dark rounded square, 81 pt (162 px), translucent.
    a = coverage(rounded_rect_distance(x, y, 162, 162, 24))
    return (30, 30, 36, 200 * a)


def waiting_frame(step):
    # Six dots in a row; the lit one moves with the frame.
    def pixel(x, y):
        for i in range(6):
            cx, cy = 26 + i * 22, 55
            d = math.hypot(x - cx, y - cy) - (9 if i == step else 6)
            a = coverage(d)
            if a > 0:
                lit = i == step
                return (255, 196, 0, 255 * a) if lit else (220, 220, 220, 200 * a)
        return (0, 0, 0, 0)
    return pixel


def loading_arc(x, y):
    # Three quarters of a ring with a bright head: turning it shows motion.
    cx = cy = 35
    r = math.hypot(x - cx, y - cy)
    ring = coverage(abs(r - 26) - 5)
    angle = (math.atan2(y - cy, x - cx) + 2 * math.pi) % (2 * math.pi)
    if angle > 1.5 * math.pi:
        return (0, 0, 0, 0)
    shade = 90 + 165 * angle / (1.5 * math.pi)
    return (shade, shade, shade, 255 * ring)


def alert_background(x, y):
    # The alert panel: white with a thin grey frame, rounded; stretched by the alert.
    d = rounded_rect_distance(x, y, 60, 60, 12)
    inside = coverage(d)
    border = coverage(abs(d + 1) - 1)
    grey = 255 - 50 * border
    return (grey, grey, grey, 255 * inside)


def button_background(r, g, b, width, height):
    def pixel(x, y):
        return (r, g, b, 255 * coverage(rounded_rect_distance(x, y, width, height, 12)))
    return pixel


def empty_page(x, y):
    # A grey cloud with a slash: no network.
    blobs = [(80, 140, 50), (140, 120, 60), (175, 150, 40), (116, 165, 55)]
    inside = max(coverage(math.hypot(x - bx, y - by) - r) for bx, by, r in blobs)
    slash = coverage(abs((x - 116) + (y - 121)) / math.sqrt(2) - 6) * coverage(math.hypot(x - 116, y - 121) - 95)
    if slash > 0:
        return (200, 80, 80, 255 * slash)
    return (205, 205, 205, 255 * inside)


def pull_arrow(x, y):
    # A grey arrow pointing down: a shaft and a head, 21 x 33 pt.
    shaft = coverage(max(abs(x - 21) - 3, abs(y - 24) - 22))
    head = coverage(max(y - 62, (abs(x - 21) - (62 - y) * 0.8)))
    a = max(shaft, head if y > 36 else 0)
    return (150, 150, 150, 255 * a)


def main():
    write_png("QVWaitAnimation.bundle/loadingImagebg@2x.png", 162, 162, waiting_background)
    for i in range(6):
        write_png("QVWaitAnimation.bundle/loadingImage%d@2x.png" % (i + 1), 162, 110, waiting_frame(i))
    write_png("QVIndicator.bundle/loading_1@2x.png", 70, 70, loading_arc)
    write_png("commandAlert_bg@2x.png", 60, 60, alert_background)
    # The alert's buttons are 112 x 40 pt in its layout file.
    write_png("commandAlert_btn_normal@2x.png", 224, 80, button_background(39, 200, 146, 224, 80))
    write_png("commandAlert_btn_highlight@2x.png", 224, 80, button_background(28, 150, 108, 224, 80))
    write_png("commandAlert_btn_cancel@2x.png", 224, 80, button_background(170, 170, 170, 224, 80))
    write_png("Index_emptyHistory@2x.png", 232, 242, empty_page)
    # The no-network page's button is 150 x 40 pt.
    write_png("person_cleancachebtn_normal@2x.png", 300, 80, button_background(39, 200, 146, 300, 80))
    write_png("person_cleancachebtn_highlight@2x.png", 300, 80, button_background(28, 150, 108, 300, 80))
    write_png("RefreshTable.bundle/pull_arrow_down@2x.png", 42, 66, pull_arrow)
    return 0


if __name__ == "__main__":
    sys.exit(main())
