#!/usr/bin/env python3
"""Draws the program's icon into Kelvo.ico: a green tile with a circle, its centre and a
radius arrow that reaches past the circle (the radius is what the program changes).

Run it from anywhere: python3 tool/make_icon.py. Sizes 16, 24, 32 and 48 pixels, 32-bit
colour with alpha; each pixel is the average of 8 x 8 samples, so the edges are smooth."""

import math
import os
import struct

TILE = (192, 220, 192)
TILE_EDGE = (70, 110, 70)
RING = (20, 60, 150)
ARROW = (200, 40, 30)


def sample(x, y):
    """Colour and coverage at (x, y) in a unit square [0, 1) x [0, 1)."""
    # Rounded tile.
    m, r = 0.04, 0.16
    cx = min(max(x, m + r), 1 - m - r)
    cy = min(max(y, m + r), 1 - m - r)
    d_tile = math.hypot(x - cx, y - cy)
    if d_tile > r:
        return None
    colour = TILE_EDGE if d_tile > r - 0.045 else TILE

    ox, oy, rad = 0.44, 0.56, 0.28
    d = math.hypot(x - ox, y - oy)
    if abs(d - rad) < 0.045:
        colour = RING
    if d < 0.06:
        colour = ARROW
    # Radius arrow from the centre up and to the right, past the ring.
    ang = math.radians(-40)
    ux, uy = math.cos(ang), math.sin(ang)
    t = (x - ox) * ux + (y - oy) * uy
    n = abs(-(x - ox) * uy + (y - oy) * ux)
    tip = 0.47
    if 0 <= t <= tip - 0.12 and n < 0.03:
        colour = ARROW
    if tip - 0.16 <= t <= tip and n < (tip - t) * 0.75:
        colour = ARROW
    return colour


def render(size, ss=8):
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            hits = 0
            for sy in range(ss):
                for sx in range(ss):
                    c = sample((px + (sx + 0.5) / ss) / size, (py + (sy + 0.5) / ss) / size)
                    if c is not None:
                        hits += 1
                        for i in range(3):
                            acc[i] += c[i]
            if hits == 0:
                row.append((0, 0, 0, 0))
            else:
                a = round(255 * hits / (ss * ss))
                row.append(tuple(round(v / hits) for v in acc) + (a,))
        rows.append(row)
    return rows


def dib(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(
        bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_row)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def main():
    sizes = [16, 24, 32, 48]
    images = [dib(s, render(s)) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    out += b"".join(images)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Kelvo.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
