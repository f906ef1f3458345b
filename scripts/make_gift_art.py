#!/usr/bin/env python3
"""Draws the gift animations' pictures and writes their shape files into resources/ (our own
look; the names are the ones the gift players load):

- the puzzle's star, the "Forever" picture and the four characters 天 长 地 久 of "x9999";
- the count pictures "live_gift_count_<n>" of the prompt bar, and the bar's background;
- the shapes "QVAnimationXML.bundle/x99.xml" ... "x9999.xml": point lists laid out to read well
  inside the room's 320 x 240 pt video area (hearts and dot-matrix numbers).

Shapes and plain pictures are drawn in Python; text goes through pango-view with WenQuanYi
Micro Hei. Run it again after changing a picture, then look at the files."""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import ROOT, coverage, rounded_rect_distance, write_png  # noqa: E402

STAGE_W, STAGE_H = 320, 240


# ---- Pictures -------------------------------------------------------------------------------

def star(x, y):
    # 30 px (15 pt): a five-pointed golden star with a soft glow.
    cx, cy = 15, 15
    r = math.hypot(x - cx, y - cy)
    a = math.atan2(y - cy, x - cx) + math.pi / 2
    sector = (a % (2 * math.pi / 5)) - math.pi / 5
    edge = 6.0 + 7.5 * (1 - abs(sector) / (math.pi / 5)) ** 2
    ink = coverage(r - edge)
    glow = max(0.0, 1 - r / 15) ** 2 * 0.6
    if ink > 0:
        return (255, 230 - 40 * (r / 14), 80, 255 * max(ink, glow))
    return (255, 240, 150, 255 * glow)


def prompt_background(x, y):
    # 560 x 72 px (280 x 36 pt): a translucent dark pill with a golden edge on the left.
    d = rounded_rect_distance(x, y, 560, 72, 36)
    inside = coverage(d)
    edge = coverage(abs(d + 2) - 2) if x < 80 else 0
    if edge > 0:
        return (255, 194, 26, 230 * edge)
    return (20, 20, 28, 165 * inside)


def pango_text(path, text, size, colour, outline=None):
    """Renders `text` with WenQuanYi Micro Hei into resources/<path> (a PNG at 2x)."""
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    markup = f'<span foreground="{colour}" font_weight="bold">{text}</span>'
    subprocess.run(["pango-view", "--markup", "--no-display", "--text", markup, "--font",
                    f"WenQuanYi Micro Hei {size}", "--background", "transparent", "--margin", "0",
                    "--dpi", "72", "--output", full], check=True)


# ---- Shapes ---------------------------------------------------------------------------------

# A 5 x 7 dot font for the digits the counts use.
DIGITS = {
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
}


def heart(count, width, cy):
    """Points along a heart's outline, clockwise from its top notch, centred on x 160."""
    pts = []
    scale = width / 32.0
    for i in range(count):
        t = math.pi * 2 * i / count
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((STAGE_W / 2 + x * scale, cy - y * scale))
    return pts


def number_groups(text, pitch_x, pitch_y, top):
    """One group per digit: (leftWidth, topHeight, points relative to the digit's corner)."""
    cols = 5 * len(text) + 2 * (len(text) - 1)
    left = (STAGE_W - (cols - 1) * pitch_x) / 2
    groups = []
    for k, ch in enumerate(text):
        rows = DIGITS[ch]
        pts = [(c * pitch_x, r * pitch_y) for r, row in enumerate(rows) for c, mark in enumerate(row) if mark == "#"]
        # The stage place is (x + leftWidth, y - topHeight): a digit below the top has a negative topHeight.
        groups.append((left + k * 7 * pitch_x, -top, pts))
    return groups


def write_shape(name, groups, comment):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<!-- {comment} -->", "<shape>"]
    for left, top, pts in groups:
        lines.append(f'  <points leftWidth="{left:.1f}" topHeight="{top:.1f}">')
        for x, y in pts:
            lines.append(f'    <point x="{x:.1f}" y="{y:.1f}"/>')
        lines.append("  </points>")
    lines.append("</shape>")
    full = os.path.join(ROOT, "QVAnimationXML.bundle", name + ".xml")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def shapes():
    write_shape("x99", [(0, 0, heart(40, 190, 112))], "33, 66, 99: a heart")
    write_shape("x188", number_groups("188", 13, 17, 66), "188: the number")
    write_shape("x521", number_groups("521", 13, 17, 66), "521: the number")
    # The last point carries the "Forever" picture, in the heart's middle.
    write_shape("x999", [(0, 0, heart(44, 200, 112) + [(STAGE_W / 2, 104)])], "999: a heart, Forever inside")
    write_shape("x1314", number_groups("1314", 10, 17, 66), "1314: the number")
    write_shape("x6666", number_groups("6666", 10, 17, 66), "6666: the number")
    # A heart, then the gift once more and the four characters in a row inside it.
    tail = [(STAGE_W / 2, 62)] + [(STAGE_W / 2 - 51 + 34 * i, 112) for i in range(4)]
    write_shape("x9999", [(0, 0, heart(48, 204, 114) + tail)], "9999: a heart, 天长地久 inside")


def main():
    write_png("live_gift_star@2x.png", 30, 30, star)
    write_png("live_gift_prompt_bg@2x.png", 560, 72, prompt_background)
    pango_text("live_gift_Forever@2x.png", "Forever", 34, "#FF4F7A")
    for name, ch in (("tian", "天"), ("chang", "长"), ("di", "地"), ("jiu", "久")):
        pango_text(f"live_gift_{name}_9999@2x.png", ch, 56, "#FF3355")
    for count in (33, 66, 99, 188, 521, 999, 1314, 6666, 9999):
        pango_text(f"live_gift_count_{count}@2x.png", f"×{count}", 40, "#FFC21A")
    shapes()


if __name__ == "__main__":
    main()
