#!/usr/bin/env python3
"""Draws the pictures of the notices, search and browsing-history screens into resources/ (our own
look; the names are the ones those screens load): the category marks of the notice rows, the empty
list's picture, the time line's dot and the row arrow, the search field's backgrounds and its clear
button, and the clear-all button's backgrounds, the live marker's frames. Run it again after changing a picture, then look
at the files."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, write_png  # noqa: E402
from make_shell_art import box, circle, icon, minus, polygon, ring, segment, union  # noqa: E402

PINK = (229, 118, 167)
BLUE = (84, 151, 228)
GREY = (170, 172, 178)

# 32 x 32 px (16 pt): a microphone for microphone notices, a speaker for system notices.
MIC = union(box(11, 3, 21, 19, 5), minus(ring(16, 13, 10, 2.5), box(0, 0, 32, 13)), box(14.75, 23, 17.25, 28),
            box(10, 27, 22, 29.5, 1))
SPEAKER = union(box(4, 11, 11, 21, 1.5), polygon([(9, 11), (18, 4), (18, 28), (9, 21)]),
                minus(ring(18, 16, 7, 2.5), box(0, 0, 20, 32)), minus(ring(18, 16, 12, 2.5), box(0, 0, 21, 32)))
# 232 x 242 px (116 x 121 pt): an open, empty box.
EMPTY_BOX = union(minus(box(46, 110, 186, 200, 10), box(54, 118, 178, 192, 4)),
                  polygon([(46, 110), (116, 80), (186, 110), (176, 114), (116, 90), (56, 114)]),
                  box(96, 140, 136, 148, 4))
CHEVRON = union(segment(4, 4, 13, 15, 3), segment(13, 15, 4, 26, 3))


def main():
    write_png("message_noticeMacMark@2x.png", 32, 32, icon(MIC, PINK))
    write_png("message_noticeSystem@2x.png", 32, 32, icon(SPEAKER, BLUE))
    write_png("common_loadDataFailImg@2x.png", 232, 242, icon(EMPTY_BOX, (200, 202, 206)))
    write_png("message_timeDot@2x.png", 26, 26, icon(union(circle(13, 13, 11)), PINK))
    write_png("message_arrow@2x.png", 18, 30, icon(CHEVRON, GREY))
    # The search field: white with a grey border, pink while typing.
    for name, edge in (("normal", (205, 205, 210)), ("hightlight", PINK)):
        field = box(1, 1, 479, 63, 31)
        write_png(f"index_searchbar_{name}@2x.png", 480, 64,
                  lambda x, y, edge=edge, field=field: edge + (255,) if -3 < field(x, y) <= 0 else
                  ((255, 255, 255, 255 * coverage(field(x, y)))))
    clear = minus(circle(14, 14, 12), union(segment(9, 9, 19, 19, 2.5), segment(19, 9, 9, 19, 2.5)))
    write_png("index_textfieldclearbtn_normal@2x.png", 28, 28, icon(clear, GREY))
    write_png("index_textfieldclearbtn_highlight@2x.png", 28, 28, icon(clear, PINK))
    write_png("button_box_image_normal@2x.png", 120, 60, icon(box(2, 2, 118, 58, 10), PINK))
    write_png("Index_cleanUpBtn_disabled@2x.png", 120, 60, icon(box(2, 2, 118, 58, 10), (90, 92, 98)))
    # The live marker: a dot and three bars that rise in turn; lit while pressed.
    for frame in (1, 2, 3):
        bars = [box(34 + 12 * i, 40 - (10 + 8 * ((i + frame) % 3)), 42 + 12 * i, 40, 2) for i in range(3)]
        shape = union(circle(16, 24, 8), *bars)
        write_png(f"Index_liveGif{frame}@2x.png", 120, 48, icon(shape, PINK))
        write_png(f"Index_liveGif{frame}_highlight@2x.png", 120, 48, icon(shape, (255, 190, 80)))


if __name__ == "__main__":
    main()
