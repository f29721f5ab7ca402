#!/usr/bin/env python3
"""Draws the cursors and interface pictures that the program needs but has
no artwork for, as PNG sources for the resource scripts. Run it again after changing a
drawing; the PNG files are the sources the scripts name.

Cursors carry their hot spot in a PNG text chunk "HotSpot" ("x,y"); the
platform layer reads it when it loads a PNG cursor resource."""
import os

import picture_files

HERE = os.path.dirname(os.path.abspath(__file__))
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
BLUE = (10, 36, 106, 255)
RED = (192, 32, 32, 255)
GREEN = (32, 128, 48, 255)
GREY = (128, 128, 128, 255)


class Canvas(picture_files.Canvas):
    def __init__(self, w, h, fill=CLEAR):
        super().__init__(w, h, fill)

    def ring(self, cx, cy, r, c, start=0.0, end=360.0):
        import math
        steps = int(8 * r) + 8
        for k in range(steps + 1):
            a = math.radians(start + (end - start) * k / steps)
            self.set(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)), c)

    def outlined(self, cells, x, y, fill, outline):
        """Fills the cells of a mask (strings of '#') and outlines them."""
        pts = {(x + i, y + j) for j, row in enumerate(cells) for i, ch in enumerate(row) if ch == '#'}
        for (i, j) in pts:
            self.set(i, j, fill)
        for (i, j) in pts:
            for (u, v) in ((i + 1, j), (i - 1, j), (i, j + 1), (i, j - 1)):
                if (u, v) not in pts:
                    self.set(u, v, outline)

    def glyph(self, rows, x, y, c):
        for j, row in enumerate(rows):
            for i, ch in enumerate(row):
                if ch == '#':
                    self.set(x + i, y + j, c)

    def save(self, path, hotspot=None):
        picture_files.write_png(os.path.join(HERE, path), self.px, hotspot, level=9)


FONT = {
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
}

OPEN_HAND = [
    "....##.##.##....",
    "....##.##.##.##.",
    "....##.##.##.##.",
    "....##.##.##.##.",
    "....##.##.##.##.",
    ".##.##.##.##.##.",
    ".##.###########.",
    "..#############.",
    "..#############.",
    "...###########..",
    "...##########...",
    "....#########...",
    ".....#######....",
    ".....#######....",
]
GRASP_HAND = [
    "....##.##.##....",
    "...#########.##.",
    "...############.",
    "..#############.",
    "..#############.",
    "...###########..",
    "...##########...",
    "....#########...",
    ".....#######....",
    ".....#######....",
]


def hand_cursor(path, cells):
    c = Canvas(32, 32)
    c.outlined(cells, 8, 8, WHITE, BLACK)
    c.save(path, hotspot=(16, 16))


def move_cursor(path):
    c = Canvas(32, 32)
    arrow = lambda x0, y0, x1, y1: (c.line(x0, y0, x1, y1, BLACK))
    for d in range(-1, 2):
        arrow(16 + d, 3, 16 + d, 29)
        arrow(3, 16 + d, 29, 16 + d)
    for k in range(5):
        c.rect(16 - k, 3 + k, 2 * k + 1, 1, BLACK)
        c.rect(16 - k, 29 - k, 2 * k + 1, 1, BLACK)
        c.rect(3 + k, 16 - k, 1, 2 * k + 1, BLACK)
        c.rect(29 - k, 16 - k, 1, 2 * k + 1, BLACK)
    c.save(path, hotspot=(16, 16))


def rotate_cursor(path):
    c = Canvas(32, 32)
    for r in (9, 10, 11):
        c.ring(16, 16, r, BLACK, 30, 330)
    for k in range(5):
        c.rect(24 + k - 2, 8 - k, 1, 2 * k + 1, BLACK)
    c.save(path, hotspot=(16, 16))


def picture16(path, draw):
    c = Canvas(16, 16)
    c.rect(0, 0, 16, 16, (212, 208, 200, 255))
    draw(c)
    c.save(path)


def main():
    hand_cursor('cursors/hand_open.png', OPEN_HAND)
    hand_cursor('cursors/hand_grasp.png', GRASP_HAND)
    move_cursor('cursors/view_drag.png')
    rotate_cursor('cursors/controller_drag.png')

    # The camera controller's panes and presets.
    def distance(c):
        c.line(8, 2, 8, 13, BLUE)
        for k in range(4):
            c.rect(8 - k, 2 + k, 2 * k + 1, 1, BLUE)
            c.rect(8 - k, 13 - k, 2 * k + 1, 1, BLUE)

    def rotation(c):
        c.ring(8, 8, 5, BLUE, 20, 340)
        c.ring(8, 8, 6, BLUE, 20, 340)
        c.rect(12, 2, 3, 3, BLUE)

    def pan(c):
        c.line(8, 1, 8, 14, BLUE)
        c.line(1, 8, 14, 8, BLUE)
        for k in range(3):
            c.rect(8 - k, 1 + k, 2 * k + 1, 1, BLUE)
            c.rect(8 - k, 14 - k, 2 * k + 1, 1, BLUE)
            c.rect(1 + k, 8 - k, 1, 2 * k + 1, BLUE)
            c.rect(14 - k, 8 - k, 1, 2 * k + 1, BLUE)

    def reset(c):
        c.ring(8, 8, 6, RED)
        c.glyph(FONT['R'], 6, 5, RED)

    def perspective(c):
        c.frame(2, 5, 8, 8, BLUE)
        c.frame(6, 2, 8, 8, BLUE)
        for (x, y) in ((2, 5), (9, 5), (2, 12), (9, 12)):
            c.line(x, y, x + 4, y - 3, BLUE)

    def letter(ch):
        return lambda c: c.glyph(FONT[ch], 6, 4, BLUE)

    picture16('pictures/controller_distance.png', distance)
    picture16('pictures/controller_rotation.png', rotation)
    picture16('pictures/controller_pan.png', pan)
    picture16('pictures/controller_reset.png', reset)
    picture16('pictures/controller_3d.png', perspective)
    picture16('pictures/controller_top.png', letter('T'))
    picture16('pictures/controller_front.png', letter('F'))
    picture16('pictures/controller_left.png', letter('L'))

    # The assignment mark: a check in a circle, transparent around it.
    m = Canvas(32, 32)
    for r in range(0, 14):
        m.ring(16, 16, r, WHITE)
    for r in (13, 14):
        m.ring(16, 16, r, GREEN)
    for d in range(3):
        m.line(9, 16 + d, 14, 21 + d, GREEN)
        m.line(14, 21 + d, 23, 10 + d, GREEN)
    m.save('pictures/assign_mark.png')


if __name__ == '__main__':
    main()
