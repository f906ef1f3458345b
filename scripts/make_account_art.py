#!/usr/bin/env python3
"""Draws the account screens' pictures into resources/ (our own look; the names are the ones the
login and registration screens load): the form fields' backgrounds while edited and otherwise, the
check boxes, and the two-segment bar's halves. Plain Python (the writer of make_placeholder_art.py),
each picture a function of the pixel position, drawn at @2x. Run it again after changing a
picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, rounded_rect_distance, write_png  # noqa: E402

PINK = (247, 86, 128)
GREY = (214, 208, 210)
WHITE = (255, 255, 255)


def blend(under, over, alpha):
    return tuple(u + (o - u) * alpha for u, o in zip(under, over))


def field(width, height, border):
    """A white rounded field with a 2 px border of `border`."""
    def pixel(x, y):
        d = rounded_rect_distance(x, y, width, height, 10)
        inside = coverage(d)
        ring = coverage(abs(d + 1.5) - 1.5)
        colour = blend(WHITE, border, ring)
        return colour + (255 * inside,)
    return pixel


def checkbox(selected):
    size = 36

    def pixel(x, y):
        d = rounded_rect_distance(x, y, size, size, 7)
        inside = coverage(d)
        if selected:
            # A white tick over pink.
            tick = min(segment_distance(x, y, 9, 18, 15, 25), segment_distance(x, y, 15, 25, 27, 11)) - 2.2
            return blend(PINK, WHITE, coverage(tick)) + (255 * inside,)
        ring = coverage(abs(d + 1.5) - 1.5)
        return blend(WHITE, (170, 164, 166), ring) + (255 * inside,)
    return pixel


def segment_distance(x, y, ax, ay, bx, by):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - vx * t, py - vy * t)


def half(width, height, left, filled):
    """One half of the segment bar: rounded on its outer side, white-filled when `filled`, else a
    white outline on the bar's own colour."""
    def pixel(x, y):
        # A rounded rectangle twice as wide, cut in the middle.
        wx = x if left else x + width
        d = rounded_rect_distance(wx, y, 2 * width, height, 8)
        if left:
            d = max(d, x - width)
        else:
            d = max(d, -x)
        inside = coverage(d)
        if filled:
            return WHITE + (255 * inside,)
        ring = coverage(abs(d + 1) - 1)
        return WHITE + (255 * ring,)
    return pixel


def main():
    write_png("personal_register_inputbgnormal@2x.png", 580, 88, field(580, 88, GREY))
    write_png("personal_register_inputbghighlight@2x.png", 580, 88, field(580, 88, PINK))
    write_png("personal_verifycode_normal@2x.png", 340, 88, field(340, 88, GREY))
    write_png("personal_verifycode_highlight@2x.png", 340, 88, field(340, 88, PINK))
    write_png("personal_checkbox_select@2x.png", 36, 36, checkbox(True))
    write_png("personal_checkbox_nomal@2x.png", 36, 36, checkbox(False))
    for side, left in (("left", True), ("right", False)):
        write_png(f"index_{side}_segbutton_normal@2x.png", 168, 58, half(168, 58, left, True))
        write_png(f"index_{side}_segbutton_highlight@2x.png", 168, 58, half(168, 58, left, False))


if __name__ == "__main__":
    main()
