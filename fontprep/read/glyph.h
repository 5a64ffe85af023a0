// A glyph's pixels as a reader gives them, and how grey pixels become ink.
#ifndef FONTPREP_GLYPH_H
#define FONTPREP_GLYPH_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"

namespace fontprep {

// A glyph's set pixels, placed relative to its origin: column `left` is the
// bitmap's first column counted from the pen position, and its top row lies
// `top` rows above the baseline, so bitmap row top - 1 is the lowest row of a
// letter that stands on the baseline.
struct Glyph {
  int left;
  int top;
  int width;
  int height;
  // Row by row, pitch() bytes each, the leftmost pixel in the most
  // significant bit; the bits past the width are clear.
  std::vector<std::uint8_t> bits;

  // A glyph of `height` rows taken from `rows`, `stride` bytes apart.
  Glyph(int left, int top, int width, int height, const std::uint8_t* rows, std::ptrdiff_t stride);
  Glyph(int left, int top, int width, int height);  // blank

  std::size_t pitch() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  std::span<const std::uint8_t> row(int index) const {
    return std::span(bits).subspan(static_cast<std::size_t>(index) * pitch(), pitch());
  }
  bool inked(int column, int index) const {
    return util::ink(row(index), static_cast<std::size_t>(column));
  }
};

// A pixel of grey level `level`, of `levels` from paper (0) to full ink, is
// drawn as ink from half intensity up.
constexpr bool half_intensity_or_more(unsigned level, unsigned levels) {
  return 2 * level >= levels;
}
// The note that says so, for a source of grey pixels.
std::string grey_note(const std::string& name);

}  // namespace fontprep

#endif
