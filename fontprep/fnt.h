// The FNT 2.0 raster font layout: writing the one fontprep makes, and
// checking any font for what would make glyphpick read it wrong.
#ifndef FONTPREP_FNT_H
#define FONTPREP_FNT_H

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fontprep {

// The font fontprep writes: codes 32 to 255, each glyph 8 pixels wide and
// 12 rows high.
inline constexpr int first_code = 32;
inline constexpr int last_code = 255;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 12;

// The rows of the glyphs of those codes, one byte a row, most significant
// bit leftmost.
using Cells = std::array<std::array<std::uint8_t, cell_height>, last_code - first_code + 1>;

struct FntFacts {
  std::string face;      // the family name
  std::string codepage;  // the code page of the codes, for the character set field
  int ascent = 0;        // rows from the top down to the baseline
};

// A complete FNT 2.0 raster font of codes 32 to 255, 8 x 12 pixels each.
std::vector<std::uint8_t> write_fnt(const Cells& cells, const FntFacts& facts);

// What in `font` would make glyphpick's records wrong, a line each; none
// for a font glyphpick reads right.
std::vector<std::string> check_fnt(std::span<const std::uint8_t> font);

}  // namespace fontprep

#endif
