#!/usr/bin/env python3
"""Draws the placeholder pictures of the base screens into resources/ (our own look; the names
are the ones the screens load). Plain Python, no imaging library: each picture is a function of
the pixel position. Run it again after changing a picture, then look at the files."""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), 0..255 each."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no filter
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x + 0.5, y + 0.5)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(png)


def coverage(distance):
    """Anti-aliased inside test: 1 well inside (distance < 0), 0 outside."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_rect_distance(x, y, w, h, r):
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def waiting_background(x, y):
    # A dark rounded square, 81 pt (162 px), translucent.
    a = coverage(rounded_rect_distance(x, y, 162, 162, 24))
    return (30, 30, 36, 200 * a)


def waiting_frame(step):
    # Six dots in a row; the lit one moves with the frame.
    def pixel(x, y):
        for i in range(6):
            cx, cy = 26 + i * 22, 55
            d = math.hypot(x - cx, y - cy) - (9 if i == step else 6)
            a = coverage(d)
            if a > 0:
                lit = i == step
                return (255, 196, 0, 255 * a) if lit else (220, 220, 220, 200 * a)
        return (0, 0, 0, 0)
    return pixel


def loading_arc(x, y):
    # Three quarters of a ring with a bright head: turning it shows motion.
    cx = cy = 35
    r = math.hypot(x - cx, y - cy)
    ring = coverage(abs(r - 26) - 5)
    angle = (math.atan2(y - cy, x - cx) + 2 * math.pi) % (2 * math.pi)
    if angle > 1.5 * math.pi:
        return (0, 0, 0, 0)
    shade = 90 + 165 * angle / (1.5 * math.pi)
    return (shade, shade, shade, 255 * ring)


def alert_background(x, y):
    # The alert panel: white with a thin grey frame, rounded; stretched by the alert.
    d = rounded_rect_distance(x, y, 60, 60, 12)
    inside = coverage(d)
    border = coverage(abs(d + 1) - 1)
    grey = 255 - 50 * border
    return (grey, grey, grey, 255 * inside)


def button_background(r, g, b, width, height):
    def pixel(x, y):
        return (r, g, b, 255 * coverage(rounded_rect_distance(x, y, width, height, 12)))
    return pixel


def empty_page(x, y):
    # A grey cloud with a slash: no network.
    blobs = [(80, 140, 50), (140, 120, 60), (175, 150, 40), (116, 165, 55)]
    inside = max(coverage(math.hypot(x - bx, y - by) - r) for bx, by, r in blobs)
    slash = coverage(abs((x - 116) + (y - 121)) / math.sqrt(2) - 6) * coverage(math.hypot(x - 116, y - 121) - 95)
    if slash > 0:
        return (200, 80, 80, 255 * slash)
    return (205, 205, 205, 255 * inside)


def exit_button(highlighted):
    # The room's exit while it loads: a round dark button with a white cross, 46 x 57 pt.
    def pixel(x, y):
        cx, cy, r = 46, 50, 36
        disc = coverage(math.hypot(x - cx, y - cy) - r)
        arm = min(abs((x - cx) - (y - cy)), abs((x - cx) + (y - cy))) / math.sqrt(2)
        cross = coverage(arm - 4) * coverage(math.hypot(x - cx, y - cy) - 20)
        shade = 90 if highlighted else 40
        if cross > 0:
            return (255, 255, 255, 255 * cross)
        return (shade, shade, shade, 200 * disc)
    return pixel


def tab_mark(x, y):
    # The selected tab's mark: a coloured line 2 pt high.
    return (239, 83, 80, 255 if y >= 0 else 0)


def follow_button(r, g, b):
    return button_background(r, g, b, 124, 56)


def rank_badge(rank):
    # A week-rank badge: a gold, silver or bronze shield, 27 x 28 pt.
    colours = {1: (230, 180, 40), 2: (190, 190, 200), 3: (200, 120, 60)}
    cr, cg, cb = colours[rank]

    def pixel(x, y):
        body = coverage(rounded_rect_distance(x, y, 54, 56, 10))
        return (cr, cg, cb, 255 * body)
    return pixel


def flower(x, y):
    # A red flower of five petals with a yellow heart, 32 x 32 pt.
    cx, cy = 32, 32
    angle = math.atan2(y - cy, x - cx)
    radius = 20 + 8 * math.cos(5 * angle)
    d = math.hypot(x - cx, y - cy)
    if d < 8:
        return (250, 210, 60, 255)
    return (225, 60, 90, 255 * coverage(d - radius))


def voice_icon(analyzing):
    # The voice indicator: a microphone (collecting) or three dots (recognising), 60 x 60 pt.
    def pixel(x, y):
        if analyzing:
            dots = max(coverage(math.hypot(x - dx, y - 60) - 9) for dx in (30, 60, 90))
            return (255, 255, 255, 255 * dots)
        capsule = coverage(rounded_rect_distance(x - 45, y - 20, 30, 56, 15))
        return (255, 255, 255, 255 * capsule)
    return pixel


def pull_arrow(x, y):
    # A grey arrow pointing down: a shaft and a head, 21 x 33 pt.
    shaft = coverage(max(abs(x - 21) - 3, abs(y - 24) - 22))
    head = coverage(max(y - 62, (abs(x - 21) - (62 - y) * 0.8)))
    a = max(shaft, head if y > 36 else 0)
    return (150, 150, 150, 255 * a)


def lottery_badge(x, y):
    # The lottery badge on the "more" tab: a red dot, 12 x 12 pt.
    return (235, 60, 60, 255 * coverage(math.hypot(x - 12, y - 12) - 10))


def main():
    write_png("QVWaitAnimation.bundle/loadingImagebg@2x.png", 162, 162, waiting_background)
    for i in range(6):
        write_png("QVWaitAnimation.bundle/loadingImage%d@2x.png" % (i + 1), 162, 110, waiting_frame(i))
    write_png("QVIndicator.bundle/loading_1@2x.png", 70, 70, loading_arc)
    write_png("commandAlert_bg@2x.png", 60, 60, alert_background)
    # The alert's buttons are 112 x 40 pt in its layout file.
    write_png("commandAlert_btn_normal@2x.png", 224, 80, button_background(39, 200, 146, 224, 80))
    write_png("commandAlert_btn_highlight@2x.png", 224, 80, button_background(28, 150, 108, 224, 80))
    write_png("commandAlert_btn_cancel@2x.png", 224, 80, button_background(170, 170, 170, 224, 80))
    write_png("Index_emptyHistory@2x.png", 232, 242, empty_page)
    # The no-network page's button is 150 x 40 pt.
    write_png("person_cleancachebtn_normal@2x.png", 300, 80, button_background(39, 200, 146, 300, 80))
    write_png("person_cleancachebtn_highlight@2x.png", 300, 80, button_background(28, 150, 108, 300, 80))
    # The room screen (names as the room loads them, the misspelt "noraml" included).
    write_png("live_shutdown_button_loadingpage_noraml@2x.png", 92, 114, exit_button(False))
    write_png("live_shutdown_button_loadingpage_highlight@2x.png", 92, 114, exit_button(True))
    write_png("common_NavBar_selected@2x.png", 120, 4, tab_mark)
    write_png("live_followRoomBtn_normal@2x.png", 124, 56, follow_button(224, 69, 90))
    write_png("live_followRoomBtn_highlight@2x.png", 124, 56, follow_button(180, 50, 70))
    write_png("live_unfollowRoomBtn_normal@2x.png", 124, 56, follow_button(120, 120, 125))
    write_png("live_unfollowRoomBtn_selected@2x.png", 124, 56, follow_button(90, 90, 95))
    for rank in (1, 2, 3):
        write_png("room_weekRankMark_%d@2x.png" % rank, 54, 56, rank_badge(rank))
    write_png("live_flower@2x.png", 64, 64, flower)
    write_png("live_voiceInputHudCollect@2x.png", 120, 120, voice_icon(False))
    write_png("live_voiceInputHudAnalyze@2x.png", 120, 120, voice_icon(True))
    write_png("RefreshTable.bundle/pull_arrow_down@2x.png", 42, 66, pull_arrow)
    # Lottery badge.
    write_png("live_room_lotteryBadge@2x.png", 24, 24, lottery_badge)
    return 0


if __name__ == "__main__":
    sys.exit(main())
