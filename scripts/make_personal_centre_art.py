#!/usr/bin/env python3
"""Draws the personal centre's pictures into resources/ (our own look; the names are the ones the
personal centre and its menu rows load): the header's background (a JPEG, made from a PNG with
ffmpeg), the pressed default avatar, the avatar's ring, the gear, the coin, the menu icons, the
rows' "hot" mark and arrow. Uses the writers of make_payment_art.py, make_room_info_art.py and
make_shell_art.py. Run it again after changing a picture, then look at the files."""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import ROOT, coverage, write_png  # noqa: E402
from make_room_info_art import blend, label_badge  # noqa: E402
from make_shell_art import box, circle, icon, minus, polygon, ring, segment, star, union  # noqa: E402

PINK = (247, 86, 128)
ROSE = (255, 150, 170)
WHITE = (255, 255, 255)
GOLD = (250, 190, 50)
GREY = (190, 186, 190)


def header_background(x, y):
    """640 x 448 px: a pink wash, lighter at the top, with soft rings behind the avatar."""
    t = y / 448
    c = blend(ROSE, PINK, t)
    d = math.hypot(x - 320, y - 120)
    glow = max(0.0, 1 - d / 260) * 0.35
    c = blend(c, WHITE, glow)
    for r in (150, 210):
        c = blend(c, WHITE, 0.12 * coverage(abs(d - r) - 1.5))
    return c + (255,)


def pressed_head(x, y):
    face = circle(80, 80, 78)
    body = union(circle(80, 64, 28), box(34, 100, 126, 170, 40))
    c = blend((214, 200, 208), (160, 140, 152), coverage(body(x, y)))
    return c + (255 * coverage(face(x, y)),)


def gear(cx, cy, outer, inner, hole, teeth=8):
    pts = []
    for i in range(teeth * 4):
        a = 2 * math.pi * (i + 0.5) / (teeth * 4)
        r = outer if (i // 2) % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return minus(polygon(pts), circle(cx, cy, hole))


def coin(x, y):
    edge = circle(14, 14, 13)(x, y)
    c = blend(GOLD, (255, 226, 120), coverage(circle(14, 14, 9)(x, y)))
    c = blend(c, (214, 150, 20), coverage(ring(14, 14, 9, 1.5)(x, y)))
    return c + (255 * coverage(edge),)


def main():
    png = os.path.join(ROOT, "personal_userInfoBg@2x.png")
    write_png("personal_userInfoBg@2x.png", 640, 448, header_background)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", png, "-q:v", "3",
                    os.path.join(ROOT, "personal_userInfoBg@2x.jpg")], check=True)
    os.remove(png)
    write_png("personal_login_header_highlight@2x.png", 160, 160, pressed_head)
    write_png("personal_header_ring@2x.png", 156, 156, icon(ring(78, 78, 74, 6), WHITE))
    write_png("personal_gear@2x.png", 72, 72, icon(gear(36, 36, 20, 15, 6), WHITE))
    write_png("personal_coin@2x.png", 28, 28, coin)
    # Menu icons, 48 x 48 px (24 pt).
    write_png("personal_luckyDraw_icon@2x.png", 48, 48, icon(star(24, 25, 21, 9), (250, 160, 40)))
    heart = union(circle(16, 18, 10), circle(32, 18, 10), polygon([(7, 23), (41, 23), (24, 42)]))
    write_png("personal_collection_icon@2x.png", 48, 48, icon(heart, PINK))
    write_png("personal_setting_icon@2x.png", 48, 48, icon(gear(24, 24, 21, 16, 7), (120, 150, 210)))
    write_png("personal_hot@2x.png", 52, 36, label_badge(52, 36, (240, 60, 60), "HOT", 20, radius=8))
    write_png("personal_arrow@2x.png", 16, 28, icon(union(segment(3, 3, 13, 14, 3), segment(13, 14, 3, 25, 3)), GREY))


if __name__ == "__main__":
    main()
