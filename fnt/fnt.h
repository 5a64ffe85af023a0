// Windows FNT raster fonts, 2.0 and 3.0, laid out as fnt_layout.h says:
// reading a font's header and glyphs, writing the font fontprep makes, the
// checks that tell whether glyphpick reads a font right, and the character
// set numbers of code pages.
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

#include "fnt_layout.h"

namespace fnt {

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

// The font fontprep writes: codes first_code to last_code, each glyph 8
// pixels wide and 12 rows high, one byte a row, most significant bit
// leftmost.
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

// The 12 rows of each code 32 to 255 from where glyphpick finds its glyph
// in `font`, the first bytes of a font's file: the character table's slot
// of the code less 32, whatever the font's first code. Rows past those
// bytes, and every row of a code the table has no slot for, are blank.
Cells cells_as_read(Bytes font);

// What in a font of `file_size` bytes would make glyphpick's records
// wrong, a line each; none for a font glyphpick reads right. `font` holds
// the file's first bytes: all of them, or at least the `reach` glyphpick
// reads.
std::vector<std::string> check(Bytes font, std::uint64_t file_size);
// The same of a font all of whose bytes `font` holds.
inline std::vector<std::string> check(Bytes font) { return check(font, font.size()); }

// The codes of a 2.0 font whose glyphs have set pixels glyphpick does not
// keep: in rows other than 2 to 10, or in columns past the eighth.
std::vector<int> cut_glyphs(Bytes font);

// The code page iconv knows for a Windows character set number; nullopt
// for a number with none.
std::optional<std::string_view> codepage_of(unsigned charset);
// The character set number of a code page, named as iconv names it in any
// of its spellings (CP1252, WINDOWS-1252, cp1252); OEM, the font's own, for
// a code page Windows fonts have no number for.
unsigned charset_of(std::string_view codepage);

}  // namespace fnt

#endif
