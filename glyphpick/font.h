// glyphpick's own side of a font, beside the records fnt_layout.h cuts from
// it: reading its file, writing the records out, and where its report
// expects each glyph.
#ifndef GLYPHPICK_FONT_H
#define GLYPHPICK_FONT_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "fnt_layout.h"

namespace font {

inline constexpr std::size_t nominal_glyph_size = 10;

// The report's position of byte c's glyph in a font of codes 32 to 255 whose
// 10-byte glyphs follow its character table of 225 entries, the last a
// closing one, in code order: the byte after the glyph's offset, as the
// report shows positions.
constexpr unsigned nominal_position(std::uint8_t c) {
  constexpr std::size_t entries = fnt::last_code - fnt::first_code + 2;
  return static_cast<unsigned>(fnt::header_size_2 + entries * fnt::entry_size_2 + 1 +
                               nominal_glyph_size * (static_cast<int>(c) - fnt::first_code));
}

// What read_up_to read: the part of the buffer filled, and whether a read
// failed before the buffer was full or the file ended.
struct Read {
  std::span<std::uint8_t> bytes;
  bool failed = false;
};

// Reads from `fd` into `buffer` until it is full, the file ends or a read
// fails.
Read read_up_to(int fd, std::span<std::uint8_t> buffer);

// Writes all of `bytes` to `fd`; false if any of it could not be written.
bool write_all(int fd, fnt::Bytes bytes);

}  // namespace font

#endif
