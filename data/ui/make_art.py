#!/usr/bin/env python3
"""Draws the windows' pictures named by resource number as 24-bit BMP files
into this folder. Every picture is 16x16 pixels (a tab strip is one 16x16
image per page, side by side; the check boxes are five of 15x15; the main
window's toolbars are strips of 24x24 buttons) on its transparent colour.
Run it again after changing a picture and commit the files."""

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


def project_page_icons():
    """The 16x16 button icons of the project pages: remove (547), edit
    (549), move up (594), move down (595) and rename (681)."""
    red, blue, green, yellow = (200, 40, 40), (30, 90, 190), (40, 150, 60), (240, 200, 60)
    icons = {}
    img = canvas(16, MAGENTA)  # a red cross
    for i in range(10):
        for d in (0, 1):
            img[3 + i][3 + i + d] = red
            img[3 + i][12 - i + d] = red
    icons[547] = img
    img = canvas(16, MAGENTA)  # a sheet with a pencil across it
    rect(img, 2, 1, 10, 14, WHITE)
    frame(img, 2, 1, 10, 14, DARK)
    for y in (4, 6, 8):
        rect(img, 4, y, 8, y, (120, 120, 140))
    for i in range(8):
        img[13 - i][6 + i] = yellow
        img[12 - i][6 + i] = yellow
        img[13 - i][7 + i] = DARK
    img[14][5] = DARK
    icons[549] = img
    for number, up in ((594, True), (595, False)):
        img = canvas(16, MAGENTA)  # a green arrow
        for k in range(6):
            y = 2 + k if up else 13 - k
            for x in range(7 - k, 9 + k):
                img[y][x] = green
        for y in (range(8, 14) if up else range(2, 8)):
            rect(img, 6, y, 9, y, green)
        icons[number] = img
    img = canvas(16, MAGENTA)  # a text field with a caret and a blue I-beam
    rect(img, 1, 4, 14, 11, WHITE)
    frame(img, 1, 4, 14, 11, DARK)
    rect(img, 3, 7, 8, 8, (120, 120, 140))
    rect(img, 11, 2, 11, 13, blue)
    rect(img, 10, 2, 12, 2, blue)
    rect(img, 10, 13, 12, 13, blue)
    icons[681] = img
    return icons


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


# ---- The main window's glyphs, drawn on a 16-unit grid at any size.

BLUE = (30, 110, 200)
GREEN = (40, 160, 70)
RED = (200, 40, 40)
ORANGE = (220, 140, 20)
GOLD = (215, 170, 30)
YELLOW = (240, 200, 80)
FOLDER = (200, 150, 40)
FOLDER_EDGE = (150, 110, 20)
GREY = (140, 140, 140)
PURPLE = (130, 60, 160)
TEAL = (20, 150, 150)


class Pen:
    """Draws one square picture of a strip; coordinates are units of a
    16-unit grid, a pixel painted when its centre lies inside."""

    def __init__(self, img, ox, size, back):
        self.img, self.ox, self.n, self.back = img, ox, size, back
        self.k = size / 16.0

    def centre(self, p):
        return (p + 0.5) / self.k

    def put(self, x, y, c):
        if 0 <= x < self.n and 0 <= y < self.n:
            self.img[y][self.ox + x] = c

    def each(self, test, c):
        for y in range(self.n):
            for x in range(self.n):
                if test(self.centre(x), self.centre(y)):
                    self.put(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        """Fills the units x0..x1, y0..y1 (inclusive)."""
        self.each(lambda u, v: x0 <= u < x1 + 1 and y0 <= v < y1 + 1, c)

    def box(self, x0, y0, x1, y1, fill, edge=DARK):
        """A filled rectangle with a one-pixel edge."""
        px = [x for x in range(self.n) if x0 <= self.centre(x) < x1 + 1]
        py = [y for y in range(self.n) if y0 <= self.centre(y) < y1 + 1]
        for y in py:
            for x in px:
                on_edge = x in (px[0], px[-1]) or y in (py[0], py[-1])
                self.put(x, y, edge if on_edge else fill)

    def poly(self, pts, c):
        def inside(u, v):
            hit = False
            for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
                if (ya > v) != (yb > v) and u < xa + (v - ya) * (xb - xa) / (yb - ya):
                    hit = not hit
            return hit
        self.each(inside, c)

    def line(self, pts, c, w=1.6):
        def near(u, v):
            for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
                dx, dy = xb - xa, yb - ya
                t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((u - xa) * dx + (v - ya) * dy) / (dx * dx + dy * dy)))
                if (u - xa - t * dx) ** 2 + (v - ya - t * dy) ** 2 <= (w / 2) ** 2:
                    return True
            return False
        self.each(near, c)

    def disc(self, cx, cy, r, c):
        self.each(lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, c)

    def ring(self, cx, cy, r, w, c):
        self.each(lambda u, v: (r - w) ** 2 <= (u - cx) ** 2 + (v - cy) ** 2 <= r * r, c)


def page(p, x0=3, y0=1, x1=12, y1=14):
    p.box(x0, y0, x1, y1, WHITE)
    p.poly([(x1 - 2, y0), (x1 + 1, y0), (x1 + 1, y0 + 3)], p.back)
    p.line([(x1 - 2.5, y0 + 0.5), (x1 - 2.5, y0 + 3.5), (x1 + 0.5, y0 + 3.5)], DARK, 1.0)


def lines(p, x0, x1, ys, c):
    for y in ys:
        p.rect(x0, y, x1, y, c)


def plus(p, cx, cy, c, arm=3):
    p.rect(cx - arm, cy - 1, cx + arm - 1, cy, c)
    p.rect(cx - 1, cy - arm, cx, cy + arm - 1, c)


def cross(p, x0, y0, x1, y1, c, w=2.4):
    p.line([(x0, y0), (x1, y1)], c, w)
    p.line([(x1, y0), (x0, y1)], c, w)


def key(p, c=GOLD):
    p.ring(5, 5.5, 4, 2, c)
    p.line([(7.5, 8), (14, 14.5)], c, 2.2)
    p.line([(11.5, 12), (13.5, 10)], c, 1.8)


def funnel(p, c, right=15.0):
    mid = right / 2 + 0.5
    p.poly([(1, 2), (right, 2), (mid + 1.5, 8), (mid + 1.5, 14), (mid - 1.5, 12), (mid - 1.5, 8)], c)


def g_new(p):
    page(p)
    p.disc(4, 4, 2.5, YELLOW)
    p.disc(4, 4, 1.2, ORANGE)


def g_open(p):
    p.box(1, 3, 12, 13, FOLDER, FOLDER_EDGE)
    p.poly([(4, 7), (16, 7), (13, 14), (1, 14)], YELLOW)
    p.line([(4, 7), (15.5, 7), (12.7, 13.5)], FOLDER_EDGE, 1.0)


def g_save(p):
    p.box(1, 1, 14, 14, BLUE)
    p.rect(4, 2, 11, 6, WHITE)
    p.rect(9, 3, 10, 5, DARK)
    p.rect(4, 10, 11, 13, GREY)


def g_undo(p):
    p.line([(12, 13), (12, 7.5), (5, 7.5)], BLUE, 2.4)
    p.poly([(0.5, 7.5), (6, 2.5), (6, 12.5)], BLUE)


def g_redo(p):
    p.line([(4, 13), (4, 7.5), (11, 7.5)], BLUE, 2.4)
    p.poly([(15.5, 7.5), (10, 2.5), (10, 12.5)], BLUE)


def g_add(p):
    plus(p, 8, 8, GREEN, 6)


def g_remove(p):
    p.rect(2, 7, 13, 8, RED)


def g_rename(p):
    p.box(1, 4, 14, 11, WHITE)
    lines(p, 3, 7, [7, 8], BLUE)
    p.rect(10, 2, 10, 13, DARK)
    p.rect(9, 2, 11, 2, DARK)
    p.rect(9, 13, 11, 13, DARK)


def g_duplicate(p):
    page(p, 1, 1, 9, 11)
    page(p, 6, 4, 14, 15)


def g_organize(p):
    lines(p, 7, 14, [3, 4, 7, 8, 11, 12], DARK)
    p.poly([(0.5, 6), (3.5, 1.5), (6.5, 6)], GREEN)
    p.poly([(0.5, 10), (3.5, 14.5), (6.5, 10)], RED)


def g_add_files(p):
    page(p, 1, 1, 10, 14)
    plus(p, 12, 12, GREEN, 4)


def g_remove_files(p):
    page(p, 1, 1, 10, 14)
    p.rect(8, 11, 15, 12, RED)


def g_delete(p):
    cross(p, 3, 3, 13, 13, RED, 2.8)


def g_properties(p):
    page(p)
    lines(p, 5, 10, [6, 8, 10, 12], BLUE)


def g_reference(p):
    page(p, 1, 1, 10, 14)
    p.line([(7, 14), (13, 8)], BLUE, 2.0)
    p.poly([(15, 6), (9, 7), (14, 12)], BLUE)


def g_set_key(p):
    key(p)


def g_clear_key(p):
    key(p, GREY)
    cross(p, 9, 1, 15, 7, RED, 2.0)


def g_settings(p):
    lines(p, 1, 14, [3, 8, 13], DARK)
    p.box(3, 1, 5, 5, BLUE)
    p.box(9, 6, 11, 10, BLUE)
    p.box(5, 11, 7, 15, BLUE)


def g_resources(p):
    p.box(1, 2, 14, 13, WHITE)
    p.disc(5, 6, 1.8, ORANGE)
    p.poly([(2, 13), (7, 7), (10, 10), (12, 8), (14, 13)], GREEN)


def g_screens(p):
    p.box(1, 2, 14, 13, WHITE)
    p.rect(2, 3, 13, 4, BLUE)
    p.box(9, 10, 12, 11, GREY)
    lines(p, 3, 8, [7, 9], GREY)


def g_actions(p):
    p.poly([(9, 0.5), (3, 9), (7, 9), (5, 15.5), (13.5, 6), (9.5, 6), (11.5, 0.5)], ORANGE)


def g_languages(p):
    p.disc(8, 8, 7, BLUE)
    p.ring(8, 8, 4, 1, WHITE)
    p.rect(1, 7, 14, 7, WHITE)
    p.rect(7, 1, 7, 14, WHITE)


def g_build(p):
    p.poly([(3, 1.5), (3, 14.5), (14, 8)], GREEN)


def g_report(p):
    # A page of lines with a small bar chart: the project report.
    page(p, 2, 1, 13, 14)
    lines(p, 4, 10, (4, 6), GREY)
    p.rect(4, 11, 5, 12, BLUE)
    p.rect(7, 9, 8, 12, GREEN)
    p.rect(10, 7, 11, 12, ORANGE)


def question(p, c):
    p.line([(5.5, 6), (5.5, 5), (7, 3.5), (9, 3.5), (10.5, 5), (10.5, 6), (8, 8.5), (8, 10)], c, 1.8)
    p.disc(8, 12.5, 1.2, c)


def g_help(p):
    p.disc(8, 8, 7.5, BLUE)
    question(p, WHITE)


def g_guide(p):
    p.box(2, 1, 13, 14, PURPLE)
    p.rect(3, 2, 4, 13, DARK)
    p.rect(7, 4, 11, 5, WHITE)


def g_script(p):
    p.box(1, 2, 14, 13, DARK)
    p.line([(4, 5), (7, 7.5), (4, 10)], GREEN, 1.5)
    p.rect(8, 10, 11, 10, GREEN)


def g_web(p):
    p.box(1, 1, 14, 14, WHITE)
    p.rect(2, 2, 13, 3, GREY)
    p.disc(8, 9, 4.5, TEAL)
    p.rect(4, 9, 12, 9, WHITE)


def g_forums(p):
    p.box(1, 1, 10, 8, YELLOW)
    p.poly([(3, 8.5), (3, 11.5), (6, 8.5)], YELLOW)
    p.box(6, 6, 15, 13, BLUE)
    p.poly([(12, 13.5), (12, 15.5), (9, 13.5)], BLUE)


def g_support(p):
    p.ring(8, 8, 7, 3.5, WHITE)
    for a, b in [((8, 0.5), (8, 4.5)), ((8, 11.5), (8, 15.5)), ((0.5, 8), (4.5, 8)), ((11.5, 8), (15.5, 8))]:
        p.line([a, b], RED, 3.0)
    p.ring(8, 8, 7.2, 1, DARK)


def g_update(p):
    p.rect(6, 1, 9, 7, GREEN)
    p.poly([(2.5, 7), (13.5, 7), (8, 12.5)], GREEN)
    p.rect(1, 13, 14, 14, DARK)


def g_about(p):
    p.disc(8, 8, 7.5, BLUE)
    p.disc(8, 4, 1.3, WHITE)
    p.rect(7, 7, 8, 12, WHITE)


def g_filter_choice(p):
    funnel(p, TEAL)
    funnel(p, WHITE, 12)


def g_filter_on(p):
    funnel(p, TEAL)


def g_filters(p):
    funnel(p, TEAL, 10)
    lines(p, 11, 15, [3, 6, 9, 12], DARK)


def g_size(p):
    p.box(1, 10, 4, 14, BLUE)
    p.box(6, 6, 9, 14, GREEN)
    p.box(11, 2, 14, 14, ORANGE)


def g_items(p):
    for y in (2, 7, 12):
        p.box(1, y, 3, y + 2, BLUE)
        p.rect(5, y + 1, 14, y + 1, DARK)


def g_registry(p):
    """Three cubes of a key tree."""
    p.box(1, 1, 6, 6, BLUE)
    p.box(9, 5, 14, 10, GREEN)
    p.box(3, 9, 8, 14, ORANGE)
    p.line([(4, 6.5), (4, 8.5)], DARK, 1.0)
    p.line([(6.5, 7.5), (8.5, 7.5)], DARK, 1.0)


def g_add_file(p):
    page(p, 2, 1, 11, 14)
    lines(p, 4, 9, [5, 8], DARK)
    p.disc(11.5, 11.5, 4.2, GREEN)
    plus(p, 11.5, 11.5, WHITE, 2.5)


def g_refresh(p):
    p.ring(8, 8, 6.5, 2.2, GREEN)
    p.rect(8, 0, 15, 7, MAGENTA)
    p.poly([(8.5, 0.5), (14.5, 3.5), (8.5, 7.5)], GREEN)


def wizard_side_picture(width, height):
    """A tall strip: a blue gradient with pale rings and a gold key."""
    img = []
    for y in range(height):
        t = y / (height - 1)
        row = []
        for x in range(width):
            s = x / (width - 1)
            row.append((int(20 + 30 * s), int(60 + 70 * t), int(150 + 90 * (1 - t) * (1 - s / 2))))
        img.append(row)
    for cx, cy, r in ((width * 0.3, height * 0.25, width * 0.45), (width * 0.8, height * 0.7, width * 0.6)):
        for y in range(height):
            for x in range(width):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if r - 3 <= d <= r:
                    c = img[y][x]
                    img[y][x] = tuple(min(255, v + 45) for v in c)
    kx, ky = width // 2, int(height * 0.55)
    for y in range(height):
        for x in range(width):
            head = (x - kx) ** 2 + (y - ky) ** 2 <= (width * 0.16) ** 2
            hole = (x - kx) ** 2 + (y - ky) ** 2 <= (width * 0.07) ** 2
            shaft = abs(x - kx) <= 3 and ky < y <= ky + height * 0.22
            bit = ky + height * 0.16 <= y <= ky + height * 0.22 and kx < x <= kx + width * 0.14
            if (head and not hole) or shaft or bit:
                img[y][x] = GOLD
    return img


def glyph_strip(size, back, glyphs):
    img = [[back for _ in range(size * len(glyphs))] for _ in range(size)]
    for i, glyph in enumerate(glyphs):
        glyph(Pen(img, size * i, size, back))
    return img


# The main window's strips: resource -> (size, transparent colour, one
# glyph per button or item in order). The toolbars hold one picture per
# button (the filter choice's too); the Tasks pane's strip follows its item
# images; the status bar's holds SIZE then ITEMS.
GLYPH_STRIPS = {
    249: (24, MAGENTA, [g_new, g_open, g_save, g_undo, g_redo]),
    278: (24, MAGENTA, [g_add, g_remove, g_rename, g_add_files, g_delete, g_properties, g_set_key, g_clear_key]),
    277: (24, MAGENTA, [g_settings, g_resources, g_screens, g_actions, g_languages, g_build, g_help, g_guide]),
    269: (16, MAGENTA, [g_filter_choice, g_filter_on, g_filters]),
    251: (16, GREY_CC, [g_add, g_remove, g_rename, g_duplicate, g_organize,
                       g_add_files, g_remove_files, g_properties, g_reference, g_set_key, g_clear_key,
                       g_settings, g_resources, g_screens, g_actions, g_languages,
                       g_help, g_script, g_guide, g_web, g_forums, g_support, g_update, g_about]),
    684: (16, GREY_CC, [g_size, g_items]),
}


def g_bookmark(p):
    """A ribbon bookmark over a page."""
    page(p)
    p.poly([(6, 0), (10, 0), (10, 9), (8, 7), (6, 9)], BLUE)


def g_macro(p):
    """A record dot beside a play triangle."""
    p.disc(5, 8, 3.5, RED)
    p.poly([(9, 3), (15, 8), (9, 13)], GREEN)


def g_font(p):
    """A capital A over a base line: choose a font."""
    p.line([(2.5, 13), (8, 2), (13.5, 13)], DARK, 2.0)
    p.rect(5, 9, 10, 10, DARK)
    p.rect(1, 14, 14, 14, BLUE)


def g_save_as(p):
    """A disk with a green plus: save as a new one."""
    g_save(p)
    p.rect(9, 9, 15, 15, p.back)
    plus(p, 12, 12, GREEN, 3)


def g_edit(p):
    """A pencil across a page."""
    page(p, 1, 1, 10, 14)
    p.line([(5, 14), (14.5, 4.5)], YELLOW, 2.6)
    p.line([(4, 15), (5.5, 13.5)], DARK, 1.6)


def look_page_icons():
    """The look pages' button icons: Font (668), Save As (297), Edit (680)."""
    return {668: g_font, 297: g_save_as, 680: g_edit}


def screens_sheet_art(here):
    """The Screens sheet's buttons and the gallery's small icon (the nested
    progress sheet's tab takes the screen properties strip, 636)."""
    for number, glyph in ((575, g_add), (678, g_remove), (679, g_properties), (194, g_screens)):
        write_bmp(os.path.join(here, f"{number}.bmp"), 16, 16, glyph_strip(16, MAGENTA, [glyph]))


def screen_properties_art(here):
    """The screen properties sheet's four tab pictures (settings,
    attributes, style, events) on grey and its Preview button's eye."""
    write_bmp(os.path.join(here, "636.bmp"), 64, 16,
              glyph_strip(16, GREY_CC, [g_settings, g_properties, g_screens, g_script]))

    def g_preview(p):
        p.poly([(0, 8), (4, 4), (12, 4), (16, 8), (12, 12), (4, 12)], WHITE)
        p.line([(0, 8), (4, 4), (12, 4), (16, 8), (12, 12), (4, 12), (0, 8)], DARK, 1.0)
        p.disc(8, 8, 3.2, BLUE)
        p.disc(8, 8, 1.4, DARK)
    write_bmp(os.path.join(here, "677.bmp"), 16, 16, glyph_strip(16, MAGENTA, [g_preview]))


def window_style_icons():
    """The project wizard's two window styles, 32x32: a wizard window alone,
    and the same window over a blue background window."""
    def window(img, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                img[y][x] = (236, 233, 216)
        for x in range(x0, x1 + 1):
            img[y0][x] = img[y1][x] = DARK
            img[y0 + 1][x] = img[y0 + 2][x] = (30, 80, 190)
        for y in range(y0, y1 + 1):
            img[y][x0] = img[y][x1] = DARK
        for y in range(y0 + 5, y1 - 4):
            for x in range(x0 + 2, x0 + 7):
                img[y][x] = (60, 140, 90)
        for x in range(x1 - 8, x1 - 2):
            img[y1 - 3][x] = DARK
    alone = [[MAGENTA for _ in range(32)] for _ in range(32)]
    window(alone, 4, 6, 27, 25)
    behind = [[MAGENTA for _ in range(32)] for _ in range(32)]
    for y in range(1, 31):
        for x in range(1, 31):
            behind[y][x] = (40, 90 + y * 3, 200)
    for x in range(1, 31):
        behind[1][x] = behind[30][x] = DARK
    for y in range(1, 31):
        behind[y][1] = behind[y][30] = DARK
    window(behind, 7, 9, 26, 25)
    return {203: alone, 204: behind}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    write_bmp(os.path.join(here, "128.bmp"), 16, 16, program_icon())
    write_bmp(os.path.join(here, "553.bmp"), 16, 16, copy_icon())
    write_bmp(os.path.join(here, "659.bmp"), 16, 16, browse_icon())
    write_bmp(os.path.join(here, "219.bmp"), 75, 15, check_boxes())
    for number, img in project_page_icons().items():
        write_bmp(os.path.join(here, f"{number}.bmp"), 16, 16, img)
    for number, (pages, back) in STRIPS.items():
        img = canvas(16 * pages, back)
        for i in range(pages):
            page_image(img, i, 16 * i)
        write_bmp(os.path.join(here, f"{number}.bmp"), 16 * pages, 16, img)
    for number, (size, back, glyphs) in GLYPH_STRIPS.items():
        img = glyph_strip(size, back, glyphs)
        write_bmp(os.path.join(here, f"{number}.bmp"), size * len(glyphs), size, img)
    for number, glyph in ((197, g_registry), (554, g_add_file), (653, g_refresh)):
        write_bmp(os.path.join(here, f"{number}.bmp"), 16, 16, glyph_strip(16, MAGENTA, [glyph]))
    # The embedded script editor's buttons.
    for number, glyph in ((362, g_help), (296, g_actions), (371, g_script), (365, g_rename),
                          (301, g_bookmark), (302, g_macro), (300, g_settings)):
        write_bmp(os.path.join(here, f"{number}.bmp"), 16, 16, glyph_strip(16, MAGENTA, [glyph]))
    write_bmp(os.path.join(here, "192.bmp"), 16, 16, glyph_strip(16, MAGENTA, [g_report]))
    screen_properties_art(here)
    for number, img in window_style_icons().items():
        write_bmp(os.path.join(here, f"{number}.bmp"), 32, 32, img)
    side = os.path.join(os.path.dirname(here), "Data", "wiz.jpi")
    write_bmp(side, 164, 314, wizard_side_picture(164, 314))
    for number, glyph in look_page_icons().items():
        write_bmp(os.path.join(here, f"{number}.bmp"), 16, 16, glyph_strip(16, MAGENTA, [glyph]))
    screens_sheet_art(here)


if __name__ == "__main__":
    main()
