#!/usr/bin/python3
"""Compares a font fontprep drew from an outline font with Pillow's drawing.

Usage: pil_compare.py SOURCE SIZE MADE.fnt CODEPAGE

Pillow draws each code 32 to 255 of CODEPAGE (Python's own table gives the
character) from SOURCE at SIZE pixels, in black and white, relative to the
baseline and the pen position; MADE.fnt's glyph for the code must hold the
same pixels, those inside rows 2 to 10 and columns 0 to 7, after the one
move fontprep makes (ink that fits in 8 columns but leaves them moves in by
the least). MADE.fnt's glyphs are read from its own 12-byte bitmaps, its
baseline from its ascent. A character the font lacks, which Pillow draws as
the font's missing-glyph box, must be blank.

Pillow places a glyph by its bearings, rounded, rather than by the rows and
columns FreeType drew it in, so at some sizes the same drawing stands a
pixel higher, lower or aside in Pillow's image than in fontprep's font: such
a glyph counts as "moved", not as differing. Prints "N compared, S same,
M moved a pixel, D differ" and a line per moved or differing code; exit 0
only when none differ.
"""
import struct
import sys

from PIL import ImageFont

from fontprep_rules import fontprep_move


def pillow_pixels(font, character):
    mask, (left, top) = font.getmask2(character, mode="1", anchor="ls")
    width, height = mask.size
    # x from the pen position, y down from the baseline: -1 is the row above.
    return {(left + x, top + y) for y in range(height) for x in range(width)
            if mask.getpixel((x, y))}


def made_pixels(fnt, code, baseline):
    entry = 118 + (code - 32) * 4
    offset = struct.unpack_from("<H", fnt, entry + 2)[0]
    return {(x, row - baseline - 1) for row in range(12) for x in range(8)
            if fnt[offset + row] & (0x80 >> x)}


def main():
    source, size, made, codepage = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    # One character at a time: no shaping, which would hide a soft hyphen.
    font = ImageFont.truetype(source, size, layout_engine=ImageFont.Layout.BASIC)
    fnt = open(made, "rb").read()
    baseline = struct.unpack_from("<H", fnt, 74)[0] - 1
    missing = font.getmask2("\uffff", mode="1", anchor="ls")
    kept = lambda pixels: {(x, y) for x, y in pixels
                           if 0 <= x <= 7 and 2 <= baseline + 1 + y <= 10}
    compared, same, moved, differ = 0, 0, [], []
    for code in range(32, 256):
        try:
            character = bytes([code]).decode(codepage)
        except UnicodeError:
            continue
        drawn = font.getmask2(character, mode="1", anchor="ls")
        lacks = (drawn[1] == missing[1] and drawn[0].size == missing[0].size
                 and list(drawn[0]) == list(missing[0]))
        pillow = set() if lacks else fontprep_move(pillow_pixels(font, character))
        got = made_pixels(fnt, code, baseline)
        compared += 1
        if got == kept(pillow):
            same += 1
        elif any(got == kept({(x + dx, y + dy) for x, y in pillow})
                 for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            moved.append("code 0x%02X moved a pixel" % code)
        else:
            differ.append("code 0x%02X: Pillow only %s, fontprep only %s"
                          % (code, sorted(kept(pillow) - got), sorted(got - kept(pillow))))
    print("%d compared, %d same, %d moved a pixel, %d differ"
          % (compared, same, len(moved), len(differ)))
    for line in moved + differ:
        print(line)
    sys.exit(1 if differ or compared == 0 else 0)


main()
