/*
 * Allocates a glyph's bitmap and fills it from a reader's rows, trimmed to the glyph's width.
 */
#include "glyph.h"

#include <algorithm>

namespace fontprep {

// pitch() reads width, so width must be declared before bits.
Glyph::Glyph(int left, int top, int width, int height)
    : left(left),
      top(top),
      width(width),
      height(height),
      bits(pitch() * static_cast<std::size_t>(height)) {}

Glyph::Glyph(int left, int top, int width, int height, const std::uint8_t* rows,
             std::ptrdiff_t stride)
    : Glyph(left, top, width, height) {
  const std::size_t bytes = pitch();
  // At width 0, bytes - 1 below would wrap round.
  if (bytes == 0) return;
  // Width 9 takes 2 bytes: the shift by 7 leaves 0x80, keeping one bit.
  const auto last_byte_mask = static_cast<std::uint8_t>(0xFF << (8 * bytes - width));
  for (int index = 0; index < height; ++index) {
    std::uint8_t* to = bits.data() + static_cast<std::size_t>(index) * bytes;
    std::copy_n(rows + index * stride, bytes, to);
    to[bytes - 1] &= last_byte_mask;
  }
}

std::string grey_note(const std::string& name) {
  return name + " has grey pixels: those of half intensity or more are drawn as ink";
}

}  // namespace fontprep
