#!/usr/bin/env python3
"""Draws the pictures of the room's information tabs into resources/ (our own look; the names are
the ones the panels load): the user rows' role badges, VIP icons, nobility and star badges, the
known personal icons, the default portrait, the fold and action buttons, the header's collect and
report buttons; the performer strip's microphone badges and follow buttons; the "more" tab's
buttons and the fans list's rank badges. Shapes are functions of the pixel position (the writer
of make_placeholder_art.py); texts are rendered by pango-view with WenQuanYi Micro Hei and used as
masks. Run it again after changing a picture, then look at the files."""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, rounded_rect_distance, write_png  # noqa: E402
from make_shell_art import box, circle, minus, polygon, ring, segment, star, union  # noqa: E402

WHITE = (255, 255, 255)
GREY = (154, 156, 163)


def read_png(path):
    """The RGBA rows of a PNG (8-bit RGBA, not interlaced) as (width, height, [alpha])."""
    data = open(path, "rb").read()
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, [[rows[y][x * 4 + 3] / 255 for x in range(width)] for y in range(height)]


def text_mask(text, px, bold=False):
    """A function (x, y) -> coverage of the text, centred on (0, 0)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "t.png")
        font = f"WenQuanYi Micro Hei {'Bold ' if bold else ''}{px}px"
        subprocess.run(["pango-view", "-q", "--text", text, "--font", font, "--background=transparent",
                        "--foreground=white", "--margin=0", "--pixels", "-o", out], check=True)
        w, h, alpha = read_png(out)

    def m(x, y):
        ix, iy = int(math.floor(x + w / 2)), int(math.floor(y + h / 2))
        if 0 <= ix < w and 0 <= iy < h:
            return alpha[iy][ix]
        return 0.0
    return m


def blend(under, over, a):
    return tuple(u * (1 - a) + o * a for u, o in zip(under, over))


def label_badge(width, height, colour, text, px, radius=None, text_colour=WHITE, outline=None):
    shape = box(1, 1, width - 1, height - 1, radius if radius is not None else height / 2 - 1)
    mask = text_mask(text, px, bold=True) if text else None

    def pixel(x, y):
        a = coverage(shape(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        c = colour
        if outline and shape(x, y) > -3:
            c = outline
        if mask:
            c = blend(c, text_colour, mask(x - width / 2, y - height / 2))
        return c + (255 * a,)
    return pixel


def icon(shape, colour):
    return lambda x, y: colour + (255 * coverage(shape(x, y)),)


def shaded(shape, top, bottom, height):
    def pixel(x, y):
        a = coverage(shape(x, y))
        t = y / height
        return tuple(tp * (1 - t) + bt * t for tp, bt in zip(top, bottom)) + (255 * a,)
    return pixel


def diamond(cx, cy, w, h):
    return polygon([(cx - w / 2, cy - h * 0.15), (cx - w * 0.25, cy - h / 2), (cx + w * 0.25, cy - h / 2),
                    (cx + w / 2, cy - h * 0.15), (cx, cy + h / 2)])


def speech(w, h, crossed):
    bubble = union(box(4, 5, w - 4, h - 9, 6), polygon([(9, h - 10), (17, h - 10), (8, h - 3)]))
    if crossed:
        return union(minus(bubble, segment(5, 5, w - 5, h - 5, 6)), segment(5, 5, w - 5, h - 5, 3))
    return bubble


def gift_box(w):
    return union(box(5, 14, w - 5, w - 4, 2), box(3, 9, w - 3, 15, 2),
                 minus(circle(w / 2 - 5, 8, 4.5), circle(w / 2 - 5, 8, 2)),
                 minus(circle(w / 2 + 5, 8, 4.5), circle(w / 2 + 5, 8, 2)))


def door_arrow(w):
    return union(minus(box(4, 4, 18, w - 4, 2), box(7, 7, 15, w - 7)), segment(13, w / 2, w - 5, w / 2, 3.5),
                 polygon([(w - 3, w / 2), (w - 11, w / 2 - 7), (w - 11, w / 2 + 7)]))


def chevron(w, h, up):
    cx, cy = w / 2, h / 2
    d = -6 if up else 6
    return union(segment(cx - 10, cy - d / 2, cx, cy + d / 2 + (0), 4), segment(cx, cy + d / 2, cx + 10, cy - d / 2, 4))


def person(w):
    return union(circle(w / 2, w * 0.38, w * 0.18), minus(circle(w / 2, w * 1.02, w * 0.38), box(0, w, w, w * 2)))


def portrait_default(w):
    head = person(w)

    def pixel(x, y):
        a = coverage(head(x, y))
        return blend((74, 77, 84), (150, 153, 160), a) + (255,)
    return pixel


def room_default(w):
    screen = box(w * 0.18, w * 0.28, w * 0.82, w * 0.72, 5)
    play = polygon([(w * 0.44, w * 0.38), (w * 0.62, w * 0.5), (w * 0.44, w * 0.62)])

    def pixel(x, y):
        c = (58, 61, 68)
        c = blend(c, (120, 123, 130), coverage(screen(x, y)))
        c = blend(c, (58, 61, 68), coverage(play(x, y)))
        return c + (255,)
    return pixel


NOBILITY = [("baron", "男爵", (96, 150, 110)), ("vicomte", "子爵", (70, 140, 190)), ("earl", "伯爵", (120, 96, 200)),
            ("marquis", "侯爵", (200, 110, 60)), ("duke", "公爵", (210, 70, 90)), ("king", "国王", (220, 170, 40))]
ROLES = [("sop", "超管", (214, 58, 58)), ("top", "临管", (80, 160, 110)), ("op", "管理", (60, 130, 210)),
         ("dop", "副主", (150, 100, 210)), ("mop", "室主", (230, 130, 40)), ("cop", "客服", (40, 170, 180)),
         ("pop", "巡管", (120, 130, 150))]
PERSONAL = {"2093": (union(polygon([(6, 30), (8, 12), (15, 20), (20, 8), (25, 20), (32, 12), (34, 30)]),
                           box(6, 30, 34, 35, 1)), (240, 190, 40)),  # crown
            "2094": (union(circle(14, 16, 8), circle(26, 16, 8), polygon([(7, 20), (33, 20), (20, 35)])),
                     (235, 80, 120)),  # heart
            "2097": (polygon([(20, 4), (30, 20), (28, 32), (20, 37), (12, 32), (10, 22), (16, 26)]),
                     (245, 120, 40)),  # flame
            "2100": (union(circle(13, 30, 6), box(17, 8, 20, 30), polygon([(17, 5), (33, 10), (33, 17), (17, 12)])),
                     (90, 180, 240)),  # note
            "2106": (diamond(20, 20, 30, 28), (120, 220, 230))}  # diamond


def main():
    # ---- User rows --------------------------------------------------------------------------------
    for name, text, colour in ROLES:
        write_png(f"live_roominfo_rule{name}@2x.png", 68, 36, label_badge(68, 36, colour, text, 22, radius=8))
    write_png("live_roominfo_redvip@2x.png", 36, 32, shaded(diamond(18, 16, 32, 28), (255, 120, 120), (200, 30, 40), 32))
    write_png("live_roominfo_yellowvip@2x.png", 36, 32,
              shaded(diamond(18, 16, 32, 28), (255, 230, 120), (230, 150, 10), 32))
    for name, text, colour in NOBILITY:
        write_png(f"live_roominfoIde_{name}@2x.png", 78, 40, label_badge(78, 40, colour, text, 24, radius=10))
    write_png("personal_ident_purpleStar_on@2x.png", 40, 40, icon(star(20, 21, 18, 7.5), (170, 90, 230)))
    write_png("personal_ident_celebrityStar_on@2x.png", 40, 40, icon(star(20, 21, 18, 7.5), (240, 190, 40)))
    write_png("personal_ident_popularStar_on@2x.png", 40, 40, icon(star(20, 21, 18, 7.5), (70, 170, 240)))
    for pid, (shape, colour) in PERSONAL.items():
        write_png(f"dynamicImage_{pid}@2x.png", 40, 40, icon(shape, colour))
    write_png("live_roomInfo_iconDefault@2x.png", 80, 80, portrait_default(80))
    write_png("index_history_defaultroomIcon@2x.png", 80, 80, room_default(80))
    write_png("live_roominfo_cellpressed_down@2x.png", 88, 116, icon(chevron(88, 116, False), GREY))
    write_png("live_roominfo_cellpressed_up@2x.png", 88, 116, icon(chevron(88, 116, True), (229, 118, 167)))
    write_png("live_roominfo_actionbtn_bg@2x.png", 144, 60,
              lambda x, y: (58, 61, 68, 255 * coverage(rounded_rect_distance(x - 1, y - 1, 142, 58, 12))))
    write_png("live_roominfo_sendgift_icon@2x.png", 32, 32, icon(gift_box(32), (240, 120, 150)))
    write_png("live_roominfo_sendtext_icon@2x.png", 32, 32, icon(speech(32, 32, False), (120, 190, 240)))
    write_png("live_roominfo_kick_icon@2x.png", 32, 32, icon(door_arrow(32), (240, 150, 60)))
    write_png("live_roominfo_forbidtalk_normal@2x.png", 32, 32, icon(speech(32, 32, True), (235, 90, 90)))
    write_png("live_roominfo_forbidtalk_hithligth@2x.png", 32, 32, icon(speech(32, 32, True), (255, 160, 160)))
    write_png("live_roominfo_cancelforbidtext_normal@2x.png", 32, 32, icon(speech(32, 32, False), (110, 200, 120)))
    write_png("live_roominfo_cancelforbidtext_highlight@2x.png", 32, 32,
              icon(speech(32, 32, False), (170, 235, 175)))
    # ---- Header -----------------------------------------------------------------------------------
    write_png("live_roominfo_reportbtn@2x.png", 88, 64,
              lambda x, y: (58, 61, 68, 255 * coverage(rounded_rect_distance(x - 2, y - 2, 84, 60, 12))))
    for state, shade in (("normal", 0), ("highlight", 40)):
        pink = tuple(min(255, c + shade) for c in (229, 118, 167))
        write_png(f"live_collectionbtn_{state}@2x.png", 88, 64, label_badge(88, 64, pink, "收藏", 24, radius=12))
        grey = tuple(min(255, c + shade) for c in (80, 83, 90))
        write_png(f"live_collectionbtn_cancel_{state}@2x.png", 88, 64,
                  label_badge(88, 64, grey, "已收藏", 22, radius=12))
    # ---- Performer strip ----------------------------------------------------------------------------
    for n, word in ((1, "one"), (2, "two"), (3, "three")):
        write_png(f"live_micOrder_{word}@2x.png", 56, 28, label_badge(56, 28, (229, 118, 167), f"{n}号麦", 18, radius=6))
    for state, shade in (("normal", 0), ("highlight", 40)):
        pink = tuple(min(255, c + shade) for c in (229, 118, 167))
        write_png(f"live_cancenSubscibebtn_{state}@2x.png", 148, 60, label_badge(148, 60, pink, "+ 关注", 26))
        grey = tuple(min(255, c + shade) for c in (90, 93, 100))
        write_png(f"live_cancleSubscribeBtn_{state}@2x.png", 148, 60, label_badge(148, 60, grey, "已关注", 26))
    # ---- More tab -------------------------------------------------------------------------------
    for name, text, shape, colour in MORE_TILES:
        write_png(f"live_more_{name}@2x.png", 160, 160, more_tile(text, shape, colour))
    # ---- Fans list --------------------------------------------------------------------------------
    write_png("live_fanslist_number_redbg@2x.png", 48, 42, icon(box(2, 2, 46, 40, 10), (225, 60, 70)))
    write_png("live_fanslist_number_greenbg@2x.png", 48, 42, icon(box(2, 2, 46, 40, 10), (60, 170, 110)))
    write_png("live_fanslist_bg@2x.png", 4, 4, lambda x, y: (35, 37, 41, 255))
    write_png("live_fanslist_bottomline@2x.png", 4, 2, lambda x, y: (20, 21, 24, 255))


def more_tile(text, shape, colour):
    plate = box(2, 2, 158, 158, 22)
    mask = text_mask(text, 24)

    def pixel(x, y):
        a = coverage(plate(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        c = blend((42, 44, 49), colour, coverage(shape(x, y)))
        c = blend(c, (230, 230, 235), mask(x - 80, y - 124))
        return c + (255 * a,)
    return pixel


MORE_TILES = [
    ("requestsong", "点歌", union(circle(64, 88, 14), box(74, 28, 82, 88), polygon([(74, 24), (110, 36), (110, 52), (74, 40)])),
     (120, 190, 240)),
    ("reddiamond", "红钻", diamond(80, 62, 64, 56), (230, 70, 80)),
    ("recharge", "充值", union(ring(80, 62, 30, 7), box(76, 44, 84, 80, 2), box(66, 52, 94, 58, 2), box(66, 66, 94, 72, 2)),
     (240, 190, 40)),
    ("fanslist", "粉丝榜", union(box(44, 66, 64, 96, 3), box(70, 40, 90, 96, 3), box(96, 56, 116, 96, 3)), (229, 118, 167)),
    ("service", "客服中心", union(ring(80, 64, 26, 7), box(48, 60, 60, 84, 4), box(100, 60, 112, 84, 4)), (90, 200, 170)),
    ("luckydraw", "抽奖", union(box(50, 50, 110, 96, 6), box(44, 40, 116, 54, 4), box(76, 40, 84, 96)), (250, 140, 60)),
]


if __name__ == "__main__":
    main()
