#!/usr/bin/python3
"""Compares a font fontprep drew from an outline font with Pillow's drawing.

Usage: pil_compare.py FNTDUMP SOURCE SIZE MADE.fnt CODEPAGE

Pillow draws each code 32 to 255 of CODEPAGE (Python's own table gives the
character) from SOURCE at SIZE pixels, in black and white, relative to the
baseline and the pen position; MADE.fnt's glyph for the code, read through
FNTDUMP, must hold the same pixels as made_font judges them. A character
the font lacks, which Pillow draws as the font's missing-glyph box, must be
blank.

Pillow places a glyph by its bearings, rounded, rather than by the rows and
columns FreeType drew it in, so some glyphs stand a pixel aside in Pillow's
image. The whole font has one placement: the move, by at most a pixel each
way, under which most glyphs agree, counting each glyph once (where moves
tie, as they do for Liberation Mono at 8 pixels, no move). It must be no move at all; a glyph that
agrees only under another move counts as "moved". Prints "N compared, S
same, M moved a pixel, D differ" and a line per moved or differing code;
exit 0 only when the placement is right and none differ.
"""
import collections
import sys

from PIL import ImageFont

import made_font


def pillow_pixels(font, character):
    mask, (left, top) = font.getmask2(character, mode="1", anchor="ls")
    width, height = mask.size
    # x from the pen position, y up from the baseline row: Pillow's rows go
    # down from the baseline, -1 the row above it.
    return frozenset((left + x, -(top + y) - 1) for y in range(height) for x in range(width)
                     if mask.getpixel((x, y)))


def main():
    fntdump, source, size, made, codepage = sys.argv[1:6]
    # One character at a time: no shaping, which would hide a soft hyphen.
    font = ImageFont.truetype(source, int(size), layout_engine=ImageFont.Layout.BASIC)
    baseline, glyphs = made_font.read(fntdump, made)
    missing = font.getmask2("\uffff", mode="1", anchor="ls")
    moves = [(dx, dy) for dy in (0, -1, 1) for dx in (0, -1, 1)]
    agreeing = {}
    for code in range(32, 256):
        try:
            character = bytes([code]).decode(codepage)
        except UnicodeError:
            continue
        drawn = font.getmask2(character, mode="1", anchor="ls")
        lacks = (drawn[1] == missing[1] and drawn[0].size == missing[0].size
                 and list(drawn[0]) == list(missing[0]))
        pillow = frozenset() if lacks else pillow_pixels(font, character)
        got = glyphs.get(code, frozenset())
        agreeing[code] = [move for move in moves
                          if made_font.agrees(got, made_font.moved(pillow, *move), baseline)]
    # Each glyph with ink votes for the first move under which it agrees, no
    # move at all first.
    votes = collections.Counter(found[0] for code, found in agreeing.items()
                                if found and glyphs.get(code))
    placement = (0, 0)
    if votes and votes[(0, 0)] < max(votes.values()):
        placement = votes.most_common(1)[0][0]
    same = [code for code, found in agreeing.items() if (0, 0) in found]
    moved = [code for code, found in agreeing.items() if found and (0, 0) not in found]
    differ = [code for code, found in agreeing.items() if not found]
    print("%d compared, %d same, %d moved a pixel, %d differ"
          % (len(agreeing), len(same), len(moved), len(differ)))
    if placement != (0, 0):
        print("the font stands moved by %s from Pillow's drawing" % (placement,))
    for code in moved:
        print("code 0x%02X moved a pixel" % code)
    for code in differ:
        print("code 0x%02X differs" % code)
    sys.exit(1 if differ or placement != (0, 0) or not agreeing else 0)


main()
