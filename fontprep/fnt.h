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

// The 12 rows of the glyphs of codes 32 to 255, one byte a row, most
// significant bit leftmost.
using Cells = std::array<std::array<std::uint8_t, 12>, 224>;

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
