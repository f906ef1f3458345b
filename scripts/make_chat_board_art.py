#!/usr/bin/env python3
"""Draws the chat board page's 80 faces (resources/ChatPannelHTML/faces/20000.svg to 20079.svg),
our own simple look: a round face whose colour, eyes and mouth change with the number; and the
web tab's retry button (live_chatretrybutton{normal,highlight}@2x.png, 56 x 57 pt). Run it again
after changing the look, then open a few in a browser."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_placeholder_art import coverage, write_png  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'resources', 'ChatPannelHTML', 'faces')

COLOURS = ['#ffcc4d', '#ffb347', '#ff8c69', '#f7a1c4', '#a0d8ef', '#b5e48c', '#ffd166', '#cdb4db',
           '#f4a261', '#90e0ef']

EYES = [
    '<circle cx="11" cy="13" r="2" fill="#5b3a1a"/><circle cx="21" cy="13" r="2" fill="#5b3a1a"/>',
    '<path d="M8 13q3-3 6 0M18 13q3-3 6 0" stroke="#5b3a1a" stroke-width="1.6" fill="none"/>',
    '<path d="M8 12q3 3 6 0M18 12q3 3 6 0" stroke="#5b3a1a" stroke-width="1.6" fill="none"/>',
    '<path d="M11 15l-3-3a1.8 1.8 0 0 1 3-2 1.8 1.8 0 0 1 3 2zM21 15l-3-3a1.8 1.8 0 0 1 3-2 '
    '1.8 1.8 0 0 1 3 2z" fill="#e0245e"/>',
    '<circle cx="11" cy="13" r="3" fill="#fff" stroke="#5b3a1a"/><circle cx="11" cy="13" r="1.4" '
    'fill="#5b3a1a"/><circle cx="21" cy="13" r="3" fill="#fff" stroke="#5b3a1a"/><circle cx="21" '
    'cy="13" r="1.4" fill="#5b3a1a"/>',
    '<path d="M8 13h6M18 13h6" stroke="#5b3a1a" stroke-width="1.8"/>',
    '<circle cx="11" cy="13" r="2" fill="#5b3a1a"/><path d="M18 13h6" stroke="#5b3a1a" stroke-width="1.8"/>',
    '<path d="M8 11l5 2-5 2M24 11l-5 2 5 2" stroke="#5b3a1a" stroke-width="1.5" fill="none"/>',
]

MOUTHS = [
    '<path d="M10 20q6 6 12 0" stroke="#5b3a1a" stroke-width="1.8" fill="none"/>',
    '<path d="M10 23q6-5 12 0" stroke="#5b3a1a" stroke-width="1.8" fill="none"/>',
    '<ellipse cx="16" cy="22" rx="3" ry="3.5" fill="#7a2e1a"/>',
    '<path d="M11 21h10" stroke="#5b3a1a" stroke-width="1.8"/>',
    '<path d="M9 19q7 9 14 0z" fill="#7a2e1a"/>',
    '<path d="M11 21q2-2 4 0t4 0t2 0" stroke="#5b3a1a" stroke-width="1.5" fill="none"/>',
    '<path d="M12 20q4 4 8 0" stroke="#5b3a1a" stroke-width="1.8" fill="none"/><path d="M17 22q2 3 '
    '4 0" fill="#e0245e"/>',
    '<circle cx="16" cy="21" r="2" fill="#7a2e1a"/>',
    '<path d="M10 20h12q-6 7-12 0z" fill="#fff" stroke="#5b3a1a"/>',
    '<path d="M11 22q5-3 10 1" stroke="#5b3a1a" stroke-width="1.8" fill="none"/>',
]


def face(i):
    colour = COLOURS[i % len(COLOURS)]
    eyes = EYES[(i // len(COLOURS)) % len(EYES)]
    mouth = MOUTHS[(i * 3 + i // 8) % len(MOUTHS)]
    blush = ''
    if i % 4 == 1:
        blush = '<circle cx="8" cy="18" r="2" fill="#ff7b9c" opacity=".5"/><circle cx="24" cy="18" r="2" ' \
                'fill="#ff7b9c" opacity=".5"/>'
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
            '<circle cx="16" cy="16" r="15" fill="%s" stroke="#d99a1e" stroke-width="1"/>%s%s%s</svg>\n'
            % (colour, blush, eyes, mouth))


def retry_button(highlighted):
    # A round grey button with a circular arrow: load the page again.
    def pixel(x, y):
        cx, cy = 56, 57
        r = math.hypot(x - cx, y - cy)
        disc = coverage(r - 50)
        angle = math.atan2(y - cy, x - cx)
        ring = coverage(abs(r - 26) - 5) if not (-1.9 < angle < -1.2) else 0
        # The arrow head at the ring's open end.
        hx, hy = cx + 26 * math.cos(-1.2), cy + 26 * math.sin(-1.2)
        head = coverage(max(abs(x - hx) - 9 + (y - hy) * 0.0, abs(y - hy) - 9, (x - hx) + (y - hy) - 4))
        ink = max(ring, head)
        base = (150, 155, 162) if not highlighted else (110, 115, 122)
        colour = tuple(b + (255 - b) * ink for b in base)
        return colour + (255 * disc,)
    return pixel


def main():
    write_png("live_chatretrybuttonnormal@2x.png", 112, 114, retry_button(False))
    write_png("live_chatretrybuttonhighlight@2x.png", 112, 114, retry_button(True))
    os.makedirs(OUT, exist_ok=True)
    for i in range(80):
        with open(os.path.join(OUT, '%d.svg' % (20000 + i)), 'w') as f:
            f.write(face(i))


if __name__ == '__main__':
    main()
