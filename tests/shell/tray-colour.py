#!/usr/bin/python3
"""Names the tray icon shown in a screenshot of the notification area (PNG on
stdin) by the colour of its badge: idle, error, busy, newversion, waiting, stale, or
none when no icon's colour is there. The colours are those the icons are
drawn in (scripts/make-icons.py)."""

import sys

from PIL import Image

COLOURS = {
    "idle": (46, 139, 87),
    "error": (200, 40, 40),
    "busy": (30, 110, 210),
    "newversion": (235, 150, 20),
    "waiting": (120, 120, 130),
    "stale": (140, 60, 170),
}

image = Image.open(sys.stdin.buffer).convert("RGB")
counts = dict.fromkeys(COLOURS, 0)
for pixel in image.getdata():
    for name, colour in COLOURS.items():
        if sum(abs(a - b) for a, b in zip(pixel, colour)) < 30:
            counts[name] += 1
best = max(counts, key=counts.get)
print(best if counts[best] >= 12 else "none")
