#!/usr/bin/env python3
"""Draws the app shell's pictures into resources/ (our own look; the names are the ones the
shell's screens load): the splash, the tab icons, the top bar's buttons, the drawer's category
icons and selection, the list's online marker and week-rank badges, the red mark. Plain Python
(the writer of make_placeholder_art.py): each picture is a function of the pixel position, drawn
at @2x. Run it again after changing a picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, rounded_rect_distance, write_png  # noqa: E402

GREY = (154, 156, 163)
PINK = (229, 118, 167)
WHITE = (255, 255, 255)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def segment(ax, ay, bx, by, w):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - w / 2
    return d


def box(x0, y0, x1, y1, r=0):
    return lambda x, y: rounded_rect_distance(x - x0, y - y0, x1 - x0, y1 - y0, r)


def polygon(points):
    def d(x, y):
        inside = False
        best = 1e9
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
            best = min(best, segment(ax, ay, bx, by, 0)(x, y))
        return -best if inside else best
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def icon(shape, colour):
    return lambda x, y: colour + (255 * coverage(shape(x, y)),)


def star(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# 44 x 44 px tab icons (22 pt).
HOUSE = union(polygon([(22, 6), (40, 22), (35, 22), (35, 38), (9, 38), (9, 22), (4, 22)]))
HOUSE = minus(HOUSE, box(18, 27, 26, 38))
BELL = minus(union(circle(22, 21, 12), box(10, 21, 34, 33), box(6, 31, 38, 34, 1.5), circle(22, 37, 3.5)),
             box(0, 0, 44, 0))
PERSON = union(circle(22, 15, 8), minus(circle(22, 44, 17), box(0, 40, 44, 44)))
# Top bar buttons, 44 x 44 px.
LIST = union(box(10, 12, 34, 15.5, 1.5), box(10, 20.5, 34, 24, 1.5), box(10, 29, 34, 32.5, 1.5))
CLOCK = union(ring(22, 22, 13, 3.5), segment(22, 22, 22, 13, 3), segment(22, 22, 29, 26, 3))
MAGNIFIER = union(ring(19, 19, 10, 3.5), segment(26.5, 26.5, 35, 35, 4.5))
# Category icons, 56 x 56 px (28 pt).
CATEGORY = {
    "1": polygon([(28, 6), (40, 24), (38, 40), (28, 50), (18, 40), (16, 26), (23, 31)]),  # flame
    "2": union(circle(19, 40, 7), box(24, 12, 28, 40), polygon([(24, 8), (42, 14), (42, 22), (24, 16)])),  # note
    "3": union(box(8, 10, 48, 38, 9), polygon([(16, 36), (28, 36), (14, 48)])),  # speech bubble
    "4": star(28, 29, 22, 9),
    "5": union(box(9, 22, 47, 48, 3), box(6, 15, 50, 24, 3), minus(circle(22, 12, 6), circle(22, 12, 2.5)),
               minus(circle(34, 12, 6), circle(34, 12, 2.5))),  # gift
    "8": union(ring(28, 28, 17, 5), circle(28, 28, 5)),
}


def splash(width, height):
    logo = box(width / 2 - 90, height * 0.38 - 90, width / 2 + 90, height * 0.38 + 90, 40)
    play = polygon([(width / 2 - 28, height * 0.38 - 42), (width / 2 + 46, height * 0.38),
                    (width / 2 - 28, height * 0.38 + 42)])

    def pixel(x, y):
        t = y / height
        base = (40 + 10 * t, 36 + 4 * t, 52 + 20 * t)
        a = coverage(logo(x, y))
        if a <= 0:
            return base + (255,)
        g = (x - (width / 2 - 90)) / 180
        logo_colour = (229 - 40 * g, 118 - 20 * g, 167 + 40 * g)
        colour = tuple(b * (1 - a) + c * a for b, c in zip(base, logo_colour))
        p = coverage(play(x, y))
        colour = tuple(c * (1 - p) + 255 * p for c in colour)
        return colour + (255,)
    return pixel


def rank_badge(rank):
    colour = [(232, 184, 40), (190, 196, 206), (205, 127, 60)][rank - 1]
    shape = box(1, 1, 59, 31, 8)
    mark = star(16, 16, 11, 4.5)
    bars = [box(30 + i * 9, 9, 35 + i * 9, 23, 2) for i in range(4 - rank)]

    def pixel(x, y):
        a = coverage(shape(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        inner = max([coverage(mark(x, y))] + [coverage(b(x, y)) for b in bars])
        c = tuple(cc * (1 - inner) + 255 * inner for cc in colour)
        return c + (235 * a,)
    return pixel


def main():
    write_png("Default-568h@2x.png", 640, 1136, splash(640, 1136))
    write_png("Default@2x.png", 640, 960, splash(640, 960))
    for name, shape in (("Main", HOUSE), ("Notice", BELL), ("Personal", PERSON)):
        write_png(f"common_TabIndex{name}_normal@2x.png", 44, 44, icon(shape, GREY))
        write_png(f"common_TabIndex{name}_selected@2x.png", 44, 44, icon(shape, WHITE))
    write_png("common_noticeMark@2x.png", 20, 20, icon(circle(10, 10, 9), (235, 64, 64)))
    write_png("index_categoryBtn@2x.png", 44, 44, icon(LIST, WHITE))
    write_png("index_historyBtn@2x.png", 44, 44, icon(CLOCK, WHITE))
    write_png("index_searchBtn@2x.png", 44, 44, icon(MAGNIFIER, WHITE))
    write_png("index_onlineNumMarkImg@2x.png", 24, 24,
              icon(union(circle(12, 8, 4.5), minus(circle(12, 24, 9), box(0, 22, 24, 24))), GREY))
    for rank in (1, 2, 3):
        write_png(f"index_weekRankMark_{rank}@2x.png", 60, 32, rank_badge(rank))
    for cid, shape in CATEGORY.items():
        write_png(f"index_category_list_{cid}_normal@2x.png", 56, 56, icon(shape, GREY))
        write_png(f"index_category_list_{cid}_highlight@2x.png", 56, 56, icon(shape, PINK))
    write_png("index_catogory_cell_selected@2x.png", 530, 108,
              lambda x, y: (229, 118, 167, 255) if x < 8 else (229, 118, 167, 40))
    write_png("index_tabsBtnSelected@2x.png", 120, 8, lambda x, y: PINK + (255,))
    write_png("message_TimeLineBg@2x.png", 2, 40, lambda x, y: (60, 62, 68, 255))


if __name__ == "__main__":
    main()
