#!/usr/bin/env python3
"""Makes the program's bitmaps from their text pixel maps.

Usage: mkbitmaps.py OUTDIR DESCRIPTION.txt...

Each description file becomes OUTDIR/<NAME>.bmp, NAME being the file's name
without extension and also the resource name, and OUTDIR/bitmaps.rc gets one
BITMAP line for each.

A description holds, line by line:
  ; comment                 ignored
  C RRGGBB                  palette: pixel character C has this colour
  bits N                    4, 8 or 24 bits per pixel (default 24)
  rows of pixel characters  the picture, top row first; no blanks in a row
Blank lines between blocks of rows start a new picture of the same size,
placed to the right of the one before: an image strip is written as its
pictures one under the other. Width and height follow from the rows.
The bottom-left pixel is the colour the program takes as transparent.
"""
import os
import re
import struct
import sys

PALETTE_LINE = re.compile(r"^(\S) ([0-9A-Fa-f]{6})$")
BITS_LINE = re.compile(r"^bits (\d+)$")


class DescriptionError(Exception):
    pass


def parse(path):
    palette = {}  # character -> (r, g, b), in the order of the file
    bits = 24
    frames = []
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\r\n").rstrip()
            where = f"{path}:{number}"
            if line.startswith(";"):
                continue
            if not line:
                current = None
                continue
            m = PALETTE_LINE.match(line)
            if m:
                if frames:
                    raise DescriptionError(f"{where}: palette entry after the rows")
                if m.group(1) in palette:
                    raise DescriptionError(f"{where}: colour '{m.group(1)}' given twice")
                value = int(m.group(2), 16)
                palette[m.group(1)] = (value >> 16 & 0xFF, value >> 8 & 0xFF, value & 0xFF)
                continue
            m = BITS_LINE.match(line)
            if m:
                bits = int(m.group(1))
                if bits not in (4, 8, 24):
                    raise DescriptionError(f"{where}: bits must be 4, 8 or 24")
                continue
            if " " in line:
                raise DescriptionError(f"{where}: not a palette entry, setting or row")
            for c in line:
                if c not in palette:
                    raise DescriptionError(f"{where}: pixel '{c}' has no colour")
            if current is None:
                current = []
                frames.append(current)
            current.append(line)
    if not frames:
        raise DescriptionError(f"{path}: no rows")
    height = len(frames[0])
    width = len(frames[0][0])
    for frame in frames:
        if len(frame) != height or any(len(row) != width for row in frame):
            raise DescriptionError(f"{path}: every row and every picture must have the same size")
    if bits < 24 and len(palette) > (1 << bits):
        raise DescriptionError(f"{path}: {len(palette)} colours do not fit in {bits} bits")
    # The pictures side by side, as one picture.
    rows = ["".join(frame[y] for frame in frames) for y in range(height)]
    return palette, bits, rows


def bmp_bytes(palette, bits, rows):
    height = len(rows)
    width = len(rows[0])
    stride = (width * bits + 31) // 32 * 4
    order = list(palette)
    table = b""
    if bits < 24:
        for c in order:
            r, g, b = palette[c]
            table += bytes((b, g, r, 0))
    pixels = bytearray()
    for row in reversed(rows):  # a BMP is stored bottom row first
        line = bytearray()
        if bits == 24:
            for c in row:
                r, g, b = palette[c]
                line += bytes((b, g, r))
        elif bits == 8:
            line += bytes(order.index(c) for c in row)
        else:
            indexes = [order.index(c) for c in row] + [0]
            for x in range(0, width, 2):
                line.append(indexes[x] << 4 | indexes[x + 1])
        line += bytes(stride - len(line))
        pixels += line
    colours = len(order) if bits < 24 else 0
    offset = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels),
                       2835, 2835, colours, 0)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + table + bytes(pixels)


def rc_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '""') + '"'


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[0]
    os.makedirs(outdir, exist_ok=True)
    lines = ["// Made by mkbitmaps.py from resources/bitmaps; do not edit."]
    try:
        for path in sorted(argv[1:], key=os.path.basename):
            name = os.path.splitext(os.path.basename(path))[0]
            palette, bits, rows = parse(path)
            target = os.path.abspath(os.path.join(outdir, name + ".bmp"))
            with open(target, "wb") as f:
                f.write(bmp_bytes(palette, bits, rows))
            lines.append(f"{name} BITMAP {rc_string(target)}")
    except DescriptionError as e:
        sys.stderr.write(f"mkbitmaps: {e}\n")
        return 1
    with open(os.path.join(outdir, "bitmaps.rc"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
