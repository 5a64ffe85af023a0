/*
 * Lays out a sheet of glyphs and paints it one pixel row at a time. The Geometry constructor fixes
 * the sizes from the kind, the cell count and the scale; paint_row then tells from y whether it is
 * in the column headers, on a grid line or inside a row of glyphs. Nothing is kept between calls,
 * so rows may be painted in any order, provided the cells passed belong to that row.
 */
#include "picture.h"

#include <algorithm>
#include <array>

#include "bytes.h"

namespace picture {
namespace {

// The digits 0 to F, 3 pixels wide and 5 high: 15 bits, the top row's
// leftmost pixel first.
constexpr std::array<std::uint16_t, 16> digit_font = {
    0b111'101'101'101'111, 0b010'110'010'010'111, 0b111'001'111'100'111, 0b111'001'111'001'111,
    0b101'101'111'001'001, 0b111'100'111'001'111, 0b111'100'111'101'111, 0b111'001'001'001'001,
    0b111'101'111'101'111, 0b111'101'111'001'111, 0b010'101'111'101'101, 0b110'101'110'101'110,
    0b011'100'100'100'011, 0b110'101'101'101'110, 0b111'100'111'100'111, 0b111'100'111'100'100,
};
constexpr int digit_columns = 3, digit_rows = 5;

// Zero counts as one digit, just as paint_number's do loop paints it.
std::size_t decimal_digits(std::uint64_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// Paints the digits of `number` in base `base`, right-aligned to column
// `right`, on row `line` of the digits (0 the top), into `pixels`.
void paint_number(const Geometry& geometry, std::uint64_t number, unsigned base, std::size_t right,
                  int line, std::span<std::uint8_t> pixels) {
  const int d = geometry.digit;
  const int digit_row = line / d;
  // Division rounds toward zero, so with d 2 a line of -1 would give digit_row 0; hence the test
  // of line itself.
  if (line < 0 || digit_row >= digit_rows) return;
  std::size_t x = right;
  do {
    const std::uint16_t shape = digit_font[number % base];
    x -= static_cast<std::size_t>(digit_columns * d);
    for (int column = 0; column < digit_columns; ++column)
      if (shape >> (14 - digit_row * digit_columns - column) & 1)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(x) + column * d, d, ink);
    x -= static_cast<std::size_t>(d);
    number /= base;
  } while (number > 0);
}

}  // namespace

Geometry::Geometry(sheet::Kind kind, std::uint64_t cells, int scale)
    : kind(kind),
      rows((cells + glyphs_per_row - 1) / glyphs_per_row),
      scale(scale),
      digit(std::max(1, scale / 2)) {
  // The widest row header is the last row's: 224 cells make 14 rows, the last starting at 208, so
  // 3 digits.
  const std::size_t digits =
      kind == sheet::Kind::font ? 1 : decimal_digits(rows > 0 ? (rows - 1) * glyphs_per_row : 0);
  // Each digit takes 3d and a gap of d. Painted from d short of left, the leftmost digit starts at
  // 2d, so x in paint_number cannot wrap below zero.
  left = static_cast<std::size_t>(digit) * (2 + 4 * digits);
  top = kind == sheet::Kind::font ? static_cast<std::size_t>(digit) * 8 : 0;
  // Each cell brings its own left and top grid line; the 1 added closes the right and bottom
  // edges.
  width = left + glyphs_per_row * cell_width() + 1;
  height = top + rows * cell_height() + 1;
}

void paint_row(const Geometry& geometry, std::uint64_t y,
               std::span<const sheet::LabelledRecord> cells, std::span<std::uint8_t> pixels) {
  std::ranges::fill(pixels, paper);
  const int d = geometry.digit;
  if (y < geometry.top) {
    // The low digit of the codes above each column.
    for (std::size_t column = 0; column < glyphs_per_row; ++column) {
      // The digit's right edge, not its middle: at scale 4, d is 2 and (32 + 6) / 2 = 19 leaves 13
      // pixels on either side.
      const std::size_t centre = geometry.left + column * geometry.cell_width() + 1 +
                                 (geometry.cell_width() - 1 + digit_columns * d) / 2;
      paint_number(geometry, column, 16, centre, static_cast<int>(y) - 2 * d, pixels);
    }
    return;
  }
  const std::uint64_t within = y - geometry.top;
  const std::uint64_t glyph_row = within / geometry.cell_height();
  const std::size_t line = static_cast<std::size_t>(within % geometry.cell_height());
  for (std::size_t column = 0; column <= glyphs_per_row; ++column)
    pixels[geometry.left + column * geometry.cell_width()] = grid;
  // The picture's bottom line ends here too, before its glyph_row, equal to rows, is used;
  // returning also keeps line - 1 below from wrapping.
  if (line == 0) {
    std::fill(pixels.begin() + static_cast<std::ptrdiff_t>(geometry.left), pixels.end(), grid);
    return;
  }
  // The row's header, centred on its glyphs' height: the codes' high digit
  // for a font, the first record's number for a glyph file.
  const int header_line = static_cast<int>(line - 1) -
                          (static_cast<int>(geometry.cell_height() - 1) - digit_rows * d) / 2;
  const std::uint64_t first = glyph_row * glyphs_per_row;
  if (geometry.kind == sheet::Kind::font)
    paint_number(geometry, (fnt::first_code + first) >> 4, 16, geometry.left - d, header_line,
                 pixels);
  else
    paint_number(geometry, first, 10, geometry.left - d, header_line, pixels);
  const std::size_t row = (line - 1) / static_cast<std::size_t>(geometry.scale);
  for (std::size_t n = 0; n < cells.size(); ++n) {
    if (row >= cells[n].filled) continue;
    const std::size_t x0 = geometry.left + n * geometry.cell_width() + 1;
    for (std::size_t x = 0; x < 8; ++x)
      if (util::ink(std::span(&cells[n].rows[row], 1), x))
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(x0 + x * geometry.scale),
                    geometry.scale, ink);
  }
}

}  // namespace picture
