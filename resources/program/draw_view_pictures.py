#!/usr/bin/env python3
"""Draws the edit view's picture: the 32 x 32 render option button (bitmap
215), a small monitor with a gear, as a 24-bit BMP."""
import math
import struct

W = H = 32
BACK = (192, 192, 192)
FRAME = (40, 40, 48)
SCREEN = (30, 97, 55)
GEAR = (235, 235, 235)


def draw():
    px = [[BACK for _ in range(W)] for _ in range(H)]

    def put(x, y, c):
        if 0 <= x < W and 0 <= y < H:
            px[y][x] = c

    # The monitor: a frame with a green screen and a foot.
    for y in range(4, 24):
        for x in range(3, 29):
            put(x, y, FRAME if x in (3, 28) or y in (4, 23) else SCREEN)
    for y in range(24, 27):
        for x in range(13, 19):
            put(x, y, FRAME)
    for x in range(9, 23):
        put(x, 27, FRAME)
    # A gear on the screen: a ring with eight teeth.
    cx, cy = 15.5, 13.5
    for y in range(5, 23):
        for x in range(4, 28):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            angle = math.atan2(dy, dx)
            tooth = (math.cos(angle * 8) > 0.3) and r < 7.5
            if (3.0 <= r <= 5.5) or (5.5 < r and tooth):
                put(x, y, GEAR)
    return px


def save(path, px):
    row = W * 3
    pad = (4 - row % 4) % 4
    data = b''
    for y in range(H - 1, -1, -1):
        for (r, g, b) in px[y]:
            data += bytes((b, g, r))
        data += b'\0' * pad
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


if __name__ == '__main__':
    save('pictures/view_option.bmp', draw())
