// The font side of glyphpick: what it reads from an FNT 2.0 bitmap font and
// the glyph records it makes of it.
#ifndef GLYPHPICK_FONT_H
#define GLYPHPICK_FONT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "glyph_file.h"

namespace font {

using Bytes = std::span<const std::uint8_t>;
using Record = std::array<std::uint8_t, glyph_file::record_size>;

inline constexpr std::size_t char_table_at = 118;
inline constexpr std::size_t entry_size = 4;  // 2 bytes of width, then 2 of offset
inline constexpr std::size_t nominal_glyph_size = 10;

// A glyph offset is 16 bits and a record's last row is row 10, so nothing
// past this many bytes of a font is ever read.
inline constexpr std::size_t reach = 0xFFFF + glyph_file::font_rows.back() + 1;

// The report's position of byte c's glyph in a font of codes 32 to 255 whose
// 10-byte glyphs follow its character table of 225 entries in code order:
// the byte after the glyph's offset, as the report shows positions.
constexpr unsigned nominal_position(std::uint8_t c) {
  return static_cast<unsigned>(char_table_at + 225 * entry_size + 1 +
                               nominal_glyph_size * (static_cast<int>(c) - 32));
}

struct CharacterRange {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

// A font as glyphpick reads it, from the bytes read from the start of its
// file; a position past them reads as zero.
class Font {
 public:
  explicit Font(Bytes bytes);

  CharacterRange range() const { return range_; }

  // Where the glyph of listed byte c starts in the font: the offset in slot
  // c - 32 of the character table, as if every font began at the space,
  // whatever its first code. None for a byte below the space or past the
  // table's entries in the file.
  std::optional<std::uint16_t> glyph_offset(std::uint8_t c) const;

  // Byte c's record; all zero for a byte without a glyph.
  Record record(std::uint8_t c) const;

 private:
  Bytes bytes_;
  CharacterRange range_;
  std::array<std::uint16_t, 256> offsets_{};
  std::size_t filled_ = 0;  // slots whose entry lies wholly inside the file
};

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
bool write_all(int fd, Bytes bytes);

}  // namespace font

#endif
