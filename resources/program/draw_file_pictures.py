#!/usr/bin/env python3
"""Draws the pictures of the file commands: the arrow of the motion
assignment dialog (PNG with alpha, packed into a "PXB" resource by the
resource compiler). Run it again after changing the drawing."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
CLEAR = (0, 0, 0, 0)
NAVY = (10, 36, 106, 255)
WHITE = (255, 255, 255, 255)


def save_png(path, px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def arrow(size=32):
    """A right-pointing arrow: a shaft and a head, outlined in white."""
    px = [[CLEAR] * size for _ in range(size)]
    mid = size // 2
    inside = set()
    for y in range(size):
        for x in range(size):
            shaft = 3 <= x < 18 and abs(y - mid) <= 3
            head = 17 <= x <= 28 and abs(y - mid) <= (28 - x)
            if shaft or head:
                inside.add((x, y))
    for (x, y) in inside:
        px[y][x] = NAVY
    for y in range(size):
        for x in range(size):
            if (x, y) in inside:
                continue
            if any((x + dx, y + dy) in inside for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                px[y][x] = WHITE
    return px


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    save_png(os.path.join(HERE, "assign_arrow.png"), arrow())
