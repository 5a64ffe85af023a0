"""What fontprep does to a glyph's pixels that a comparison must do too."""


def fontprep_move(pixels):
    """The least move that brings ink 8 columns wide or less into columns
    0 to 7, as fontprep makes it; pixels are (x, y) from the pen position."""
    if not pixels:
        return pixels
    least = min(x for x, _ in pixels)
    most = max(x for x, _ in pixels)
    shift = 0
    if most - least < 8 and least < 0:
        shift = -least
    if most - least < 8 and most > 7:
        shift = 7 - most
    return frozenset((x + shift, y) for x, y in pixels)
