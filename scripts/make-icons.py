#!/usr/bin/python3
"""Draws the tray icons of zolk.exe (resources 108-113) as .ico files.

    make-icons.py OUTPUT_FOLDER

Each icon holds a 16x16 and a 32x32 image with alpha: a round badge in the
state's colour with a white sign on it. Drawn at eight times the size and
scaled down, so the edges are smooth. The committed files in
shell/resources/icons are this script's output; run it again after a change.
"""

import os
import sys

from PIL import Image, ImageDraw

SCALE = 8

# name, badge colour, sign
ICONS = [
    ("idle", (46, 139, 87), "check"),        # 108
    ("error", (200, 40, 40), "bang"),         # 109
    ("busy", (30, 110, 210), "arrow"),        # 110: the frame that alternates with 108
    ("newversion", (235, 150, 20), "star"),   # 111
    ("waiting", (120, 120, 130), "clock"),    # 112
    ("stale", (140, 60, 170), "hourglass"),   # 113: idle, but the bases are too old
]


def sign(draw, kind, n):
    """Draws the white sign on a canvas of n x n pixels."""
    white = (255, 255, 255, 255)
    w = max(2, n // 9)
    if kind == "check":
        draw.line([(n * 0.28, n * 0.52), (n * 0.44, n * 0.68), (n * 0.74, n * 0.34)],
                  fill=white, width=w, joint="curve")
    elif kind == "bang":
        draw.rectangle([n * 0.44, n * 0.22, n * 0.56, n * 0.60], fill=white)
        draw.rectangle([n * 0.44, n * 0.68, n * 0.56, n * 0.80], fill=white)
    elif kind == "arrow":
        draw.rectangle([n * 0.44, n * 0.20, n * 0.56, n * 0.56], fill=white)
        draw.polygon([(n * 0.26, n * 0.50), (n * 0.74, n * 0.50), (n * 0.50, n * 0.80)], fill=white)
    elif kind == "star":
        import math
        points = []
        for i in range(10):
            r = n * (0.32 if i % 2 == 0 else 0.14)
            a = -math.pi / 2 + i * math.pi / 5
            points.append((n / 2 + r * math.cos(a), n * 0.52 + r * math.sin(a)))
        draw.polygon(points, fill=white)
    elif kind == "hourglass":
        draw.polygon([(n * 0.30, n * 0.24), (n * 0.70, n * 0.24), (n * 0.50, n * 0.50)], fill=white)
        draw.polygon([(n * 0.50, n * 0.50), (n * 0.70, n * 0.76), (n * 0.30, n * 0.76)], fill=white)
    elif kind == "clock":
        draw.ellipse([n * 0.22, n * 0.22, n * 0.78, n * 0.78], outline=white, width=w)
        draw.line([(n * 0.5, n * 0.30), (n * 0.5, n * 0.52), (n * 0.66, n * 0.60)],
                  fill=white, width=w, joint="curve")


def image(colour, kind, size):
    n = size * SCALE
    canvas = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(canvas)
    dark = tuple(max(0, c - 60) for c in colour) + (255,)
    draw.ellipse([n * 0.03, n * 0.03, n * 0.97, n * 0.97], fill=dark)
    draw.ellipse([n * 0.09, n * 0.09, n * 0.91, n * 0.91], fill=colour + (255,))
    sign(draw, kind, n)
    return canvas.resize((size, size), Image.LANCZOS)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, colour, kind in ICONS:
        big = image(colour, kind, 32)
        small = image(colour, kind, 16)
        big.save(os.path.join(out, name + ".ico"), format="ICO", sizes=[(16, 16), (32, 32)],
                 append_images=[small])


if __name__ == "__main__":
    main()
