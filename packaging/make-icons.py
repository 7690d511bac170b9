#!/usr/bin/env python3
"""Draws Fixora's application icon: a sky plot (horizon, elevation rings, the four
directions) with satellites used in the fix (green) and not used (red) on the logo's blue.
Writes packaging/icons/fixora.svg and fixora-<size>.png for the hicolor theme's sizes,
from one list of shapes, so the bitmaps and the scalable icon agree."""
import os, struct, sys, zlib

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "icons")

# Shapes on a 256 x 256 canvas, drawn in order.
#   ("rect", x, y, w, h, radius, top colour, bottom colour)  rounded, vertical gradient
#   ("ring", cx, cy, r, width, colour)
#   ("line", x0, y0, x1, y1, width, colour)
#   ("disc", cx, cy, r, colour)
BLUE_TOP, BLUE_BOTTOM = (24, 78, 160), (48, 128, 214)
RING, AXIS = (230, 240, 255), (190, 210, 240)
GREEN, RED, EDGE = (40, 210, 80), (230, 60, 50), (255, 255, 255)
C, R = 128, 96
SHAPES = [
    ("rect", 8, 8, 240, 240, 44, BLUE_TOP, BLUE_BOTTOM),
    ("line", C - R, C, C + R, C, 5, AXIS),
    ("line", C, C - R, C, C + R, 5, AXIS),
    ("ring", C, C, R, 9, RING),
    ("ring", C, C, R * 2 / 3, 6, RING),
    ("ring", C, C, R / 3, 6, RING),
    ("disc", 176, 86, 22, EDGE), ("disc", 176, 86, 16, GREEN),
    ("disc", 92, 70, 22, EDGE), ("disc", 92, 70, 16, GREEN),
    ("disc", 108, 168, 22, EDGE), ("disc", 108, 168, 16, GREEN),
    ("disc", 190, 176, 18, EDGE), ("disc", 190, 176, 12, RED),
]


def hexc(c):
    return "#%02x%02x%02x" % c


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">',
           '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
           '</linearGradient></defs>' % (hexc(BLUE_TOP), hexc(BLUE_BOTTOM))]
    for s in SHAPES:
        kind = s[0]
        if kind == "rect":
            _, x, y, w, h, r, _, _ = s
            out.append('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="url(#sky) %s"/>'
                       % (x, y, w, h, r, hexc(BLUE_BOTTOM)))
        elif kind == "ring":
            _, cx, cy, r, w, c = s
            out.append('<circle cx="%g" cy="%g" r="%g" fill="none" stroke="%s" stroke-width="%g"/>'
                       % (cx, cy, r, hexc(c), w))
        elif kind == "line":
            _, x0, y0, x1, y1, w, c = s
            out.append('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g"/>'
                       % (x0, y0, x1, y1, hexc(c), w))
        else:
            _, cx, cy, r, c = s
            out.append('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (cx, cy, r, hexc(c)))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def cover(s, x, y):
    """The colour shape s gives the point (x, y) of the canvas, or None."""
    kind = s[0]
    if kind == "rect":
        _, rx, ry, w, h, r, top, bottom = s
        if not (rx <= x <= rx + w and ry <= y <= ry + h):
            return None
        dx = max(rx + r - x, 0, x - (rx + w - r))
        dy = max(ry + r - y, 0, y - (ry + h - r))
        if dx * dx + dy * dy > r * r:
            return None
        t = (y - ry) / h
        return tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
    if kind == "ring":
        _, cx, cy, r, w, c = s
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
        return c if abs(d - r) <= w / 2 else None
    if kind == "line":
        _, x0, y0, x1, y1, w, c = s
        if x0 == x1:
            return c if abs(x - x0) <= w / 2 and min(y0, y1) <= y <= max(y0, y1) else None
        return c if abs(y - y0) <= w / 2 and min(x0, x1) <= x <= max(x0, x1) else None
    _, cx, cy, r, c = s
    return c if (x - cx) ** 2 + (y - cy) ** 2 <= r * r else None


def render(size, samples=4):
    rows = []
    step = 256 / size
    for py in range(size):
        row = bytearray([0])  # filter type 0
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * step
                    y = (py + (sy + 0.5) / samples) * step
                    colour = None
                    for s in SHAPES:
                        colour = cover(s, x, y) or colour
                    if colour:
                        acc[0] += colour[0]; acc[1] += colour[1]; acc[2] += colour[2]; acc[3] += 255
            n = samples * samples
            alpha = acc[3] / n
            if alpha:
                row += bytes(round(acc[i] * 255 / acc[3]) for i in range(3)) + bytes([round(alpha)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, "fixora.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        with open(os.path.join(OUT, "fixora-%d.png" % size), "wb") as f:
            f.write(render(size, 4 if size <= 64 else 2))
    return 0


if __name__ == "__main__":
    sys.exit(main())
