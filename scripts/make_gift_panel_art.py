#!/usr/bin/env python3
"""Draws the gift sheets' own pictures into resources/ (our own look; the names are the ones the
gift panel, the flower bar and the song sheet load):

- the gift panel: the tab backgrounds, the chosen gift's frame, the receiver button (closed and
  open), the count buttons of each tier in their three states, the empty catalogue's picture;
- the flower bar: the flower and vote buttons with something left to give (coloured) and with
  nothing left (grey), so a user sees at a glance which one still works;
- the song sheet: the receiver button in its three states.

Plain Python like make_placeholder_art.py. Run it again after changing a picture, then look at
the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, rounded_rect_distance, write_png  # noqa: E402

PINK = (239, 83, 80)
GREY_INK = (160, 160, 166)


def over(top, bottom):
    """`top` (r, g, b, a) laid over `bottom`."""
    ta, ba = top[3] / 255.0, bottom[3] / 255.0
    a = ta + ba * (1 - ta)
    if a <= 0:
        return (0, 0, 0, 0)
    mix = [(top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)]
    return (mix[0], mix[1], mix[2], 255 * a)


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def chevron(x, y, cx, cy, half, up, thickness):
    """A small open arrow head pointing down (or up), centred on (cx, cy)."""
    tip = cy + half / 2 if not up else cy - half / 2
    back = cy - half / 2 if not up else cy + half / 2
    d = min(segment_distance(x, y, cx - half, back, cx, tip), segment_distance(x, y, cx + half, back, cx, tip))
    return coverage(d - thickness / 2)


# ---- The gift panel -------------------------------------------------------------------------

def tab_background(selected):
    # 160 x 60 px (80 x 30 pt), stretched over a tab: the strip's grey, or the page's light grey
    # with a pink bar along the bottom for the open tab.
    def pixel(x, y):
        if not selected:
            line = 1 if y > 58 else 0
            g = 231 - 20 * line
            return (g, g, g, 255)
        if y > 54:
            return PINK + (255,)
        return (243, 243, 243, 255)
    return pixel


def gift_item_frame(x, y):
    # 156 x 168 px (78 x 84 pt): the chosen gift's cell, a pink rounded frame on a faint wash.
    d = rounded_rect_distance(x, y, 156, 168, 14)
    inside = coverage(d)
    edge = coverage(abs(d + 2.5) - 2.5)
    return over(PINK + (255 * edge,), (255, 236, 236, 120 * inside))


def receiver_button(open_list, highlighted):
    # 60 x 56 px (30 x 28 pt): a round badge with a person, and the arrow of the pick list
    # (down: pick a receiver; up: the list is open and the button closes it).
    def pixel(x, y):
        base = (225, 225, 228) if not highlighted else (205, 205, 210)
        if open_list:
            base = (253, 222, 222) if not highlighted else (245, 200, 200)
        disc = coverage(math.hypot(x - 30, y - 28) - 26)
        head = coverage(math.hypot(x - 24, y - 20) - 6)
        body = coverage(math.hypot((x - 24) / 1.3, y - 38) - 9) * (1 if y < 38 else 0)
        arrow = chevron(x, y, 43, 29, 5, open_list, 3)
        ink = max(head, body)
        colour = over(((110, 110, 118) if not open_list else PINK) + (255 * ink,), base + (255 * disc,))
        return over(PINK + (255 * arrow,), colour) if disc > 0 else (0, 0, 0, 0)
    return pixel


# Tiers of the count buttons: the colour of the mark in each button's corner.
TIERS = {1: (170, 170, 176), 99: (76, 175, 80), 188: (33, 150, 243), 521: (236, 64, 122),
         999: (156, 39, 176), 1314: (229, 57, 53), 6666: (255, 143, 0), 9999: (255, 193, 7)}


def count_button(tier, state):
    # 146 x 72 px (73 x 36 pt): white, pressed grey, or chosen pink-edged; the tier's colour marks
    # the top right corner so the big counts stand out.
    mark = TIERS[tier]

    def pixel(x, y):
        d = rounded_rect_distance(x, y, 146, 72, 8)
        inside = coverage(d)
        if state == "normal":
            fill, edge_colour = (255, 255, 255), (214, 214, 218)
        elif state == "highlight":
            fill, edge_colour = (226, 226, 230), (190, 190, 196)
        else:
            fill, edge_colour = (255, 240, 240), PINK
        width = 3 if state == "selected" else 1.5
        edge = coverage(abs(d + width) - width)
        corner = coverage(math.hypot(x - 134, y - 12) - 6)
        colour = over(edge_colour + (255 * edge,), fill + (255 * inside,))
        return over(mark + (255 * corner,), colour) if inside > 0 else (0, 0, 0, 0)
    return pixel


def failed_catalogue(x, y):
    # 180 x 140 px (90 x 70 pt): an open grey gift box with nothing in it.
    box = coverage(rounded_rect_distance(x - 40, y - 60, 100, 70, 8))
    lid_x, lid_y = x - 30, y - 30
    c, s = math.cos(-0.35), math.sin(-0.35)
    rx, ry = lid_x * c - lid_y * s, lid_x * s + lid_y * c
    lid = coverage(rounded_rect_distance(rx + 10, ry + 4, 116, 22, 6))
    ribbon = coverage(abs(x - 90) - 7) * (1 if 60 < y < 130 else 0)
    dots = max(coverage(math.hypot(x - px, y - py) - 4) for px, py in ((120, 20), (140, 10), (158, 28)))
    colour = (0, 0, 0, 0)
    colour = over((200, 200, 204, 255 * box), colour)
    colour = over((176, 176, 182, 255 * ribbon * box), colour)
    colour = over((186, 186, 192, 255 * lid), colour)
    return over((205, 205, 210, 255 * dots), colour)


# ---- The flower bar -------------------------------------------------------------------------

def flower_button(left):
    # 76 x 76 px (38 x 38 pt) behind the flower picture: a pink ring and glow while flowers are
    # left, a flat grey ring once none are.
    def pixel(x, y):
        r = math.hypot(x - 38, y - 38)
        disc = coverage(r - 36)
        ring = coverage(abs(r - 33) - 3)
        if left:
            fill = (255, 226, 232, 255 * disc)
            return over((236, 64, 122, 255 * ring), fill)
        fill = (222, 222, 226, 255 * disc)
        return over(GREY_INK + (255 * ring,), fill)
    return pixel


def votes_button(left):
    # 76 x 76 px (38 x 38 pt): a ballot going into a box; golden while votes are left, grey when not.
    def pixel(x, y):
        disc = coverage(math.hypot(x - 38, y - 38) - 36)
        box = coverage(rounded_rect_distance(x - 16, y - 40, 44, 22, 4))
        slot = coverage(rounded_rect_distance(x - 24, y - 38, 28, 4, 2))
        paper = coverage(rounded_rect_distance(x - 27, y - 14, 22, 28, 3))
        tick = coverage(min(segment_distance(x, y, 32, 26, 36, 31), segment_distance(x, y, 36, 31, 44, 21)) - 1.6)
        if left:
            back, box_ink, paper_ink, tick_ink = (255, 243, 205), (255, 160, 0), (255, 255, 255), PINK
        else:
            back, box_ink, paper_ink, tick_ink = (222, 222, 226), GREY_INK, (245, 245, 245), GREY_INK
        colour = back + (255 * disc,)
        colour = over(paper_ink + (255 * paper,), colour)
        colour = over(tick_ink + (255 * tick * paper,), colour)
        colour = over(box_ink + (255 * box,), colour)
        return over((90, 60, 0, 200 * slot) if left else (120, 120, 126, 200 * slot), colour)
    return pixel


# ---- The song sheet -------------------------------------------------------------------------

def song_receiver_button(state):
    # 136 x 52 px (68 x 26 pt), under the button's title: a rounded pill with the list's arrow on
    # the right (up while the list is open).
    def pixel(x, y):
        d = rounded_rect_distance(x, y, 136, 52, 26)
        inside = coverage(d)
        fill = {"normal": (255, 255, 255), "highlight": (230, 230, 234), "selected": (255, 236, 236)}[state]
        edge_colour = PINK if state == "selected" else (200, 200, 206)
        edge = coverage(abs(d + 1.5) - 1.5)
        arrow = chevron(x, y, 116, 26, 6, state == "selected", 3)
        colour = over(edge_colour + (255 * edge,), fill + (255 * inside,))
        return over(PINK + (255 * arrow,), colour)
    return pixel


def main():
    write_png("live_giftnavigitionbtn_normal@2x.png", 160, 60, tab_background(False))
    write_png("live_giftnavigitionbtn_highlight@2x.png", 160, 60, tab_background(True))
    write_png("live_gift_item_hlight@2x.png", 156, 168, gift_item_frame)
    write_png("live_gifttarget_normal@2x.png", 60, 56, receiver_button(False, False))
    write_png("live_gifttarget_highlight@2x.png", 60, 56, receiver_button(False, True))
    write_png("live_giftwithnumberkeyboardbtn_normal@2x.png", 60, 56, receiver_button(True, False))
    write_png("live_giftwithnumberkeyboardbtn_highlight@2x.png", 60, 56, receiver_button(True, True))
    for tier in TIERS:
        for state in ("normal", "highlight", "selected"):
            write_png(f"live_countselectbtn_{tier}_{state}@2x.png", 146, 72, count_button(tier, state))
    write_png("live_singlegiftfailbg@2x.png", 180, 140, failed_catalogue)
    write_png("live_flower_sendBg@2x.png", 76, 76, flower_button(True))
    write_png("live_flower_no_sendBg@2x.png", 76, 76, flower_button(False))
    write_png("live_roomAnchorvotes_enable@2x.png", 76, 76, votes_button(True))
    write_png("live_roomAnchorvotes_unenable@2x.png", 76, 76, votes_button(False))
    for state in ("normal", "highlight", "selected"):
        write_png(f"live_rqSong_selectUserBtn_{state}@2x.png", 136, 52, song_receiver_button(state))


if __name__ == "__main__":
    main()
