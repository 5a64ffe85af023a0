"""A font fontprep made, as fntdump prints it, and how its glyphs are judged
against another reader's drawing of the source.

A drawing is a set of pixels (x, y): x the column from the pen position, y
the row from the baseline row, up: 0 on it, 1 above it. The made font keeps
rows 2 to 10 of its 12 and columns 0 to 7; a glyph's ink must stand there
as the source has it, except that ink no wider than the cell which leaves it
may stand moved sideways as a whole, so long as it all stands in the cell.
"""
import subprocess


def read(fntdump, path):
    """The made font's baseline row and {code: drawing}."""
    lines = subprocess.run([fntdump, path], check=True, capture_output=True,
                           text=True).stdout.splitlines()
    baseline = int(lines[0].split()[1])
    glyphs = {}
    for line in lines[1:]:
        code, rows = line.split()
        if rows == "-":
            continue
        glyphs[int(code)] = frozenset(
            (x, baseline - row)
            for row in range(12) for x in range(8)
            if int(rows[2 * row:2 * row + 2], 16) & (0x80 >> x))
    return baseline, glyphs


def kept(pixels, baseline):
    return frozenset((x, y) for x, y in pixels if 0 <= x <= 7 and 2 <= baseline - y <= 10)


def moved(pixels, dx, dy=0):
    return frozenset((x + dx, y + dy) for x, y in pixels)


def agrees(made, source, baseline):
    """Whether `made` is `source` as the made font may hold it."""
    if made == kept(source, baseline):
        return True
    if not source:
        return False
    xs = [x for x, _ in source]
    inside = min(xs) >= 0 and max(xs) <= 7
    narrow = max(xs) - min(xs) < 8
    # Ink that stands in the cell stays; ink too wide for it is cut where it
    # stands; narrow ink outside it comes in whole.
    if inside or not narrow:
        return False
    for dx in range(-max(xs), 8 - min(xs)):
        shifted = moved(source, dx)
        if all(0 <= x <= 7 for x, _ in shifted) and made == kept(shifted, baseline):
            return True
    return False
