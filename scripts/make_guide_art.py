#!/usr/bin/env python3
"""Draws the welcome guide's pictures into resources/ (our own look; the names are the ones the
guide loads): the page for tall and short screens, and its start button, normal and pressed. The
shapes are plain Python (make_placeholder_art.py's writer); the words are set by ffmpeg's drawtext
in the system's CJK font, which also makes the pages JPEG. Run it again after changing a picture,
then look at the files."""
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import ROOT, coverage, write_png  # noqa: E402
from make_shell_art import box, circle, polygon, union  # noqa: E402

FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
TOP = (247, 86, 128)
BOTTOM = (122, 79, 216)
WHITE = (255, 255, 255)


def blend(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def page(width, height):
    """A pink-to-violet page with the app's mark (a play sign in a rounded square) and two hearts."""
    cx = width / 2
    mark = box(cx - 110, 250, cx + 110, 470, 48)
    play = polygon([(cx - 34, 310), (cx - 34, 410), (cx + 56, 360)])
    hearts = union(*(union(circle(hx - r / 2, hy, r / 2), circle(hx + r / 2, hy, r / 2),
                           polygon([(hx - r + 1, hy + 4), (hx + r - 1, hy + 4), (hx, hy + r * 1.3)]))
                     for hx, hy, r in ((cx + 150, 215, 26), (cx - 190, 180, 18))))

    def pixel(x, y):
        c = blend(TOP, BOTTOM, y / height)
        c = blend(c, (255, 255, 255), 0.10 * coverage(circle(cx, 360, 250)(x, y) / 40))
        c = blend(c, WHITE, coverage(mark(x, y)))
        c = blend(c, TOP, coverage(play(x, y)))
        c = blend(c, WHITE, 0.85 * coverage(hearts(x, y)))
        return c + (255,)
    return pixel


def button(filled):
    """A 119 x 38 pt pill: a white outline (normal) or white filled (pressed)."""
    pill = box(2, 2, 236, 74, 36)
    inner = box(6, 6, 232, 70, 32)

    def pixel(x, y):
        if filled:
            return WHITE + (255 * coverage(pill(x, y)),)
        ring = min(coverage(pill(x, y)), 1 - coverage(inner(x, y)))
        return WHITE + (255 * max(ring, 0.18 * coverage(inner(x, y))),)
    return pixel


def text(path, out, lines):
    """Sets `lines` (text, size, colour, y) centred on the picture at `path` into `out`."""
    filters = ",".join(
        f"drawtext=fontfile={FONT}:text='{t}':fontsize={s}:fontcolor={c}:x=(w-text_w)/2:y={y}"
        for t, s, c, y in lines)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", path, "-vf", filters, "-q:v", "2", out],
                   check=True)


def main():
    for suffix, height in (("-568h", 1096), ("", 920)):
        png = os.path.join(ROOT, f"guiding_img_1{suffix}@2x.png")
        write_png(png, 640, height, page(640, height))
        text(png, os.path.join(ROOT, f"guiding_img_1{suffix}@2x.jpg"),
             [("KuvKuv视频", 60, "white", 530), ("和主播面对面，一起唱一起聊", 32, "white@0.9", 620)])
        os.remove(png)
    for name, filled, colour in (("guiding_skipBtnNormal", False, "white"),
                                 ("guiding_skipBtnHighLight", True, "0xF75680")):
        png = os.path.join(ROOT, f"{name}@2x.png")
        write_png(png, 238, 76, button(filled))
        shaped = png + ".tmp.png"
        text(png, shaped, [("开始体验", 32, colour, "(h-text_h)/2")])
        os.replace(shaped, png)


if __name__ == "__main__":
    main()
