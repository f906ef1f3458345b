#!/usr/bin/env python3
"""Draws the placeholder pictures of the live room's video area and rolling news into
resources/ with the helpers of make_placeholder_art.py (our own look; the names are the ones
the screens load). Run it again after changing a picture, then look at the files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, rounded_rect_distance, write_png  # noqa: E402


def segment_distance(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def only_audio(x, y):
    # The whole page (320 x 240 pt): dark blue-grey with a loudspeaker and two sound arcs.
    cx, cy = 290, 240
    body = coverage(max(abs(x - (cx - 40)) - 22, abs(y - cy) - 26))
    cone = coverage(max(abs(y - cy) - (26 + (x - (cx - 18)) * 1.1), (cx - 18) - x, x - (cx + 40)))
    r = math.hypot(x - cx, y - cy)
    angle = abs(math.atan2(y - cy, x - cx))
    arcs = max(coverage(abs(r - d) - 6) for d in (80, 120)) if angle < 0.8 and x > cx else 0
    ink = max(body, cone, arcs)
    base = (38, 44, 58)
    return tuple(b + (205 - b) * ink for b in base) + (255,)


def beginning(x, y):
    # 163 x 142 pt: a ring of dots around a play triangle: the video is on its way.
    cx, cy = 163, 142
    ring = 0
    for i in range(12):
        a = i * math.pi / 6
        d = math.hypot(x - (cx + 95 * math.cos(a)), y - (cy + 95 * math.sin(a))) - (6 + i)
        ring = max(ring, coverage(d) * (0.3 + 0.7 * i / 11))
    # Play triangle: right of the left edge, inside two slanted edges.
    tri = coverage(max(cx - 30 - x, abs(y - cy) * 1.6 - (cx + 45 - x)))
    if tri > 0:
        return (255, 196, 0, 255 * tri)
    return (230, 230, 230, 255 * ring)


def closed(x, y):
    # 163 x 142 pt: a microphone with a slash: nobody on this microphone.
    cx, cy = 163, 125
    head = coverage(rounded_rect_distance(x - (cx - 32), y - (cy - 80), 64, 120, 32))
    stand = coverage(abs(math.hypot(x - cx, y - cy) - 56) - 5) if y > cy else 0
    foot = coverage(max(abs(x - cx) - 5, abs(y - (cy + 80)) - 24))
    base = coverage(max(abs(x - cx) - 36, abs(y - (cy + 104)) - 5))
    slash = coverage(segment_distance(x, y, cx - 90, cy - 100, cx + 90, cy + 120) - 7)
    if slash > 0:
        return (220, 80, 70, 255 * slash)
    ink = max(head, stand, foot, base)
    return (200, 200, 200, 255 * ink)


def arrow(pointing_left, highlighted):
    # 28 x 52 pt: a chevron on a translucent rounded tab.
    def pixel(x, y):
        w, h = 56, 104
        tab = coverage(rounded_rect_distance(x, y, w, h, 14))
        tip, back = (16, 40) if pointing_left else (40, 16)
        d = min(segment_distance(x, y, back, 26, tip, 52), segment_distance(x, y, tip, 52, back, 78))
        chevron = coverage(d - 5)
        if chevron > 0:
            colour = (255, 196, 0) if highlighted else (255, 255, 255)
            return colour + (255 * chevron,)
        return (0, 0, 0, (150 if highlighted else 90) * tab)
    return pixel


def top_bar_back(x, y):
    # 44 x 44 pt: the top bar's way back, a white chevron pointing left.
    d = min(segment_distance(x, y, 52, 26, 32, 44), segment_distance(x, y, 32, 44, 52, 62))
    return (255, 255, 255, 255 * coverage(d - 3.5))


def top_bar_close(x, y):
    # 44 x 44 pt: the top bar's leave-the-room button, a white cross in a thin ring.
    cx, cy = 44, 44
    r = math.hypot(x - cx, y - cy)
    arm = min(abs((x - cx) - (y - cy)), abs((x - cx) + (y - cy))) / math.sqrt(2)
    cross = coverage(arm - 3) * coverage(r - 13)
    ring = coverage(abs(r - 27) - 2.5)
    return (255, 255, 255, 255 * max(cross, ring))


def main():
    write_png("live_onlyaudio@2x.png", 640, 480, only_audio)
    write_png("live_beginning@2x.png", 326, 284, beginning)
    write_png("live_closebg@2x.png", 326, 284, closed)
    write_png("live_leftnormal@2x.png", 56, 104, arrow(True, False))
    write_png("live_lefthighlighted@2x.png", 56, 104, arrow(True, True))
    write_png("live_rightnormal@2x.png", 56, 104, arrow(False, False))
    write_png("live_righthighlighted@2x.png", 56, 104, arrow(False, True))
    write_png("live_topBarBack@2x.png", 88, 88, top_bar_back)
    write_png("live_topBarClose@2x.png", 88, 88, top_bar_close)
    return 0


if __name__ == "__main__":
    sys.exit(main())
