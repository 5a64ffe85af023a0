// The font formats the kit knows, each by what its bytes look like and a
// short name for a person ("a TrueType font"). Each test stands on its own:
// bytes that two of them claim are neither, so no order among them matters.
// fontprep picks its reader by them; glyphview tells a font from a glyph
// file by them.
#ifndef FORMATS_FORMATS_H
#define FORMATS_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

using Bytes = std::span<const std::uint8_t>;

enum class Format {
  gzip,  // gzip-compressed data, of any of the others
  psf1,  // console fonts
  psf2,
  bdf,  // X11 fonts
  pcf,
  fnt2,  // Windows raster fonts, alone
  fnt3,
  fon,       // a Windows program file, holding such fonts
  truetype,  // TrueType and OpenType fonts and collections
  opentype,
  collection,
  woff,
  yaff,  // text fonts
  unifont_hex,
};

// Every format, in the order of the list above.
std::span<const Format> all_formats();

// The one format whose bytes these are, if exactly one claims them.
std::optional<Format> recognise(Bytes bytes);
// The same for the bytes of a file named `name`: a name that ends in .yaff
// or .yaff.gz is a yaff's, whatever its text starts with, where its bytes
// are not gzip's.
std::optional<Format> recognise(Bytes bytes, std::string_view name);

// The format of a file `name` of `size` bytes that starts with `start` (64
// KiB of it, say), where it is a font: the format recognise() finds, where the
// header its signature starts holds together (its fields agree with each
// other and with the file's size). A file that only starts as a font does,
// as a glyph file of any records may, is none.
std::optional<Format> font_format(Bytes start, std::uint64_t size, std::string_view name);

// gzip data decompressed as gzip -d does it, members one after another
// making one file, up to `limit` bytes; the bytes of anything else as they
// are. Without zlib (a kit built without it) gzip data is `unread`.
struct Gunzipped {
  enum Status { whole, too_large, broken, unread } status;
  std::vector<std::uint8_t> bytes;
};
Gunzipped gunzip(Bytes bytes, std::size_t limit);

// The format's name, after "is": "a console font", "an X11 BDF font".
std::string_view name(Format format);

// Whether the table directory that a TrueType or OpenType font's `bytes`
// start with names bitmaps and no outlines, or none but empty: the glyphs
// are those of the sizes the font holds, of which a conversion picks one.
bool bitmaps_alone(Bytes bytes);

// What --strike picks of a font of `format`, whose bytes start with
// `start`, where the font may hold several: "font" of a .fon file or a font
// collection, "size" of a TrueType or OpenType font of bitmaps alone;
// nullopt where it holds one font of one size.
std::optional<std::string_view> picked_by_strike(Format format, Bytes start);

// The file an operand that names a font means, as glyphpick takes a font's
// name: standard input for "-", the file of that name where there is one
// that is no folder, else NAME.fnt where there is one ("vga8" for
// vga8.fnt), else the name as typed, for the failure to name.
std::string font_file(const std::string& operand);

// The lines of a text, after a UTF-8 byte order mark, each without its line
// end: a line feed, a carriage return, or both. Recognising a text format
// and reading it split it alike.
class TextLines {
 public:
  explicit TextLines(std::string_view text);
  // The next line, or nullopt at the end.
  std::optional<std::string_view> next();

 private:
  std::string_view text_;
};

// Whether each character of `text` is a hexadecimal digit.
bool hex_digits(std::string_view text);

// A line of Unifont's .hex: the code point in 4 to 6 hexadecimal digits, a
// colon, and the glyph's 16 rows in 32 or 64 hexadecimal digits, for a glyph
// 8 or 16 pixels wide. Empty lines stand between them; the first other line
// is a glyph.
inline constexpr std::size_t hex_rows = 16;
inline constexpr std::size_t hex_shortest_code = 4;
inline constexpr std::size_t hex_longest_code = 6;

}  // namespace formats

#endif
