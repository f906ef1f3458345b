#!/usr/bin/env python3
"""Draws the lottery's pictures into resources/ (our own look; the names are the ones the prize
board, the lottery screen, its win view and its lists load): the cells' windows in their three
looks, the red-diamond corners, the cursor, the marquee lights, the draw button, one picture per
prize of LocalPrizeInfo, the win view's backgrounds, shine and close button, the list rows' marks
and the segment bar's halves. Uses the writers of make_room_info_art.py and make_shell_art.py.
Run it again after changing a picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, write_png  # noqa: E402
from make_room_info_art import blend, diamond, label_badge, text_mask  # noqa: E402
from make_shell_art import box, circle, polygon, ring, segment, star, union  # noqa: E402

WHITE = (255, 255, 255)
PINK = (247, 86, 128)
GOLD = (250, 196, 60)
RED = (200, 40, 63)
CREAM = (255, 248, 236)
GREY = (200, 196, 196)


def framed(width, height, fill, border, glow=None):
    """A rounded window: `fill` inside a 4 px `border`, optionally a soft inner glow."""
    shape = box(1, 1, width - 1, height - 1, 14)

    def pixel(x, y):
        d = shape(x, y)
        a = coverage(d)
        if a <= 0:
            return (0, 0, 0, 0)
        c = fill
        if glow:
            c = blend(fill, glow, max(0.0, min(1.0, (d + 22) / 18)))
        c = blend(c, border, coverage(-(d + 5)) if d > -5 else 0)
        if d > -5:
            c = border
        return c + (255 * a,)
    return pixel


def cursor(width, height):
    outer = box(1, 1, width - 1, height - 1, 14)

    def pixel(x, y):
        d = outer(x, y)
        if d > 0:
            return (0, 0, 0, 0)
        if d > -9:
            return blend((255, 60, 40), GOLD, (d + 9) / 9) + (255 * coverage(d),)
        return (255, 220, 90, max(70, 110 + 3 * d))
    return pixel


def corner(colour):
    shape = diamond(26, 30, 40, 34)

    def pixel(x, y):
        a = coverage(shape(x, y))
        shine = 0.35 if y < 24 else 0.0
        return blend(colour, WHITE, shine) + (255 * a,)
    return pixel


def light(on):
    core = circle(8, 8, 6.5)

    def pixel(x, y):
        a = coverage(core(x, y))
        c = (255, 240, 120) if on else (150, 110, 90)
        if on:
            c = blend(WHITE, c, min(1.0, math.hypot(x - 8, y - 8) / 5))
        return c + (255 * a,)
    return pixel


def gradient_button(width, height, top, bottom, text, px):
    shape = box(2, 2, width - 2, height - 2, height / 2 - 2)
    mask = text_mask(text, px, bold=True) if text else None

    def pixel(x, y):
        a = coverage(shape(x, y))
        c = blend(top, bottom, y / height)
        if mask:
            c = blend(c, WHITE, mask(x - width / 2, y - height / 2))
        return c + (255 * a,)
    return pixel


def coins(text):
    mask = text_mask(text, 24, bold=True)
    discs = [circle(30, 40, 20), circle(47, 30, 20), circle(64, 40, 20)]

    def pixel(x, y):
        d = min(s(x, y) for s in discs)
        a = coverage(d)
        c = blend(GOLD, (255, 240, 170), 0.4 if d < -14 else 0.0)
        c = blend(c, (170, 100, 10), mask(x - 47, y - 36))
        return c + (255 * a,)
    return pixel


def shape_icon(shape, colour, accent=None, accent_shape=None):
    def pixel(x, y):
        a = coverage(shape(x, y))
        c = colour
        if accent_shape is not None and accent_shape(x, y) < 0:
            c = accent
        return c + (255 * a,)
    return pixel


def flower():
    petals = [circle(47 + 13 * math.cos(k * math.pi * 2 / 5), 30 + 13 * math.sin(k * math.pi * 2 / 5), 10)
              for k in range(5)]
    return shape_icon(union(*petals, segment(47, 40, 47, 64, 4)), (240, 80, 120), (255, 220, 80), circle(47, 30, 7))


def egg():
    def d(x, y):
        sy = 1.25 if y < 34 else 1.0
        return math.hypot((x - 47) / 22, (y - 36) / 26 * sy) - 1
    return shape_icon(lambda x, y: d(x, y) * 20, (255, 214, 120), (240, 110, 90),
                      lambda x, y: abs(y - 38 - 5 * math.sin((x - 25) / 4)) - 3)


def lollipop():
    return shape_icon(union(circle(47, 24, 18), segment(47, 40, 47, 64, 5)), (255, 120, 170), WHITE,
                      ring(47, 24, 9, 3))


def lips():
    def heart(x, y):
        px, py = (x - 47) / 24, -(y - 34) / 24
        v = (px * px + py * py - 1) ** 3 - px * px * py ** 3
        return v * 30
    return shape_icon(heart, (230, 40, 70))


def card():
    return shape_icon(box(14, 10, 80, 56, 8), (210, 30, 70), WHITE, diamond(47, 33, 30, 24))


def car():
    body = union(box(8, 30, 86, 52, 8), polygon([(24, 31), (34, 14), (62, 14), (74, 31)]))
    wheels = union(circle(26, 54, 9), circle(68, 54, 9))
    return shape_icon(union(body, wheels), (220, 40, 50), (40, 40, 50), wheels)


def yacht():
    hull = polygon([(6, 40), (88, 40), (74, 58), (18, 58)])
    cabin = box(30, 24, 66, 41, 5)
    sail = polygon([(48, 4), (48, 24), (70, 24)])
    return shape_icon(union(hull, cabin, sail), (40, 110, 200), WHITE, cabin)


def plane():
    fuselage = box(8, 28, 86, 40, 6)
    wing = polygon([(40, 30), (56, 30), (42, 4), (34, 4)])
    wing2 = polygon([(40, 38), (56, 38), (42, 62), (34, 62)])
    tail = polygon([(10, 30), (20, 30), (12, 14), (6, 14)])
    return shape_icon(union(fuselage, wing, wing2, tail), (90, 100, 120), (120, 200, 255), box(66, 30, 80, 36, 3))


PRIZES = {1: coins("10"), 2: flower(), 3: coins("50"), 4: card(), 5: coins("100"), 6: egg(), 7: lollipop(),
          8: coins("500"), 9: lips(), 10: coins("1千"), 11: car(), 12: yacht(), 13: plane()}


def shine(size):
    c = size / 2

    def pixel(x, y):
        a = math.atan2(y - c, x - c)
        r = math.hypot(x - c, y - c) / c
        ray = max(0.0, math.cos(a * 8)) ** 3
        alpha = ray * max(0.0, 1 - r) * 200
        return (255, 236, 150, alpha)
    return pixel


def win_background(width, height, top, bottom):
    shape = box(2, 2, width - 2, height - 2, 28)

    def pixel(x, y):
        d = shape(x, y)
        a = coverage(d)
        c = blend(top, bottom, y / height)
        if d > -8:
            c = GOLD
        return c + (255 * a,)
    return pixel


def close_button():
    shape = circle(30, 30, 27)
    cross = union(segment(19, 19, 41, 41, 6), segment(41, 19, 19, 41, 6))

    def pixel(x, y):
        a = coverage(shape(x, y))
        c = WHITE if cross(x, y) < 0 else (120, 30, 50)
        return c + (255 * a,)
    return pixel


def tips_half(selected):
    def pixel(x, y):
        c = WHITE if selected else (246, 242, 242)
        if selected and y > 72:
            c = PINK
        if not selected and y > 78:
            c = (226, 220, 220)
        return c + (255,)
    return pixel


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
    # The board: cells of 62 x 63 points.
    write_png("prize_normal_window@2x.png", 124, 126, framed(124, 126, CREAM, (244, 170, 90)))
    write_png("prize_win_window@2x.png", 124, 126, framed(124, 126, (255, 236, 140), RED, glow=(255, 250, 210)))
    write_png("prize_gray_window@2x.png", 124, 126, framed(124, 126, (232, 230, 230), GREY))
    write_png("prize_select_window@2x.png", 124, 126, cursor(124, 126))
    write_png("prize_blue_corner@2x.png", 52, 56, corner((60, 130, 230)))
    write_png("prize_red_corner@2x.png", 52, 56, corner((230, 40, 70)))
    write_png("prize_gray_corner@2x.png", 52, 56, corner((170, 170, 170)))
    write_png("prize_light_on@2x.png", 16, 16, light(True))
    write_png("prize_light_off@2x.png", 16, 16, light(False))
    write_png("prize_start_button@2x.png", 256, 100, gradient_button(256, 100, (255, 150, 60), (230, 50, 60), "", 0))
    write_png("prize_start_button_highlight@2x.png", 256, 100,
              gradient_button(256, 100, (220, 110, 40), (180, 30, 40), "", 0))
    for pid, pixel in PRIZES.items():
        write_png(f"prize_normal{pid}@2x.png", 94, 66, pixel)
    # The win view.
    write_png("prize_win_big_bg@2x.png", 560, 600, win_background(560, 600, (200, 30, 60), (120, 10, 40)))
    write_png("prize_win_middle_bg@2x.png", 520, 560, win_background(520, 560, (240, 90, 80), (170, 30, 60)))
    write_png("prize_win_little_bg@2x.png", 480, 420, win_background(480, 420, (255, 150, 110), (220, 70, 80)))
    write_png("prize_win_shine@2x.png", 480, 480, shine(480))
    write_png("prize_win_close@2x.png", 60, 60, close_button())
    # The lists and the segment bar.
    write_png("prize_coin@2x.png", 32, 32, shape_icon(circle(16, 16, 13), GOLD, (255, 236, 160), circle(13, 12, 5)))
    for level in range(0, 13):
        write_png(f"prize_red_diamond{level}@2x.png", 40, 32,
                  label_badge(40, 32, (230, 40, 70) if level else (190, 186, 186), str(level), 18, radius=8))
    write_png("prize_normal_tips@2x.png", 320, 80, tips_half(False))
    write_png("prize_select_tips@2x.png", 320, 80, tips_half(True))


if __name__ == "__main__":
    main()
