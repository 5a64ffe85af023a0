#include "pixel_grid.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace fontprep {
namespace {

// The glyphs looked at: a font copied from a bitmap font is on its grid in
// all of them, and a font drawn in curves leaves it within a few.
constexpr FT_Long glyphs_looked_at = 512;
// Fewer glyphs with outlines than this tell nothing: one square is on the
// grid of any size.
constexpr int fewest_outlined_glyphs = 8;

// Whether an outline is drawn in pixels' edges alone: straight lines,
// each across or down. A font of a small em is on the grid of its em in
// any outline; its curves and slants tell it from a copy of a bitmap font.
bool square_edged(const FT_Outline& outline) {
  short first = 0;
  for (short contour = 0; contour < outline.n_contours; ++contour) {
    const short last = outline.contours[contour];
    for (short point = first; point <= last; ++point) {
      const FT_Vector& at = outline.points[point];
      const FT_Vector& next = outline.points[point == last ? first : point + 1];
      if (FT_CURVE_TAG(outline.tags[point]) != FT_CURVE_TAG_ON ||
          (at.x != next.x && at.y != next.y))
        return false;
    }
    first = static_cast<short>(last + 1);
  }
  return true;
}

}  // namespace

std::optional<int> pixel_grid_size(FT_Face face) {
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) return std::nullopt;
  const long em = face->units_per_EM;
  // The units of one pixel: every coordinate, and the em, a whole number of them.
  long pixel = em;
  int outlined = 0;
  // Glyph 0, drawn for characters the font lacks, is the font editor's own
  // box, on no grid.
  for (FT_Long index = 1; index < std::min(face->num_glyphs, glyphs_looked_at); ++index) {
    if (FT_Load_Glyph(face, static_cast<FT_UInt>(index), FT_LOAD_NO_SCALE) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) continue;
    ++outlined;
    if (!square_edged(slot->outline)) return std::nullopt;
    for (short point = 0; point < slot->outline.n_points; ++point) {
      pixel = std::gcd(pixel, std::labs(slot->outline.points[point].x));
      pixel = std::gcd(pixel, std::labs(slot->outline.points[point].y));
    }
    if (em / pixel > largest_pixel_grid) return std::nullopt;
  }
  if (outlined < fewest_outlined_glyphs) return std::nullopt;
  return static_cast<int>(em / pixel);
}

}  // namespace fontprep
