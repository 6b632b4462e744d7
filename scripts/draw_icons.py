#!/usr/bin/env python3
"""Draws the program's icons (icons/*.png) with the standard library only.

The emblem: a deep blue rounded square holding a white "Z" over a three-part bar in the colours
of the bias scale (left, centre, right). Each pixel is sampled on a 4x4 grid for smooth edges.
Run it again after changing the drawing; the PNG files are committed.
"""
import math
import os
import struct
import zlib

SIZES = {"32x32.png": 32, "128x128.png": 128, "128x128@2x.png": 256}

BG_TOP = (22, 44, 84)
BG_BOTTOM = (12, 24, 52)
WHITE = (247, 249, 252)
LEFT = (52, 120, 232)
CENTRE = (200, 206, 216)
RIGHT = (222, 64, 64)


def rounded_square(x, y, r):
    """Inside test for the unit square [0,1]^2 with corner radius r."""
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def in_polygon(x, y, pts):
    inside = False
    n = len(pts)
    for i in range(n):
        x1, y1 = pts[i]
        x2, y2 = pts[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            xi = x1 + (y - y1) * (x2 - x1) / (y2 - y1)
            if x < xi:
                inside = not inside
    return inside


# The "Z": top bar, diagonal, bottom bar, in unit coordinates.
Z_TOP = [(0.27, 0.20), (0.73, 0.20), (0.73, 0.31), (0.27, 0.31)]
Z_DIAG = [(0.60, 0.31), (0.73, 0.31), (0.40, 0.62), (0.27, 0.62)]
Z_BOTTOM = [(0.27, 0.62), (0.73, 0.62), (0.73, 0.73), (0.27, 0.73)]
BAR_Y0, BAR_Y1 = 0.79, 0.86
BAR_X = (0.27, 0.425, 0.575, 0.73)


def colour_at(x, y):
    """Colour (r, g, b, a) of one sample point."""
    if not rounded_square(x, y, 0.2):
        return (0, 0, 0, 0)
    t = y
    bg = tuple(BG_TOP[i] * (1 - t) + BG_BOTTOM[i] * t for i in range(3))
    if in_polygon(x, y, Z_TOP) or in_polygon(x, y, Z_DIAG) or in_polygon(x, y, Z_BOTTOM):
        return WHITE + (255,)
    if BAR_Y0 <= y <= BAR_Y1 and BAR_X[0] <= x <= BAR_X[3]:
        gap = 0.012
        if x <= BAR_X[1] - gap:
            return LEFT + (255,)
        if BAR_X[1] + gap <= x <= BAR_X[2] - gap:
            return CENTRE + (255,)
        if x >= BAR_X[2] + gap:
            return RIGHT + (255,)
    return bg + (255,)


def render(size, grid=4):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(grid):
                for sx in range(grid):
                    x = (px + (sx + 0.5) / grid) / size
                    y = (py + (sy + 0.5) / grid) / size
                    r, g, b, a = colour_at(x, y)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = grid * grid
            alpha = acc[3] / n
            if acc[3] > 0:
                rgb = [acc[i] / acc[3] for i in range(3)]
            else:
                rgb = [0, 0, 0]
            row += bytes(int(round(min(255, max(0, v)))) for v in rgb + [alpha])
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out_dir, exist_ok=True)
    for name, size in SIZES.items():
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
