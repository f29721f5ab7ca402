#!/usr/bin/env python3
"""Draws the shell's pictures: the toolbar strips (16 x 15 buttons, 24-bit
BMP, grey 192 is transparent) and the program icon (PNG). Run it again after
changing a drawing; the files it writes are the sources app.rc names."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import picture_files  # noqa: E402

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


class Strip(picture_files.Canvas):
    def __init__(self, count, w=16, h=15):
        super().__init__(w * count, h, BACK)
        self.count, self.bw = count, w

    def save_bmp(self, path):
        picture_files.write_bmp24(path, self.px)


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
    picture_files.write_png(os.path.join(HERE, path), px)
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
