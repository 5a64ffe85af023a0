// The font side of glyphpick: what it reads from an FNT 2.0 bitmap font and
// the 12-byte glyph records it makes of it.
#ifndef GLYPHPICK_FONT_H
#define GLYPHPICK_FONT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace font {

inline constexpr std::size_t glyph_size = 10;   // bytes read per glyph
inline constexpr std::size_t record_size = 12;  // bytes written per glyph

// A glyph offset is 16 bits and a glyph ends 10 bytes after its offset plus
// one, so nothing past this many bytes of a font is ever read.
inline constexpr std::size_t reach = 0xFFFF + 1 + glyph_size;

// The operations below take the bytes read from the start of a font file as
// `font`; a position past them reads as zero.
using Bytes = std::span<const std::uint8_t>;

struct CharacterRange {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

// Slot k holds the glyph offset of code first + k, for the `filled` slots
// whose character table entry lies wholly inside the file.
struct OffsetTable {
  std::array<std::uint16_t, 256> offsets{};
  std::size_t filled = 0;
};

// Where a glyph's bytes start in the font; no_glyph for a byte that has none.
inline constexpr std::uint32_t no_glyph = 0;

using GlyphBuffer = std::array<std::uint8_t, glyph_size>;
using Record = std::array<std::uint8_t, record_size>;

// Reads from `fd` into `buffer` until it is full, the file ends or a read
// fails, and returns the part filled. Reading `reach` bytes of a font gives
// the operations below all they can use.
std::span<std::uint8_t> read_up_to(int fd, std::span<std::uint8_t> buffer);

CharacterRange read_character_range(Bytes font);

OffsetTable fill_offset_table(Bytes font, CharacterRange range);

// The glyph position of listed byte c is slot c - 32 plus one: the table is
// indexed as if every font began at the space, whatever its first code is.
std::uint32_t glyph_position(const OffsetTable& table, std::uint8_t c);

// The 10 bytes from `position` on; all zero for no_glyph.
GlyphBuffer fetch_glyph(Bytes font, std::uint32_t position);

// Stretches the buffer's nine rows b1..b9 to twelve, doubling b3, b5 and b6.
Record make_record(const GlyphBuffer& glyph);

// Writes all of `records` to `fd`; false if any of it could not be written.
bool write_records(int fd, std::span<const std::uint8_t> records);

}  // namespace font

#endif
