"""Writes an outline copy of a bitmap font drawn as testing/font_builder's
drawings are (a line of a decimal CP1252 code, then rows of # and .), as
converters of bitmap fonts write one: each pixel a square of 64 units, the
em as many pixels as a glyph has rows, a quarter of them below the baseline.

Usage: /usr/bin/python3 pixel_font.py DRAWING OUTPUT (.ttf or .otf)
"""
import sys

import fontforge

UNIT = 64

glyphs = {}
rows = None
for line in open(sys.argv[1], encoding="ascii").read().splitlines():
    if line[:1].isdigit():
        rows = glyphs.setdefault(int(line.split()[0]), [])
    elif line and set(line) <= set("#."):
        rows.append(line)
height = len(next(iter(glyphs.values())))
ascent = height * 3 // 4
font = fontforge.font()
font.em = height * UNIT
font.ascent, font.descent = ascent * UNIT, (height - ascent) * UNIT
font.familyname = font.fontname = font.fullname = "Grid"
font.encoding = "UnicodeBmp"
for code, drawn in glyphs.items():
    glyph = font.createChar(ord(bytes([code]).decode("cp1252")))
    pen = glyph.glyphPen()
    for row, pixels in enumerate(drawn):
        top = (ascent - row) * UNIT
        for column, pixel in enumerate(pixels):
            if pixel == "#":
                left = column * UNIT
                pen.moveTo((left, top))
                pen.lineTo((left + UNIT, top))
                pen.lineTo((left + UNIT, top - UNIT))
                pen.lineTo((left, top - UNIT))
                pen.closePath()
    pen = None
    glyph.removeOverlap()
    glyph.width = 8 * UNIT
font.generate(sys.argv[2])
