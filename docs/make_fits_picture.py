#!/usr/bin/env python3
"""Lays squares side by side on a light ground and writes them as a PNG.

The squares are 24-bit bitmap files of one size, as squarepic-cli writes
them; the README's picture of the fits is made this way.

Usage: make_fits_picture.py PNG_FILE BMP_FILE...
"""

import struct
import sys
import zlib

GAP = 12
GROUND = (236, 236, 236)


def read_bitmap(path):
    """The rows of a 24-bit bitmap file, top row first, as (r, g, b) lists."""
    with open(path, "rb") as bitmap:
        data = bitmap.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24:
        raise ValueError(path + " is not a 24-bit bitmap")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        stored = y if height < 0 else abs(height) - 1 - y
        start = offset + stored * stride
        row = data[start:start + width * 3]
        rows.append([(row[i + 2], row[i + 1], row[i]) for i in range(0, width * 3, 3)])
    return rows


def png_file(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + bytes(value for pixel in row for value in pixel) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def side_by_side(squares):
    edge = len(squares[0])
    width = GAP + len(squares) * (edge + GAP)
    rows = [[GROUND] * width for _ in range(edge + 2 * GAP)]
    for n, square in enumerate(squares):
        left = GAP + n * (edge + GAP)
        for y, row in enumerate(square):
            rows[GAP + y][left:left + edge] = row
    return rows


def main(arguments):
    if len(arguments) < 3:
        sys.stderr.write(__doc__)
        return 2
    with open(arguments[1], "wb") as out:
        out.write(png_file(side_by_side([read_bitmap(path) for path in arguments[2:]])))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
