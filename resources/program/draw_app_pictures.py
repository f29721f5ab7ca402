#!/usr/bin/env python3
"""Draws the shell's pictures: the toolbar strips (16 x 15 buttons, 24-bit
BMP, grey 192 is transparent) and the program icon (PNG). Run it again after
changing a drawing; the files it writes are the sources app.rc names."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pictures")
BACK = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
BLUE = (0, 0, 160)
NAVY = (10, 36, 106)
RED = (192, 32, 32)
GREEN = (32, 128, 48)
YELLOW = (240, 200, 40)
GREY = (128, 128, 128)
TEAL = (0, 128, 128)


class Strip:
    def __init__(self, count, w=16, h=15):
        self.w, self.h, self.count = w * count, h, count
        self.bw = w
        self.px = [[BACK] * self.w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, c)

    def frame(self, x, y, w, h, c):
        self.rect(x, y, w, 1, c)
        self.rect(x, y + h - 1, w, 1, c)
        self.rect(x, y, 1, h, c)
        self.rect(x + w - 1, y, 1, h, c)

    def line(self, x0, y0, x1, y1, c):
        dx, sx = abs(x1 - x0), 1 if x0 < x1 else -1
        dy, sy = -abs(y1 - y0), 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def save_bmp(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            data += line + bytes(row - len(line))
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def page(s, x):
    s.rect(x + 3, 1, 9, 13, WHITE)
    s.frame(x + 3, 1, 9, 13, BLACK)


def undo(s, x):
    s.line(x + 3, 7, x + 7, 3, NAVY)
    s.line(x + 3, 7, x + 7, 11, NAVY)
    s.rect(x + 3, 7, 9, 1, NAVY)
    s.rect(x + 11, 7, 2, 5, NAVY)


def new(s, x):
    page(s, x)
    s.rect(x + 9, 1, 3, 3, BACK)
    s.line(x + 9, 1, x + 11, 3, BLACK)


def open_(s, x):
    s.rect(x + 1, 5, 11, 8, YELLOW)
    s.frame(x + 1, 5, 11, 8, BLACK)
    s.rect(x + 1, 3, 5, 2, YELLOW)
    s.line(x + 10, 2, x + 14, 2, BLUE)
    s.line(x + 14, 2, x + 14, 5, BLUE)


def save(s, x):
    s.rect(x + 2, 1, 12, 13, NAVY)
    s.rect(x + 4, 1, 8, 5, WHITE)
    s.rect(x + 5, 9, 6, 5, GREY)


def about(s, x):
    s.rect(x + 5, 1, 5, 12, BLUE)
    s.rect(x + 7, 3, 1, 1, WHITE)
    s.rect(x + 7, 5, 1, 6, WHITE)


def help_(s, x):
    s.line(x + 1, 1, x + 1, 11, BLACK)
    s.line(x + 1, 1, x + 8, 8, BLACK)
    s.line(x + 1, 11, x + 4, 8, BLACK)
    s.rect(x + 10, 3, 4, 1, BLUE)
    s.rect(x + 13, 4, 1, 3, BLUE)
    s.rect(x + 11, 7, 2, 1, BLUE)
    s.rect(x + 11, 9, 2, 2, BLUE)


def list_pane(s, x):
    s.frame(x + 1, 1, 14, 13, BLACK)
    s.rect(x + 2, 2, 5, 11, WHITE)
    for y in (4, 7, 10):
        s.rect(x + 3, y, 3, 1, NAVY)


def edit_pane(s, x):
    s.frame(x + 1, 1, 14, 13, BLACK)
    s.rect(x + 9, 2, 5, 11, WHITE)
    for y in (4, 7, 10):
        s.rect(x + 10, y, 3, 1, GREEN)


def keyframe_pane(s, x):
    s.frame(x + 1, 1, 14, 13, BLACK)
    s.rect(x + 2, 8, 12, 5, WHITE)
    for i in (4, 8, 12):
        s.rect(x + i - 1, 9, 2, 3, RED)


def preview(s, x):
    s.frame(x + 1, 2, 14, 11, BLACK)
    s.line(x + 6, 4, x + 6, 10, GREEN)
    s.line(x + 6, 4, x + 11, 7, GREEN)
    s.line(x + 6, 10, x + 11, 7, GREEN)


def preview_option(s, x):
    preview(s, x)
    s.rect(x + 10, 9, 5, 5, TEAL)
    s.rect(x + 12, 10, 1, 3, WHITE)


def log(s, x):
    page(s, x)
    for y in (4, 6, 8, 10):
        s.rect(x + 5, y, 5, 1, GREY)
    s.rect(x + 5, 10, 5, 1, RED)


def strip(drawings, path):
    s = Strip(len(drawings))
    for i, draw in enumerate(drawings):
        draw(s, i * 16)
    s.save_bmp(os.path.join(HERE, path))


def icon(path, size=32):
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            px[y][x] = c + (255,)

    for y in range(2, 30):
        for x in range(2, 30):
            put(x, y, NAVY)
    # A stick figure with its joints.
    joints = [(16, 7), (16, 15), (10, 21), (22, 21), (11, 28), (21, 28), (9, 11), (23, 11)]
    bones = [(0, 1), (1, 2), (1, 3), (2, 4), (3, 5), (0, 6), (0, 7)]
    for a, b in bones:
        (x0, y0), (x1, y1) = joints[a], joints[b]
        n = max(abs(x1 - x0), abs(y1 - y0))
        for t in range(n + 1):
            put(x0 + (x1 - x0) * t // n, y0 + (y1 - y0) * t // n, WHITE)
    for x, y in joints:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                put(x + dx, y + dy, YELLOW)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in px)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(png)
    # The same picture as a bitmap on the dialog grey, for the about box.
    bmp = Strip(1, size, size)
    for y in range(size):
        for x in range(size):
            r, g, b, a = px[y][x]
            if a:
                bmp.set(x, y, (r, g, b))
    bmp.save_bmp(os.path.join(HERE, path.replace(".png", ".bmp")))


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    strip([undo, new, open_, save, about, help_], "toolbar_system.bmp")
    strip([list_pane, edit_pane, keyframe_pane, preview, preview_option], "toolbar_window.bmp")
    strip([log], "toolbar_debug.bmp")
    icon("vesk.png")
