#!/usr/bin/env python3
"""Lays four screenshots of the window two by two, each with its caption
above it, and writes them as a PNG: the README's picture of the window's
fits, which scripts/fit-screenshots makes.

The first three are screenshots of the window; the fourth is one of the
whole screen with the preview's menu open over the window, of which the
window's part is kept: the same size as the others, from X, Y.

Needs Pillow (Debian's python3-pil) and a CJK font for the captions
(fonts-wqy-microhei).

Usage: make_window_fits_picture.py PNG_FILE STRETCH CROP PAD SCREEN X Y
"""

import sys

from PIL import Image, ImageDraw, ImageFont

CAPTIONS = (
    "拉伸 (stretch)",
    "裁剪 (crop), the square dragged to one side",
    "留白 (pad) on 模糊 (the picture blurred)",
    "The preview's menu (right-click)",
)
FONT = "wqy-microhei.ttc"
FONT_SIZE = 18
GAP = 12
CAPTION_HEIGHT = 30
GROUND = (236, 236, 236)
INK = (40, 40, 40)


def panels(window_files, screen_file, x, y):
    shots = [Image.open(path).convert("RGB") for path in window_files]
    width, height = shots[0].size
    screen = Image.open(screen_file).convert("RGB")
    shots.append(screen.crop((x, y, x + width, y + height)))
    return shots


def two_by_two(shots):
    width, height = shots[0].size
    cell_width = width + GAP
    cell_height = CAPTION_HEIGHT + height + GAP
    picture = Image.new("RGB", (GAP + 2 * cell_width, GAP + 2 * cell_height), GROUND)
    draw = ImageDraw.Draw(picture)
    font = ImageFont.truetype(FONT, FONT_SIZE)
    for n, (shot, caption) in enumerate(zip(shots, CAPTIONS)):
        left = GAP + (n % 2) * cell_width
        top = GAP + (n // 2) * cell_height
        draw.text((left, top), caption, fill=INK, font=font)
        picture.paste(shot, (left, top + CAPTION_HEIGHT))
    return picture


def main(arguments):
    if len(arguments) != 8 or not (arguments[6].isdigit() and arguments[7].isdigit()):
        sys.stderr.write(__doc__)
        return 2
    out, stretch, crop, pad, screen = arguments[1:6]
    shots = panels((stretch, crop, pad), screen, int(arguments[6]), int(arguments[7]))
    two_by_two(shots).save(out, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
