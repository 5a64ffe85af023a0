// The Windows FNT raster font layout, 2.0 and 3.0, as glyphpick reads it:
// where each header field stands, the header's and the character table
// entries' sizes, and the glyph records glyphpick cuts from a font. Header
// only and needing nothing but the C++ headers, so that glyphpick, which
// links the C library alone, cuts its records by the very code with which
// glyphview draws them and fontprep --check judges a list's characters
// (fnt::check reads a font's table itself, to say what glyphpick would read
// wrong).
#ifndef FNT_FNT_LAYOUT_H
#define FNT_FNT_LAYOUT_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "glyph_file.h"

namespace fnt {

using Bytes = std::span<const std::uint8_t>;

// A header field: where it stands and how many bytes it takes, little-endian.
struct Field {
  std::size_t at;
  std::size_t width;
};

namespace field {
inline constexpr Field version{0, 2};
inline constexpr Field file_size{2, 4};
inline constexpr Field copyright{6, 60};
inline constexpr Field type{66, 2};
inline constexpr Field points{68, 2};
inline constexpr Field vertical_resolution{70, 2};
inline constexpr Field horizontal_resolution{72, 2};
inline constexpr Field ascent{74, 2};
inline constexpr Field weight{83, 2};
inline constexpr Field charset{85, 1};
inline constexpr Field pixel_width{86, 2};
inline constexpr Field pixel_height{88, 2};
inline constexpr Field pitch_and_family{90, 1};
inline constexpr Field average_width{91, 2};
inline constexpr Field maximum_width{93, 2};
inline constexpr Field first_char{95, 1};
inline constexpr Field last_char{96, 1};
inline constexpr Field default_char{97, 1};
inline constexpr Field break_char{98, 1};
inline constexpr Field width_bytes{99, 2};
inline constexpr Field face{105, 4};
inline constexpr Field bits_offset{113, 4};
}  // namespace field

inline constexpr unsigned version_2 = 0x0200;
inline constexpr unsigned version_3 = 0x0300;
inline constexpr unsigned vector_type = 1;  // the bit of the type field that makes a vector font
// A 2.0 character table follows the header at byte 118, an entry of a 2-byte
// width and a 2-byte offset a code; a 3.0 table at byte 148, offsets of 4.
inline constexpr std::size_t header_size_2 = 118;
inline constexpr std::size_t header_size_3 = 148;
inline constexpr std::size_t entry_size_2 = 4;
inline constexpr std::size_t entry_size_3 = 6;
inline constexpr std::size_t entry_width_size = 2;  // the width before the offset

// glyphpick takes the table's first entry for code 32, the space, whatever
// the font's first code; so fontprep's fonts hold codes 32 to 255.
inline constexpr int first_code = 32;
inline constexpr int last_code = 255;

// The rows of a font's glyph that glyphpick keeps, 2 to 10, as
// glyph_file::font_rows names them, and how many they are.
inline constexpr int first_kept_row = static_cast<int>(glyph_file::font_rows.front());
inline constexpr int last_kept_row = static_cast<int>(glyph_file::font_rows.back());
inline constexpr int kept_row_count = last_kept_row - first_kept_row + 1;

// A 2.0 glyph offset is 16 bits: no glyph starts this far into a font.
inline constexpr std::size_t offset_reach = 0x10000;
// glyphpick reads a glyph down to its last record row.
inline constexpr std::size_t rows_read = glyph_file::font_rows.back() + 1;
// So nothing past this many bytes of a font is ever read.
inline constexpr std::size_t reach = offset_reach - 1 + rows_read;

using Record = std::array<std::uint8_t, glyph_file::record_size>;

struct CharacterRange {
  std::uint8_t first = 0;
  std::uint8_t last = 0;
};

// A font as glyphpick reads it, as a 2.0 font whatever its version, from the
// bytes read from the start of its file; a position past them reads as zero.
class RecordCutter {
 public:
  explicit RecordCutter(Bytes bytes)
      : bytes_(bytes), range_{byte_at(field::first_char.at), byte_at(field::last_char.at)} {
    if (range_.last < range_.first) return;
    const std::size_t codes =
        std::min<std::size_t>(range_.last - range_.first + 1u, offsets_.size());
    for (std::size_t k = 0; k < codes; ++k) {
      const std::size_t at = header_size_2 + k * entry_size_2 + entry_width_size;
      if (at + 2 > bytes_.size()) break;
      offsets_[k] = static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
      filled_ = k + 1;
    }
  }

  CharacterRange range() const { return range_; }

  // Where the glyph of listed byte c starts in the font: the offset in slot
  // c - 32 of the character table, as if every font began at the space,
  // whatever its first code. None for a byte below the space or past the
  // table's entries in the file.
  std::optional<std::uint16_t> glyph_offset(std::uint8_t c) const {
    if (c < first_code || static_cast<std::size_t>(c - first_code) >= filled_) return std::nullopt;
    return offsets_[c - first_code];
  }

  // Byte c's record; all zero for a byte without a glyph.
  Record record(std::uint8_t c) const {
    Record record{};
    const std::optional<std::uint16_t> offset = glyph_offset(c);
    if (!offset) return record;
    for (std::size_t row = 0; row < record.size(); ++row)
      record[row] = byte_at(*offset + glyph_file::font_rows[row]);
    return record;
  }

 private:
  std::uint8_t byte_at(std::size_t position) const {
    return position < bytes_.size() ? bytes_[position] : 0;
  }

  Bytes bytes_;
  CharacterRange range_;
  std::array<std::uint16_t, 256> offsets_{};
  std::size_t filled_ = 0;  // slots whose entry lies wholly inside the file
};

}  // namespace fnt

#endif
