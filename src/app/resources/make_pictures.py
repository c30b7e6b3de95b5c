#!/usr/bin/env python3
"""Draws the maker's logo (847 x 275, 24-bit PNG) and the program icon (an .ico holding 48, 32
and 16 pixel images, each in 256 colours and in 32-bit colour) with ImageMagick.

Run from anywhere: python3 make_pictures.py [output folder, default: this script's folder]
"""
import os
import struct
import subprocess
import sys
import tempfile

NAME = "Vantrel"
NAVY = "#1b3a6b"
ACCENT = "#e0792b"
FONT_BOLD = "Liberation-Sans-Bold"
ICON_SIZES = (48, 32, 16)


def magick(*args, data=None):
    return subprocess.run(["convert", *args], input=data, stdout=subprocess.PIPE, check=True).stdout


def draw_logo(path):
    # A navy disc with a white wave (the instrument's signal), the name, and an accent rule.
    magick("-size", "847x275", "xc:white",
           "-fill", NAVY, "-draw", "circle 137,137 137,27",
           "-stroke", "white", "-strokewidth", "14", "-fill", "none",
           "-draw", "path 'M 62,137 C 92,62 112,62 137,137 S 182,212 212,137'",
           "-stroke", "none", "-fill", NAVY, "-font", FONT_BOLD, "-pointsize", "150",
           "-annotate", "+280+180", NAME,
           "-fill", ACCENT, "-draw", "rectangle 284,205 812,217",
           "-type", "TrueColor", "-strip", "PNG24:" + path)


def icon_master(path):
    # Large enough that every icon size is a clean reduction of it.
    magick("-size", "256x256", "xc:none",
           "-fill", NAVY, "-draw", "roundrectangle 8,8 247,247 40,40",
           "-fill", "white", "-font", FONT_BOLD, "-pointsize", "230", "-gravity", "center",
           "-annotate", "+0+12", NAME[0],
           "-fill", ACCENT, "-draw", "rectangle 40,214 215,232",
           "PNG32:" + path)


def rgba_pixels(master, size):
    return magick(master, "-filter", "Box", "-resize", f"{size}x{size}", "-depth", "8",
                  "RGBA:-")


def row_pad(length):
    return (4 - length % 4) % 4


def and_mask(alpha, size):
    # One bit per pixel, set where the pixel is transparent; rows bottom-up, padded to 4 bytes.
    rows = []
    for y in reversed(range(size)):
        bits = bytearray((size + 7) // 8)
        for x in range(size):
            if alpha[y * size + x] < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(bits) + b"\0" * row_pad(len(bits)))
    return b"".join(rows)


def dib_header(size, bits, colours_used, image_bytes):
    # The height counts the colour bitmap and the mask together.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bits, 0, image_bytes, 0, 0,
                       colours_used, 0)


def entry_32bit(pixels, size):
    alpha = pixels[3::4]
    rows = []
    for y in reversed(range(size)):
        row = bytearray()
        for x in range(size):
            r, g, b, a = pixels[(y * size + x) * 4:(y * size + x) * 4 + 4]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    colour = b"".join(rows)
    mask = and_mask(alpha, size)
    return dib_header(size, 32, 0, len(colour) + len(mask)) + colour + mask


def entry_256(pixels, size):
    alpha = pixels[3::4]
    # Transparent pixels take palette index 0 (black) and are masked out.
    rgb = bytearray()
    for i in range(size * size):
        r, g, b, a = pixels[i * 4:i * 4 + 4]
        rgb += bytes((r, g, b)) if a >= 128 else b"\0\0\0"
    reduced = magick("-size", f"{size}x{size}", "-depth", "8", "rgb:-", "+dither", "-colors",
                     "255", "-depth", "8", "rgb:-", data=bytes(rgb))
    colours = [b"\0\0\0"]
    index = {b"\0\0\0": 0}
    indexes = []
    for i in range(size * size):
        c = reduced[i * 3:i * 3 + 3] if alpha[i] >= 128 else b"\0\0\0"
        if c not in index:
            index[c] = len(colours)
            colours.append(c)
        indexes.append(index[c])
    if len(colours) > 256:
        raise SystemExit("icon needs more than 256 colours")
    palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in colours)
    palette += b"\0" * (256 * 4 - len(palette))
    rows = []
    for y in reversed(range(size)):
        row = bytes(indexes[y * size:(y + 1) * size])
        rows.append(row + b"\0" * row_pad(len(row)))
    colour = b"".join(rows)
    mask = and_mask(alpha, size)
    return dib_header(size, 8, 256, len(colour) + len(mask)) + palette + colour + mask


def write_icon(path, master):
    images = []
    for bits in (8, 32):
        for size in ICON_SIZES:
            pixels = rgba_pixels(master, size)
            data = entry_256(pixels, size) if bits == 8 else entry_32bit(pixels, size)
            images.append((size, bits, data))
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    body = b""
    for size, bits, data in images:
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, bits, len(data), offset)
        offset += len(data)
        body += data
    with open(path, "wb") as out:
        out.write(directory + body)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    draw_logo(os.path.join(folder, "VantrelLogo.png"))
    with tempfile.TemporaryDirectory() as work:
        master = os.path.join(work, "icon.png")
        icon_master(master)
        write_icon(os.path.join(folder, "Vantrel.ico"), master)


if __name__ == "__main__":
    main()
