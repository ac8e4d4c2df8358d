#!/usr/bin/env python3
# Draws the check-box pictures of the check trees: five 15x15 pictures side
# by side (none, unchecked, checked, mixed, third state), magenta
# transparent, as a 24-bit BMP. Usage: make-check-pictures.py OUT.bmp
import struct, sys

W, H = 75, 15
MAGENTA, WHITE, GREY, DARK, BLUE, BLACK, MID = (255, 0, 255), (255, 255, 255), (212, 208, 200), (128, 128, 128), (33, 64, 200), (0, 0, 0), (150, 150, 150)
px = [[MAGENTA] * W for _ in range(H)]

def box(i, fill):
    x0 = i * 15
    for y in range(1, 14):
        for x in range(1, 14):
            edge = y in (1, 13) or x in (1, 13)
            px[y][x0 + x] = DARK if edge else fill

def tick(i, colour):
    x0 = i * 15
    for x, y in [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5)]:
        for dy in (0, 1):
            px[y + dy][x0 + x] = colour

def cross(i, colour):
    x0 = i * 15
    for d in range(4, 11):
        px[d][x0 + d] = colour
        px[d][x0 + 14 - d] = colour

box(1, WHITE)
box(2, WHITE); tick(2, BLUE)
box(3, GREY); tick(3, BLACK)
box(4, GREY); cross(4, MID)

row = W * 3
pad = (4 - row % 4) % 4
data = b""
for y in range(H - 1, -1, -1):
    data += b"".join(bytes((b, g, r)) for (r, g, b) in px[y]) + b"\0" * pad
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + data)
