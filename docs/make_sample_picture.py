#!/usr/bin/env python3
"""Draws the sample picture of the README's screenshot and writes it as a PNG.

A 480 x 300 landscape: a sky that lightens towards the horizon, a sun, two
green hills and a lake; wider than high, so that its square shows the
stretch. A narrower WIDTH leaves off the scene's right-hand part: 400
gives a photo's 4:3, with the sun still whole.

Usage: make_sample_picture.py PNG_FILE [WIDTH]
"""

import math
import struct
import sys
import zlib

WIDTH = 480
HEIGHT = 300


def sky(y):
    t = y / HEIGHT
    return (round(70 + 130 * t), round(130 + 100 * t), round(220 + 30 * t))


def colour_at(x, y):
    if (x - 360) ** 2 + (y - 70) ** 2 <= 32 ** 2:
        return (250, 200, 60)
    far_hill = 190 - 45 * math.sin(x / 80.0)
    near_hill = 240 - 30 * math.cos(x / 55.0 + 1.0)
    if y >= 262:
        ripple = 12 * math.sin(x / 9.0 + y / 3.0)
        return (round(40 + ripple), round(110 + ripple), round(170 + ripple))
    if y >= near_hill:
        return (52, 140, 60)
    if y >= far_hill:
        return (96, 170, 90)
    return sky(y)


def png_file(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(arguments):
    width = arguments[2] if len(arguments) == 3 else str(WIDTH)
    if len(arguments) not in (2, 3) or not width.isdigit() or not 0 < int(width) <= WIDTH:
        sys.stderr.write(__doc__)
        return 2
    rows = [[colour_at(x, y) for x in range(int(width))] for y in range(HEIGHT)]
    with open(arguments[1], "wb") as out:
        out.write(png_file(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
