#!/usr/bin/env python3
"""Draws the pictures of the personal centre's menu screens into resources/ (our own look; the
names are the ones those screens load): the follows lists' empty picture and the about page's
fold-out arrows. Run it again after changing a picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import write_png  # noqa: E402
from make_shell_art import box, circle, icon, minus, polygon, segment, union  # noqa: E402

PINK = (247, 86, 128)
GREY = (205, 200, 202)


def heart(cx, cy, size):
    """A heart: two circles over a triangle, `size` px wide."""
    r = size / 4
    return union(circle(cx - r, cy - r / 2, r), circle(cx + r, cy - r / 2, r),
                 polygon([(cx - 2 * r + 1.5, cy), (cx + 2 * r - 1.5, cy), (cx, cy + 2 * r + r / 2)]))


def main():
    # 276 x 242 px (138 x 121 pt): an empty heart over a short shelf line.
    outline = minus(heart(138, 110, 150), heart(138, 108, 118))
    write_png("personal_attention_null@2x.png", 276, 242,
              icon(union(outline, box(78, 214, 198, 222, 4)), GREY))
    chevron_down = union(segment(4, 8, 14, 18, 3), segment(14, 18, 24, 8, 3))
    chevron_right = union(segment(8, 4, 18, 14, 3), segment(18, 14, 8, 24, 3))
    write_png("personal_about_downArrow@2x.png", 28, 28, icon(chevron_down, PINK))
    write_png("personal_about_rightArrow@2x.png", 28, 28, icon(chevron_right, PINK))


if __name__ == "__main__":
    main()
