// The sheet as text: twelve rows of eight cells a glyph, "#" for a set pixel
// and "." for a clear one, up to eight glyphs side by side under their
// labels, a blank line between rows of glyphs.
#ifndef GLYPHVIEW_TEXT_H
#define GLYPHVIEW_TEXT_H

#include <cstdio>

#include "sheet.h"

namespace text {

inline constexpr std::size_t glyphs_per_row = 8;  // 8 cells and a gap of 2 each: 78 columns

// Draws every cell of `sheet` on `out`; false if writing failed.
bool draw(sheet::Sheet& sheet, std::FILE* out);

}  // namespace text

#endif
