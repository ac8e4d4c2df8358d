#!/usr/bin/env python3
"""Draws the start dialog's pictures and writes them as PNG entries into
../Data/intro.izp, a ZIP archive whose entries are encrypted (traditional
ZIP encryption) with the password below. The program reads the password
from AppData.ini [Settings] IntroPassword, whose default is this word; the
two must agree. Run it again after changing a picture and commit the file.

The buttons are drawn over the piece of the background they cover, so they
sit on it seamlessly; the dialog puts them at x 29 and y 37, 98, 158, 217."""

import os
import random
import struct
import zlib

PASSWORD = b"welcome"

WIDTH, HEIGHT = 420, 290
BUTTON_X, BUTTON_W, BUTTON_H = 29, 340, 44
BUTTONS = [("create", "CREATE A NEW PROJECT", 37),
           ("open", "OPEN A PROJECT", 98),
           ("restore", "RESTORE LAST PROJECT", 158),
           ("exit", "EXIT", 217)]

# 5 x 7 capitals, one string of five columns' bits per row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "J": ["00111", "00010", "00010", "00010", "00010", "10010", "01100"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "W": ["10001", "10001", "10001", "10101", "10101", "10101", "01010"],
    "X": ["10001", "10001", "01010", "00100", "01010", "10001", "10001"],
    " ": ["00000"] * 7,
}


def blank(w, h, colour):
    return [[colour] * w for _ in range(h)]


def text_width(text, scale):
    return len(text) * 6 * scale - scale


def draw_text(img, text, x0, y0, scale, colour):
    for i, ch in enumerate(text):
        glyph = FONT[ch]
        for gy, row in enumerate(glyph):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(scale):
                    for dx in range(scale):
                        x = x0 + (i * 6 + gx) * scale + dx
                        y = y0 + gy * scale + dy
                        if 0 <= y < len(img) and 0 <= x < len(img[0]):
                            img[y][x] = colour


def fill(img, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img[0]), x1)):
            img[y][x] = colour


def background():
    img = blank(WIDTH, HEIGHT, (0, 0, 0))
    for y in range(HEIGHT):
        for x in range(WIDTH):
            t = y / (HEIGHT - 1)
            img[y][x] = (int(20 + 30 * t), int(40 + 50 * t), int(90 + 80 * t))
    # A thin frame and a band on the right with stacked squares.
    fill(img, 0, 0, WIDTH, 2, (200, 210, 230))
    fill(img, 0, HEIGHT - 2, WIDTH, HEIGHT, (200, 210, 230))
    fill(img, 0, 0, 2, HEIGHT, (200, 210, 230))
    fill(img, WIDTH - 2, 0, WIDTH, HEIGHT, (200, 210, 230))
    for i in range(6):
        fill(img, 384, 40 + i * 36, 406, 62 + i * 36, (90 + 25 * i, 150, 220 - 20 * i))
    draw_text(img, "QUORVANE", 29, 12, 2, (240, 240, 255))
    return img


def crop(img, x0, y0, w, h):
    return [row[x0:x0 + w] for row in img[y0:y0 + h]]


def button(bg, label, y, state):
    img = [list(row) for row in crop(bg, BUTTON_X, y, BUTTON_W, BUTTON_H)]
    if state == "hover":
        fill(img, 0, 0, BUTTON_W, BUTTON_H, (250, 190, 60))
        fill(img, 2, 2, BUTTON_W - 2, BUTTON_H - 2, (255, 214, 110))
        colour = (30, 30, 60)
    elif state == "disabled":
        colour = (110, 120, 150)
    else:
        fill(img, 0, BUTTON_H - 2, BUTTON_W, BUTTON_H, (150, 170, 210))
        colour = (255, 255, 255)
    scale = 2
    draw_text(img, label, 14, (BUTTON_H - 7 * scale) // 2, scale, colour)
    return img


def png(img):
    h, w = len(img), len(img[0])
    raw = bytearray()
    for row in img:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---- traditional ZIP encryption ---------------------------------------------

CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (c >> 1) ^ 0xEDB88320 if c & 1 else c >> 1
    CRC_TABLE.append(c)


class Cipher:
    def __init__(self, password):
        self.keys = [0x12345678, 0x23456789, 0x34567890]
        for b in password:
            self.update(b)

    def update(self, b):
        k = self.keys
        k[0] = (k[0] >> 8) ^ CRC_TABLE[(k[0] ^ b) & 0xFF]
        k[1] = (k[1] + (k[0] & 0xFF)) & 0xFFFFFFFF
        k[1] = (k[1] * 134775813 + 1) & 0xFFFFFFFF
        k[2] = (k[2] >> 8) ^ CRC_TABLE[(k[2] ^ (k[1] >> 24)) & 0xFF]

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            t = (self.keys[2] | 2) & 0xFFFF
            out.append(b ^ (((t * (t ^ 1)) >> 8) & 0xFF))
            self.update(b)
        return bytes(out)


def write_zip(path, entries, password):
    rng = random.Random(7)  # the same bytes at every run
    dos_time, dos_date = 0, (2026 - 1980) << 9 | 1 << 5 | 1
    body, central = bytearray(), bytearray()
    for name, data in entries:
        crc = zlib.crc32(data) & 0xFFFFFFFF
        comp = zlib.compressobj(9, zlib.DEFLATED, -15)
        deflated = comp.compress(data) + comp.flush()
        header = bytes(rng.randrange(256) for _ in range(11)) + bytes((crc >> 24,))
        secret = Cipher(password).encrypt(header + deflated)
        fname = name.encode()
        offset = len(body)
        common = struct.pack("<HHHHHIII", 20, 1, 8, dos_time, dos_date, crc, len(secret), len(data))
        body += b"PK\x03\x04" + common + struct.pack("<HH", len(fname), 0) + fname + secret
        central += (b"PK\x01\x02" + struct.pack("<H", 20) + common +
                    struct.pack("<HHHHHII", len(fname), 0, 0, 0, 0, 0, offset) + fname)
    end = b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(central), len(body), 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(bytes(body) + bytes(central) + end)
    os.replace(tmp, path)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bg = background()
    entries = [("bg.png", png(bg))]
    for key, label, y in BUTTONS:
        entries.append(("button_%s_trans.png" % key, png(button(bg, label, y, "normal"))))
        entries.append(("button_%s.png" % key, png(button(bg, label, y, "hover"))))
        if key == "restore":
            entries.append(("button_restore_disabled.png", png(button(bg, label, y, "disabled"))))
    write_zip(os.path.join(here, "..", "Data", "intro.izp"), entries, PASSWORD)


if __name__ == "__main__":
    main()
