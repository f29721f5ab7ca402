"""The drawing and file writing the picture scripts share: a pixel grid with
the few shapes every script draws, and writers for the PNG and BMP files the
resource scripts name. The writers put out the same bytes for the same
pixels, so running a script again changes no file it did not redraw."""
import struct
import zlib


class Canvas:
    """A w x h grid of pixel values (RGBA or RGB tuples, or palette indices);
    drawing outside it is clipped."""

    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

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


def write_png(path, px, hotspot=None, level=-1):
    """Writes rows of RGBA tuples as an 8-bit RGBA PNG. A cursor's hot spot
    goes in a text chunk "HotSpot" ("x,y"), where the platform layer reads it."""
    h, w = len(px), len(px[0])
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in px)

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
    if hotspot:
        png += chunk(b'tEXt', b'HotSpot\0' + ('%d,%d' % hotspot).encode())
    png += chunk(b'IDAT', zlib.compress(raw, level)) + chunk(b'IEND', b'')
    with open(path, 'wb') as f:
        f.write(png)


def _write_bmp(path, w, h, bits, table, pixels, colours_used):
    offset = 14 + 40 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(pixels), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, bits, 0, len(pixels), 2835, 2835, colours_used, 0)
    with open(path, 'wb') as f:
        f.write(header + info + table + pixels)


def write_bmp24(path, px):
    """Writes rows of RGB tuples as a bottom-up 24-bit BMP."""
    h, w = len(px), len(px[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in px[y]:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    _write_bmp(path, w, h, 24, b'', bytes(data), 0)


def write_bmp4(path, px, palette):
    """Writes rows of palette indices (an even width) as a bottom-up
    four-bit BMP with the given sixteen RGB colours."""
    h, w = len(px), len(px[0])
    stride = (w // 2 + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray(px[y][x] << 4 | px[y][x + 1] for x in range(0, w, 2))
        data += line + bytes(stride - len(line))
    table = b''.join(struct.pack('<BBBB', b, g, r, 0) for r, g, b in palette)
    _write_bmp(path, w, h, 4, table, bytes(data), len(palette))
