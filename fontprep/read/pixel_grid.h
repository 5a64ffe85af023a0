// Outline fonts drawn on a pixel grid: outline copies of bitmap fonts, each
// pixel a square of the same units, so that at one size every point of
// every contour lies on whole pixels and the font draws as the bitmap font
// it copies.
#ifndef FONTPREP_PIXEL_GRID_H
#define FONTPREP_PIXEL_GRID_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>

namespace fontprep {

// The most pixels high a bitmap font copied in outlines is taken to be:
// fitting takes glyphs of up to 128 rows, halving those of 18 or more.
inline constexpr int largest_pixel_grid = 64;

// The size in pixels at which every point of the outlines of `face` lies on
// whole pixels, from its units to the em and the points of its first
// glyphs, drawn in straight lines across and down alone; nullopt where that
// is no size up to largest_pixel_grid, for a font of curves or slants, and
// where too few glyphs have outlines to tell.
std::optional<int> pixel_grid_size(FT_Face face);

}  // namespace fontprep

#endif
