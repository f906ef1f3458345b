#!/usr/bin/env python3
"""Draws the chat input's pictures into resources/ (our own look; the names are the ones the panel
loads): the 80 face keys (20000@2x.png ... 20079@2x.png and their _highlight forms, 40 x 44 pt, the
same faces as the chat board page's), the board's delete key, the input bar's field, the emoticon,
gift, voice and keyboard buttons, the public/private button, the receiver button, and the receiver
pick list's bubble, bullet and separator. Shapes are functions of the pixel position (the writer of
make_placeholder_art.py); texts are rendered by pango-view with WenQuanYi Micro Hei. Run it again
after changing a picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, write_png  # noqa: E402
from make_room_info_art import blend, text_mask  # noqa: E402
from make_shell_art import box, circle, polygon, ring, segment, union  # noqa: E402

COLOURS = [(255, 204, 77), (255, 179, 71), (255, 140, 105), (247, 161, 196), (160, 216, 239),
           (181, 228, 140), (255, 209, 102), (205, 180, 219), (244, 162, 97), (144, 224, 239)]
INK = (91, 58, 26)
WHITE = (255, 255, 255)
GREY = (124, 124, 128)
DARK = (43, 44, 48)
PINK = (229, 118, 167)


def face_shapes(i, cx, cy, r):
    """The ink of face i (eyes and mouth) as one distance function."""
    ex, ey, er = r * 0.33, cy - r * 0.2, r * 0.12
    kind = (i // len(COLOURS)) % 4
    if kind == 0:
        eyes = union(circle(cx - ex, ey, er), circle(cx + ex, ey, er))
    elif kind == 1:
        eyes = union(ring(cx - ex, ey + er, er * 1.6, er * 0.8), ring(cx + ex, ey + er, er * 1.6, er * 0.8))
        under = lambda x, y: y - (ey + er)  # noqa: E731
        eyes = (lambda e: lambda x, y: max(e(x, y), under(x, y)))(eyes)
    elif kind == 2:
        eyes = union(segment(cx - ex - er * 1.5, ey, cx - ex + er * 1.5, ey, er * 0.9),
                     segment(cx + ex - er * 1.5, ey, cx + ex + er * 1.5, ey, er * 0.9))
    else:
        eyes = union(circle(cx - ex, ey, er * 1.4), circle(cx + ex, ey, er * 0.9))
    mouth_kind = (i * 3 + i // 8) % 5
    my = cy + r * 0.35
    if mouth_kind == 0:
        arc = ring(cx, my - r * 0.35, r * 0.45, r * 0.12)
        mouth = (lambda a: lambda x, y: max(a(x, y), (my - r * 0.2) - y))(arc)
    elif mouth_kind == 1:
        arc = ring(cx, my + r * 0.35, r * 0.4, r * 0.12)
        mouth = (lambda a: lambda x, y: max(a(x, y), y - (my + r * 0.05)))(arc)
    elif mouth_kind == 2:
        mouth = lambda x, y: math.hypot((x - cx) / 0.8, y - my) - r * 0.2  # noqa: E731
    elif mouth_kind == 3:
        mouth = segment(cx - r * 0.3, my, cx + r * 0.3, my, r * 0.12)
    else:
        mouth = polygon([(cx - r * 0.4, my - r * 0.1), (cx + r * 0.4, my - r * 0.1), (cx, my + r * 0.3)])
    return union(eyes, mouth)


def face_key(i, highlighted):
    w, h = 80, 88
    cx, cy, r = w / 2, h / 2, 28
    disc = circle(cx, cy, r)
    ink = face_shapes(i, cx, cy, r)
    colour = COLOURS[i % len(COLOURS)]
    back = box(2, 4, w - 2, h - 4, 12)

    def pixel(x, y):
        base = (0, 0, 0, 0)
        if highlighted:
            a = coverage(back(x, y))
            base = (90, 92, 98, 255 * a)
        a = coverage(disc(x, y))
        if a <= 0:
            return base
        c = blend(colour, INK, coverage(ink(x, y)))
        if disc(x, y) > -2:
            c = blend(c, (217, 154, 30), 0.8)
        if base[3] > 0:
            c = blend(base[:3], c, a)
            return c + (255,)
        return c + (255 * a,)
    return w, h, pixel


def delete_key(highlighted):
    w, h = 54, 44
    body = polygon([(4, 22), (16, 6), (50, 6), (50, 38), (16, 38)])
    cross = union(segment(24, 14, 40, 30, 3.5), segment(40, 14, 24, 30, 3.5))
    colour = (200, 202, 208) if not highlighted else (150, 152, 158)

    def pixel(x, y):
        a = coverage(body(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        return blend(colour, DARK, coverage(cross(x, y))) + (255 * a,)
    return w, h, pixel


def field_background():
    # The input field: white, rounded, a grey rim; caps of 13 (left) and 22 (top) points.
    w, h = 54, 64
    shape = box(1, 1, w - 1, h - 1, 14)

    def pixel(x, y):
        a = coverage(shape(x, y))
        c = (255, 255, 255) if shape(x, y) < -2 else (190, 192, 198)
        return c + (255 * a,)
    return w, h, pixel


def round_icon(draw, highlighted, size=64):
    disc = circle(size / 2, size / 2, size / 2 - 2)
    base = (72, 74, 80) if not highlighted else (110, 112, 120)

    def pixel(x, y):
        a = coverage(disc(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        return blend(base, WHITE, coverage(draw(x, y))) + (255 * a,)
    return size, size, pixel


def smiley_ink():
    face = ring(32, 32, 17, 3.5)
    eyes = union(circle(26, 27, 2.8), circle(38, 27, 2.8))
    mouth = (lambda a: lambda x, y: max(a(x, y), 34 - y))(ring(32, 30, 10, 3.2))
    return union(face, eyes, mouth)


def microphone_ink():
    body = box(26, 14, 38, 38, 6)
    cup = (lambda a: lambda x, y: max(a(x, y), 30 - y))(ring(32, 30, 12, 3))
    stem = segment(32, 42, 32, 50, 3)
    foot = segment(25, 50, 39, 50, 3)
    return union(body, cup, stem, foot)


def keyboard_ink():
    frame = box(14, 20, 50, 44, 4)
    inner = box(17, 23, 47, 41, 2)
    keys = []
    for row, yy in enumerate((27, 32)):
        for k in range(6):
            keys.append(box(19 + k * 4.6 + row * 1.5, yy, 21.6 + k * 4.6 + row * 1.5, yy + 2.6))
    space = box(24, 37, 40, 39.5)
    outline = lambda x, y: max(frame(x, y), -inner(x, y))  # noqa: E731
    return union(outline, space, *keys)


def gift_ink():
    lid = box(16, 24, 48, 31, 1.5)
    body = box(18, 31, 46, 48, 1.5)
    ribbon = union(box(30, 24, 34, 48), box(16, 26.5, 48, 28.5))
    bow = union(ring(27, 20, 4, 2.4), ring(37, 20, 4, 2.4))
    return union(lid, body, ribbon, bow)


def pill(text, colour, highlighted, width, height=52):
    shape = box(1, 1, width - 1, height - 1, height / 2 - 1)
    mask = text_mask(text, 24, bold=True)
    c0 = colour if not highlighted else tuple(v * 0.75 for v in colour)

    def pixel(x, y):
        a = coverage(shape(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        return blend(c0, WHITE, mask(x - width / 2, y - height / 2)) + (255 * a,)
    return width, height, pixel


def receiver_button(opened, highlighted):
    # 131 x 26 pt: a dark rounded field with an arrow at the right (down closed, up open).
    w, h = 262, 52
    shape = box(1, 1, w - 1, h - 1, 10)
    if opened:
        arrow = polygon([(w - 34, 32), (w - 14, 32), (w - 24, 20)])
    else:
        arrow = polygon([(w - 34, 21), (w - 14, 21), (w - 24, 33)])
    base = (58, 60, 66) if not highlighted else (84, 86, 92)

    def pixel(x, y):
        a = coverage(shape(x, y))
        if a <= 0:
            return (0, 0, 0, 0)
        c = base if shape(x, y) < -2 else (96, 98, 106)
        return blend(c, (220, 220, 224), coverage(arrow(x, y))) + (255 * a,)
    return w, h, pixel


def list_background():
    # The pick list's bubble: dark, rounded, a light rim; stretched by the list.
    w, h = 260, 300
    shape = box(1, 1, w - 1, h - 1, 12)

    def pixel(x, y):
        a = coverage(shape(x, y))
        c = (36, 37, 41) if shape(x, y) < -2 else (96, 98, 106)
        return c + (240 * a,)
    return w, h, pixel


def bullet():
    shape = circle(10, 10, 5)
    return 20, 20, lambda x, y: PINK + (255 * coverage(shape(x, y)),)


def separator():
    return 322, 2, lambda x, y: (80, 82, 88, 255)


def main():
    out = []
    for i in range(80):
        out.append(("%d@2x.png" % (20000 + i), face_key(i, False)))
        out.append(("%d_highlight@2x.png" % (20000 + i), face_key(i, True)))
    out += [
        ("live_facedeletebtn_normal@2x.png", delete_key(False)),
        ("live_facedeletebtn_highlight@2x.png", delete_key(True)),
        ("live_chatInputBar_bgImage@2x.png", field_background()),
        ("live_facebtn_normal@2x.png", round_icon(smiley_ink(), False)),
        ("live_facebtn_highlight@2x.png", round_icon(smiley_ink(), True)),
        ("live_openVoiceInputBtn_normal@2x.png", round_icon(microphone_ink(), False)),
        ("live_openVoiceInputBtn_highlight@2x.png", round_icon(microphone_ink(), True)),
        ("live_openKeyboardBtn_normal@2x.png", round_icon(keyboard_ink(), False)),
        ("live_openKeyboardBtn_highlight@2x.png", round_icon(keyboard_ink(), True)),
        ("live_chatgiftbtn_normal@2x.png", round_icon(gift_ink(), False)),
        ("live_chatgiftbtn_highlight@2x.png", round_icon(gift_ink(), True)),
        ("live_chatpublicsegment@2x.png", pill("公聊", (64, 150, 110), False, 104)),
        ("live_chatpublicsegment_highlight@2x.png", pill("公聊", (64, 150, 110), True, 104)),
        ("live_chatprivatesegment@2x.png", pill("私聊", PINK, False, 104)),
        ("live_chatprivatesegment_highlight@2x.png", pill("私聊", PINK, True, 104)),
        ("live_chat_selecttargetbg_normal@2x.png", receiver_button(False, False)),
        ("live_chat_selecttargetbg_highlight@2x.png", receiver_button(False, True)),
        ("live_chat_selectedtarget_normal@2x.png", receiver_button(True, False)),
        ("live_chat_selectedtarget_highlight@2x.png", receiver_button(True, True)),
        ("live_selecttargetbg@2x.png", list_background()),
        ("live_useListDefaultBg@2x.png", bullet()),
        ("live_userListseparator@2x.png", separator()),
    ]
    for name, (w, h, pixel) in out:
        write_png(name, w, h, pixel)


if __name__ == "__main__":
    main()
