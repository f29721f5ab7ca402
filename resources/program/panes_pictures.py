#!/usr/bin/env python3
"""Draws the 16 x 16 four-bit bitmaps of the information pane's tabs and of
the joint tree page (panes/*.bmp, named by panes.rc). The colour RGB(0, 128,
128) is the transparent background of every picture. Run it again after
changing a drawing; the BMP files are the sources the script names."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "panes")

# The standard sixteen colours; index 6 is the mask colour (0, 128, 128).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
MASK, BLACK, GREY, LIGHT, WHITE = 6, 0, 8, 7, 15
RED, GREEN, BLUE, YELLOW, DARKRED, NAVY = 9, 10, 12, 11, 1, 4


class Picture:
    def __init__(self):
        self.px = [[MASK] * 16 for _ in range(16)]

    def set(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 16:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.set(i, j, c)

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

    def disc(self, cx, cy, r, fill, edge):
        for y in range(16):
            for x in range(16):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.set(x, y, edge if d > (r - 1.2) ** 2 else fill)

    def save(self, name):
        rows = []
        for y in reversed(range(16)):  # bottom-up
            row = bytearray()
            for x in range(0, 16, 2):
                row.append(self.px[y][x] << 4 | self.px[y][x + 1])
            rows.append(bytes(row))
        pixels = b"".join(rows)
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        offset = 14 + 40 + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 0, len(pixels), 2835, 2835, 16, 0)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(header + info + table + pixels)


def bone(p, color):
    p.line(3, 12, 12, 3, color)
    p.line(4, 12, 12, 4, color)
    p.disc(3, 12, 2, color, BLACK)
    p.disc(12, 3, 2, color, BLACK)


def tab_joint():
    p = Picture()
    bone(p, WHITE)
    p.disc(8, 8, 2, RED, BLACK)
    p.save("tab_joint.bmp")


def tab_motion():
    p = Picture()
    p.rect(2, 3, 12, 10, BLACK)
    p.rect(3, 4, 10, 8, WHITE)
    for x in (4, 7, 10):
        p.rect(x, 5, 2, 6, NAVY)
    p.line(12, 2, 15, 2, RED)
    p.save("tab_motion.bmp")


def tab_mesh():
    p = Picture()
    pts = [(8, 2), (2, 13), (14, 13)]
    for a, b in ((0, 1), (1, 2), (2, 0)):
        p.line(*pts[a], *pts[b], BLACK)
    p.line(5, 8, 11, 8, GREY)
    p.line(5, 8, 8, 13, GREY)
    p.line(11, 8, 8, 13, GREY)
    p.save("tab_mesh.bmp")


def tree_root():
    p = Picture()
    p.disc(8, 8, 6, RED, BLACK)
    p.disc(8, 8, 2, WHITE, WHITE)
    p.save("joint_root.bmp")


def tree_bone():
    p = Picture()
    bone(p, YELLOW)
    p.save("joint_bone.bmp")


def tree_skin():
    p = Picture()
    p.disc(8, 8, 6, LIGHT, GREY)
    p.disc(8, 8, 3, BLUE, NAVY)
    p.save("joint_skin.bmp")


def tree_ball():
    p = Picture()
    p.disc(8, 8, 6, WHITE, BLACK)
    p.line(2, 8, 14, 8, GREY)
    p.line(8, 2, 8, 14, GREY)
    p.save("rot_ball.bmp")


def tree_axis(name, color):
    p = Picture()
    p.rect(2, 7, 12, 2, color)
    p.line(10, 4, 13, 7, color)
    p.line(10, 11, 13, 8, color)
    p.disc(4, 8, 3, WHITE, BLACK)
    p.save(name)


def tab_rotation():
    p = Picture()
    for x, y in ((4, 3), (3, 4), (2, 6), (2, 8), (3, 10), (4, 11), (6, 12), (8, 12),
                 (10, 11), (11, 10), (12, 8), (12, 6), (11, 4)):
        p.set(x, y, NAVY)
    p.line(11, 1, 11, 4, NAVY)
    p.line(11, 4, 14, 4, NAVY)
    p.save("tab_rotation.bmp")


def tab_type():
    p = Picture()
    bone(p, YELLOW)
    p.disc(12, 12, 3, BLUE, NAVY)
    p.save("tab_type.bmp")


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    tab_joint()
    tab_motion()
    tab_mesh()
    tree_root()
    tree_bone()
    tree_skin()
    tree_ball()
    tree_axis("rot_axisx.bmp", RED)
    tree_axis("rot_axisy.bmp", GREEN)
    tree_axis("rot_axisz.bmp", BLUE)
    tab_rotation()
    tab_type()
