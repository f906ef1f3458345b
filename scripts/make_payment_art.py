#!/usr/bin/env python3
"""Draws the pictures of the recharge and VIP screens into resources/ (our own look; the names are
the ones the screens load): the identity badges of the personal and amount screens with their tip
bubble, the amount grid's button and selection frame, the default head picture, the red-diamond
list's marks and the nobility page's rank-0 badge. Uses the writers of make_room_info_art.py.
Run it again after changing a picture, then look at the files."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, write_png  # noqa: E402
from make_room_info_art import blend, diamond, label_badge, text_mask  # noqa: E402
from make_shell_art import box, circle, minus, polygon, ring, segment, star, union  # noqa: E402

WHITE = (255, 255, 255)
OFF = (196, 198, 204)
NOBLES = [("king", "王", (214, 150, 20)), ("duke", "公", (200, 90, 200)), ("marquis", "侯", (120, 90, 220)),
          ("earl", "伯", (60, 140, 220)), ("viscount", "子", (40, 170, 150)), ("baron", "男", (110, 170, 60))]
DIGITS = ["one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def marked(shape, colour, text, px, text_colour=WHITE):
    mask = text_mask(text, px, bold=True) if text else None

    def pixel(x, y):
        a = coverage(shape(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        c = colour
        if mask:
            c = blend(c, text_colour, mask(x - 20, y - 21))
        return c + (255 * a,)
    return pixel


def badge(name, colour, text, shape=None):
    shape = shape or box(1, 1, 39, 39, 9)
    write_png(f"personal_ident_{name}@2x.png", 40, 40, marked(shape, colour, text, 22))


def bubble(x, y):
    body = box(1, 1, 45, 30, 7)
    tip = polygon([(8, 29), (20, 29), (12, 39)])
    a = coverage(min(body(x, y), tip(x, y)))
    return (40, 40, 48, 220 * a)


def amount_button(selected):
    outer = box(1, 1, 175, 87, 8)
    inner = box(4, 4, 172, 84, 6)
    tick = polygon([(140, 87), (175, 52), (175, 87)])

    def pixel(x, y):
        a = coverage(outer(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        if selected:
            if coverage(tick(x, y)) > 0.5:
                return (62, 183, 92, 255)
            edge = coverage(-inner(x, y))
            return (62, 183, 92, 255 * a * edge)
        edge = 1 - coverage(box(3, 3, 173, 85, 7)(x, y))
        return blend(WHITE, (210, 210, 214), edge) + (255 * a,)
    return pixel


def head(x, y):
    face = circle(80, 80, 78)
    body = union(circle(80, 64, 28), box(34, 100, 126, 170, 40))
    a = coverage(face(x, y))
    c = blend((236, 226, 232), (190, 170, 182), coverage(body(x, y)))
    return c + (255 * a,)


def main():
    for name, text, colour in NOBLES:
        badge(f"{name}_on", colour, text)
    badge("noble_none", OFF, "爵")
    for i, word in enumerate(DIGITS):
        badge(f"redDiamond_{word}_on", (226, 40, 60), str(i + 1), diamond(20, 21, 38, 34))
    badge("redDiamond_off", OFF, "", diamond(20, 21, 38, 34))
    badge("yellowVIP_on", (236, 170, 20), "V")
    badge("yellowVIP_off", OFF, "V")
    for name in ["purpleStar", "popularStar", "celebrityStar"]:
        write_png(f"personal_ident_{name}_off@2x.png", 40, 40, marked(star(20, 21, 18, 7.5), OFF, "", 22))
    badge("beautyVest_on", (240, 100, 160), "美")
    badge("beautyVest_off", OFF, "美")
    badge("sweetHearts_male_on", (60, 140, 230), "情")
    badge("sweetHearts_female_on", (240, 90, 140), "情")
    badge("sweetHearts_off", OFF, "情")
    badge("kuvkuvProxy_on", (247, 86, 128), "代")
    badge("kuvkuvProxy_off", OFF, "代")
    write_png("personal_ident_tips_bk@2x.png", 46, 40, bubble)
    write_png("recharge_amount_normal@2x.png", 176, 88, amount_button(False))
    write_png("recharge_amount_highlight@2x.png", 176, 88, amount_button(True))
    write_png("personal_login_header@2x.png", 160, 160, head)
    write_png("personal_serverbtn_selected@2x.png", 40, 40,
              lambda x, y: (247, 86, 128, 255 * coverage(union(ring(20, 20, 17, 3), circle(20, 20, 9))(x, y))))
    write_png("personal_serverbtn_nomal@2x.png", 40, 40,
              lambda x, y: (190, 190, 196, 255 * coverage(ring(20, 20, 17, 3)(x, y))))
    write_png("personal_baron_normal@2x.png", 78, 40, label_badge(78, 40, OFF, "平民", 24, radius=10))


if __name__ == "__main__":
    main()
