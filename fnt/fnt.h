// The Windows FNT raster font layout, 2.0 and 3.0: where each header field
// stands, reading a font's header and glyphs, writing the font fontprep
// makes, the checks that tell whether glyphpick reads a font right, and the
// character set numbers of code pages.
#ifndef FNT_FNT_H
#define FNT_FNT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The value of `field` in `font`, which must hold it.
std::uint32_t get(Bytes font, Field field);
void put(std::span<std::uint8_t> font, Field field, std::uint32_t value);

// What a font's header says, as read, whether or not it is true.
struct Header {
  unsigned version;
  std::uint32_t file_size;
  bool vector;
  unsigned ascent;
  unsigned charset;
  unsigned pixel_height;
  unsigned first;
  unsigned last;
  std::size_t table_at;    // the character table's first entry
  std::size_t entry_size;  // and its entries' size
};

// The header of a 2.0 or 3.0 font; nullopt for bytes that begin no such
// header.
std::optional<Header> read_header(Bytes font);

// A character table entry: the glyph's width in pixels and where its
// bitmap starts in the file.
struct Entry {
  unsigned width;
  std::uint32_t offset;
};

// The entry of the `index`th code from the first; nullopt where it lies
// past the end of the file.
std::optional<Entry> entry(Bytes font, const Header& header, unsigned index);

// The font fontprep writes: codes 32 to 255, each glyph 8 pixels wide and
// 12 rows high, one byte a row, most significant bit leftmost.
inline constexpr int first_code = 32;
inline constexpr int last_code = 255;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 12;
using Cell = std::array<std::uint8_t, cell_height>;
using Cells = std::array<Cell, last_code - first_code + 1>;

struct Facts {
  std::string face;      // the family name
  std::string codepage;  // the code page of the codes, for the character set field
  int ascent;            // rows from the top down to the baseline
};

// A complete FNT 2.0 raster font of codes 32 to 255, 8 x 12 pixels each.
std::vector<std::uint8_t> write(const Cells& cells, const Facts& facts);

// The 12 rows of code `code` of a font as write() makes it; nullopt where
// the font holds no such glyph.
std::optional<Cell> cell(Bytes font, int code);

// What in `font` would make glyphpick's records wrong, a line each; none
// for a font glyphpick reads right.
std::vector<std::string> check(Bytes font);

// The code page iconv knows for a Windows character set number; nullopt
// for a number with none.
std::optional<std::string_view> codepage_of(unsigned charset);
// The character set number of a code page, named as iconv names it in any
// of its spellings (CP1252, WINDOWS-1252, cp1252); OEM, the font's own, for
// a code page Windows fonts have no number for.
unsigned charset_of(std::string_view codepage);

}  // namespace fnt

#endif
