#!/usr/bin/env python3
"""Draws the windows' pictures named by resource number as 24-bit BMP files
into this folder. Every picture is 16x16 pixels (a tab strip is one 16x16
image per page, side by side; the check boxes are five of 15x15) on its
transparent colour. Run it again after
changing a picture and commit the files."""

import os
import struct

MAGENTA = (255, 0, 255)
GREY_CC = (0xCC, 0xCC, 0xCC)
GREY_C0 = (0xC0, 0xC0, 0xC0)


def write_bmp(path, width, height, pixels):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixels[y][x]
            line += bytes((b, g, r))
        line += b"\0" * (row - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def canvas(width, back):
    return [[back for _ in range(width)] for _ in range(16)]


def rect(img, x0, y0, x1, y1, colour, ox=0):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][ox + x] = colour


def frame(img, x0, y0, x1, y1, colour, ox=0):
    for x in range(x0, x1 + 1):
        img[y0][ox + x] = img[y1][ox + x] = colour
    for y in range(y0, y1 + 1):
        img[y][ox + x0] = img[y][ox + x1] = colour


DARK = (40, 40, 60)
WHITE = (255, 255, 255)
# One colour per page of a strip, so neighbouring tabs differ.
PAGE_COLOURS = [(30, 110, 200), (40, 160, 70), (220, 140, 20), (170, 50, 160), (200, 40, 40), (20, 150, 150)]


def page_image(img, index, ox):
    """A sheet of paper with a coloured band and a number of lines."""
    colour = PAGE_COLOURS[index % len(PAGE_COLOURS)]
    rect(img, 3, 1, 12, 14, WHITE, ox)
    frame(img, 3, 1, 12, 14, DARK, ox)
    rect(img, 4, 2, 11, 4, colour, ox)
    for k in range(index % 4 + 1):
        rect(img, 5, 6 + 2 * k, 10, 6 + 2 * k, colour, ox)


def program_icon():
    """The design environment: a box with a patch band across it."""
    img = canvas(16, MAGENTA)
    rect(img, 2, 3, 13, 13, (30, 110, 200))
    frame(img, 2, 3, 13, 13, DARK)
    rect(img, 3, 7, 12, 9, (250, 200, 40))
    rect(img, 6, 1, 9, 2, DARK)
    return img


def browse_icon():
    """An open folder."""
    img = canvas(16, MAGENTA)
    rect(img, 1, 4, 6, 5, (230, 180, 60))
    rect(img, 1, 5, 14, 13, (240, 200, 80))
    frame(img, 1, 5, 14, 13, (150, 110, 20))
    return img


def copy_icon():
    """Two overlapping sheets."""
    img = canvas(16, MAGENTA)
    rect(img, 1, 1, 9, 10, WHITE)
    frame(img, 1, 1, 9, 10, DARK)
    rect(img, 6, 5, 14, 14, WHITE)
    frame(img, 6, 5, 14, 14, DARK)
    return img


# Tab strips: resource number -> (pages, transparent colour).
STRIPS = {
    282: (1, MAGENTA),
    304: (4, GREY_CC),
    364: (2, MAGENTA),
    568: (4, GREY_CC),
    569: (3, GREY_CC),
    600: (3, GREY_C0),
    660: (6, GREY_C0),
    661: (1, GREY_C0),
    667: (2, GREY_CC),
    671: (4, GREY_CC),
    682: (1, GREY_C0),
    683: (1, GREY_CC),
}


def check_boxes():
    """The check trees' five 15x15 state pictures side by side (none,
    unchecked, checked, mixed, third state) on magenta."""
    white, grey, dark, blue, black, mid = (255, 255, 255), (212, 208, 200), (128, 128, 128), (33, 64, 200), (0, 0, 0), (150, 150, 150)
    px = [[MAGENTA] * 75 for _ in range(15)]

    def box(i, fill):
        for y in range(1, 14):
            for x in range(1, 14):
                px[y][i * 15 + x] = dark if y in (1, 13) or x in (1, 13) else fill

    def tick(i, colour):
        for x, y in [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5)]:
            for dy in (0, 1):
                px[y + dy][i * 15 + x] = colour

    def cross(i, colour):
        for d in range(4, 11):
            px[d][i * 15 + d] = colour
            px[d][i * 15 + 14 - d] = colour

    box(1, white)
    box(2, white)
    tick(2, blue)
    box(3, grey)
    tick(3, black)
    box(4, grey)
    cross(4, mid)
    return px


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "128.bmp"), 16, 16, program_icon())
    write_bmp(os.path.join(here, "553.bmp"), 16, 16, copy_icon())
    write_bmp(os.path.join(here, "659.bmp"), 16, 16, browse_icon())
    write_bmp(os.path.join(here, "219.bmp"), 75, 15, check_boxes())
    for number, (pages, back) in STRIPS.items():
        img = canvas(16 * pages, back)
        for i in range(pages):
            page_image(img, i, 16 * i)
        write_bmp(os.path.join(here, f"{number}.bmp"), 16 * pages, 16, img)


if __name__ == "__main__":
    main()
