// The sheet as a picture: 16 glyphs to a row, each pixel of a glyph a square
// of `scale` picture pixels, the glyphs apart by grid lines, and headers to
// find a glyph by: for a font, the high hexadecimal digit of the codes beside
// each row and the low digit above each column; for a glyph file, the number
// of the first record beside each row. Three colours: paper, ink and grid.
#ifndef GLYPHVIEW_PICTURE_H
#define GLYPHVIEW_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

#include "sheet.h"

namespace picture {

inline constexpr std::size_t glyphs_per_row = 16;
inline constexpr int largest_scale = 64;
// Taller pictures are refused: few programs open them.
inline constexpr std::uint64_t tallest = 1000000;

enum Colour : std::uint8_t { paper, ink, grid };

// The picture's geometry: its size, and where its headers and cells stand,
// for `cells` glyphs.
struct Geometry {
  Geometry(sheet::Kind kind, std::uint64_t cells, int scale);

  std::uint64_t width, height;
  sheet::Kind kind;
  std::uint64_t rows;  // rows of glyphs
  int scale;
  int digit;         // the side of a header digit's pixel
  std::size_t left;  // the row headers' width
  std::size_t top;   // the column headers' height
  std::size_t cell_width() const { return 8 * static_cast<std::size_t>(scale) + 1; }
  std::size_t cell_height() const { return 12 * static_cast<std::size_t>(scale) + 1; }
};

// Paints picture row `y` into `pixels` (geometry.width of them, a colour each),
// the glyphs of its row of glyphs being `cells`.
void paint_row(const Geometry& geometry, std::uint64_t y,
               std::span<const sheet::LabelledRecord> cells, std::span<std::uint8_t> pixels);

}  // namespace picture

#endif
