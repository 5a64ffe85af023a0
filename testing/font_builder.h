// Builds small bitmap fonts in the FNT 2.0 layout, for tests and examples,
// and gzip data of any bytes.
#ifndef TESTING_FONT_BUILDER_H
#define TESTING_FONT_BUILDER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fnt.h"

namespace kit {

// A font of glyphs at most 8 pixels wide, so one byte a row, most significant
// bit leftmost. glyphs[k] holds the rows of code first + k, top row first;
// every glyph has the same number of rows.
struct Fnt {
  std::uint8_t first = 32;
  std::uint8_t last = 32;
  std::vector<std::string> glyphs;

  std::size_t height() const { return glyphs.empty() ? 0 : glyphs.front().size(); }
  // Where build() puts the bitmap of `code`: right after the character table.
  std::size_t glyph_offset(int code) const;
  // A font of codes first to last whose glyph for code c has the bytes
  // c, c + 1, ... (mod 256) in its rows, so that every row tells its origin.
  static Fnt numbered(std::uint8_t first, std::uint8_t last, std::size_t height);
};

// The bytes of the font's file.
std::string build(const Fnt& font);

// Reads a font from a drawing: a line starting with a decimal code begins
// that code's glyph, each following line of "#" and "." is one pixel row, and
// any other line is a comment. Codes not drawn between the lowest and the
// highest drawn are blank. Throws std::runtime_error on a malformed drawing.
Fnt parse_drawing(std::string_view drawing);

// A glyph of a font of fontprep's kind drawn in # and ., its rows from
// cell row `top` down, and the cells of codes 32 to 255 such glyphs make,
// blank where none is drawn.
struct DrawnCell {
  int code;
  int top;
  std::vector<std::string> rows;
};
fnt::Cells cells_of(const std::vector<DrawnCell>& glyphs);

// gzip data of `bytes`, stored as they are in one member: a compressed
// font for tests, made without zlib.
std::string stored_gzip(const std::string& bytes);

}  // namespace kit

#endif
