#!/usr/bin/python3
"""Draws the dialogs' pictures: the lock of the lock buttons (classic and
themed, 16 x 16 icons) and the pointing-hand cursor of the version label.

    drawDialogPictures.py FOLDER

writes FOLDER/lock.ico, FOLDER/lockthemed.ico and FOLDER/hand.png (icotool
turns the PNG into hand.cur with its hot spot at the finger tip).
"""
import os
import sys

from PIL import Image, ImageDraw


def lock(body, shackle, shine):
    image = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.arc((4, 1, 11, 10), 180, 360, fill=shackle, width=2)
    d.line((4, 5, 4, 7), fill=shackle, width=2)
    d.line((11, 5, 11, 7), fill=shackle, width=2)
    d.rectangle((2, 7, 13, 14), fill=body, outline=(60, 40, 0, 255))
    d.line((3, 8, 12, 8), fill=shine)
    d.rectangle((7, 10, 8, 12), fill=(60, 40, 0, 255))
    return image


def hand():
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    # The index finger, then the fist with three folded fingers and the thumb.
    d.rectangle((5, 0, 8, 12), fill=white, outline=black)
    d.rectangle((8, 7, 11, 13), fill=white, outline=black)
    d.rectangle((11, 8, 14, 13), fill=white, outline=black)
    d.rectangle((14, 9, 17, 14), fill=white, outline=black)
    d.polygon([(5, 12), (1, 9), (0, 11), (4, 17), (6, 22), (16, 22), (18, 16), (17, 13)],
              fill=white, outline=black)
    d.rectangle((6, 11, 16, 20), fill=white)
    return image


def main():
    folder = sys.argv[1]
    lock((214, 170, 40, 255), (120, 120, 120, 255), (250, 220, 120, 255)).save(
        os.path.join(folder, "lock.ico"), sizes=[(16, 16)])
    lock((232, 190, 60, 255), (90, 110, 140, 255), (255, 240, 170, 255)).save(
        os.path.join(folder, "lockthemed.ico"), sizes=[(16, 16)])
    hand().save(os.path.join(folder, "hand.png"))


if __name__ == "__main__":
    main()
