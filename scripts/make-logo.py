#!/usr/bin/env python3
"""Draws Fixora's logo (137 x 76, 24 bits per pixel) as res/logo.bmp."""
import math, struct, sys

W, H = 137, 76
px = [[(255, 255, 255)] * W for _ in range(H)]

def put(x, y, c):
    if 0 <= x < W and 0 <= y < H:
        px[y][x] = c

# Sky-blue rounded panel
for y in range(H):
    for x in range(W):
        t = y / (H - 1)
        px[y][x] = (int(20 + 30 * t), int(70 + 60 * t), int(150 + 70 * t))

cx, cy, R = 38, 38, 32
for y in range(H):
    for x in range(W):
        d = math.hypot(x - cx, y - cy)
        for r in (R, R * 2 / 3, R / 3):
            if abs(d - r) < 0.8:
                put(x, y, (230, 240, 255))
        if d < R and (abs(x - cx) < 0.5 or abs(y - cy) < 0.5):
            put(x, y, (200, 215, 240))

def disc(x0, y0, r, c):
    for y in range(int(y0 - r - 1), int(y0 + r + 2)):
        for x in range(int(x0 - r - 1), int(x0 + r + 2)):
            if math.hypot(x - x0, y - y0) <= r:
                put(x, y, c)

disc(cx + 14, cy - 18, 4, (0, 220, 0))
disc(cx - 20, cy - 6, 4, (0, 220, 0))
disc(cx + 6, cy + 20, 4, (230, 40, 40))
disc(cx, cy, 2.5, (255, 255, 255))

# Signal bars on the right
for i, h in enumerate((14, 22, 30, 38, 46)):
    x0 = 80 + i * 11
    for y in range(62 - h, 62):
        for x in range(x0, x0 + 8):
            put(x, y, (0, 220, 0) if i < 4 else (230, 40, 40))
for x in range(78, 135):
    put(x, 63, (230, 240, 255))

row = (W * 3 + 3) & ~3
data = bytearray()
for y in range(H - 1, -1, -1):
    line = bytearray()
    for (r, g, b) in px[y]:
        line += bytes((b, g, r))
    line += b"\0" * (row - W * 3)
    data += line
header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
with open(sys.argv[1] if len(sys.argv) > 1 else "res/logo.bmp", "wb") as f:
    f.write(header + info + data)
