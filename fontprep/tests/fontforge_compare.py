#!/usr/bin/python3
"""Compares a font fontprep made with its source, as FontForge reads both.

Usage: fontforge_compare.py FNTDUMP SOURCE STRIKE_PX MADE.fnt CODEPAGE

FontForge reads SOURCE (of STRIKE_PX pixels, 0 for its only size) and
MADE.fnt and writes each as BDF; a BDF source is read as it stands. For every code 32 to 255 of CODEPAGE,
Python's own table of the code page gives the character, the character
gives the source's glyph, and that glyph's pixels, relative to the baseline
and the origin, must be those of MADE.fnt's glyph for the code as made_font
judges them; MADE.fnt's baseline is read through FNTDUMP.
Prints "N compared, M differ" and a line per differing code; exit 0 only
when none differ.
"""
import os
import sys
import tempfile

import fontforge

import made_font


def read_bdf(path):
    """The font's registry-encoding and {encoding: pixels}."""
    glyphs, registry, encoding = {}, "", ""
    lines = iter(open(path, encoding="latin-1").read().splitlines())
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "CHARSET_REGISTRY":
            registry = words[1].strip('"')
        elif words[0] == "CHARSET_ENCODING":
            encoding = words[1].strip('"')
        elif words[0] == "STARTCHAR":
            code, box, pixels = -1, None, set()
            for line in lines:
                words = line.split()
                if words[0] == "ENCODING":
                    code = int(words[-1])
                elif words[0] == "BBX":
                    box = [int(w) for w in words[1:5]]
                elif words[0] == "BITMAP":
                    width, height, x, y = box
                    for row in range(height):
                        bits = int(next(lines), 16)
                        bytes_wide = (width + 7) // 8
                        for column in range(width):
                            if bits >> (bytes_wide * 8 - 1 - column) & 1:
                                # x from the origin, y up from the baseline row
                                pixels.add((x + column, y + height - 1 - row))
                elif words[0] == "ENDCHAR":
                    break
            if code >= 0:
                glyphs[code] = frozenset(pixels)
    return registry + "-" + encoding, glyphs


def as_bdf(path, strike, folder, stem):
    # A BDF source is text: read as it stands. (FontForge gives up the codes
    # of character sets it does not know, such as IBM-CP437.)
    if path.endswith(".bdf"):
        return read_bdf(path)
    font = fontforge.open(path)
    font.generate(os.path.join(folder, stem + "."), bitmap_type="bdf")
    made = sorted(f for f in os.listdir(folder) if f.startswith(stem + "-"))
    if strike:
        made = [f for f in made if f == "%s-%d.bdf" % (stem, strike)]
    if len(made) != 1:
        sys.exit("FontForge made %s of %s" % (made, path))
    return read_bdf(os.path.join(folder, made[0]))


def python_codec(charset):
    """Python's codec for a BDF character set, or None for Unicode."""
    registry, _, encoding = charset.upper().rpartition("-")
    if registry in ("ISO10646", "UNICODE"):
        return None
    if registry == "ISO8859":
        return "iso8859-" + encoding
    if registry in ("IBM", "MICROSOFT"):
        return encoding.lower()
    if registry == "WINROMAN":
        return "cp1252"
    return charset.lower()


def main():
    fntdump, source, strike, made, codepage = sys.argv[1:6]
    strike = int(strike)
    with tempfile.TemporaryDirectory() as folder:
        charset, source_glyphs = as_bdf(source, strike, folder, "source")
        _, made_glyphs = as_bdf(made, 0, folder, "made")
    # FontForge sets the BDF's ascent by the em, but places the glyphs by the
    # font's own ascent, B + 1.
    baseline, _ = made_font.read(fntdump, made)
    codec = python_codec(charset)
    compared, differ = 0, []
    for code in range(32, 256):
        try:
            character = bytes([code]).decode(codepage)
            source_code = ord(character) if codec is None else character.encode(codec)[0]
        except (UnicodeError, LookupError):
            continue
        if source_code not in source_glyphs:
            continue
        # FontForge reads fontprep's font in its Windows code page: the codes
        # stand as they are.
        compared += 1
        if not made_font.agrees(made_glyphs.get(code, frozenset()), source_glyphs[source_code],
                                baseline):
            differ.append(code)
    print("%d compared, %d differ" % (compared, len(differ)))
    for code in differ:
        print("code 0x%02X differs" % code)
    sys.exit(1 if differ or compared == 0 else 0)


main()
