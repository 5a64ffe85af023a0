/*
 * Turns a bitmap font held in memory into the bytes of an FNT 2.0 file, and reads such a font from
 * a text drawing. An Fnt comes from parse_drawing or Fnt::numbered and goes to build, which lays
 * the file out as header, character table, one bitmap per code, a blank bitmap and the face name.
 * build and glyph_offset rest on the same layout constants, so the two must change together. Input
 * that breaks the rules ends in an exception, not in a partial font.
 */
#include "fnt.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

namespace kit {
namespace {

constexpr std::size_t header_size = 118;
constexpr std::size_t entry_size = 4;
constexpr int pixel_width = 8;
constexpr std::string_view copyright = "Drawn for the tests of the vexol kit";
constexpr std::string_view face = "Mini";

// Stores the low `width` bytes of value, least significant first, over bytes that must already
// exist: 0x0200 in 2 bytes becomes 00 02.
void put(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The character table has an entry more than the font has codes.
std::size_t table_entries(const Fnt& font) { return font.last - font.first + 2u; }

}  // namespace

// For codes 32 to 255 the table has 225 entries, so the bitmaps start at 118 + 225 * 4 = 1018, and
// code 65 with 10 rows lies at 1018 + 33 * 10 = 1348.
std::size_t Fnt::glyph_offset(int code) const {
  return header_size + table_entries(*this) * entry_size + (code - first) * height();
}

Fnt Fnt::numbered(std::uint8_t first, std::uint8_t last, std::size_t height) {
  Fnt font{first, last, {}};
  for (int code = first; code <= last; ++code) {
    std::string rows(height, '\0');
    for (std::size_t row = 0; row < height; ++row) rows[row] = static_cast<char>(code + row);
    font.glyphs.push_back(rows);
  }
  return font;
}

std::string build(const Fnt& font) {
  const std::size_t codes = font.last - font.first + 1u;
  // Codes 33 to 32 give a count of 0, which an empty glyph list would match, so the order of the
  // codes is tested too.
  if (font.last < font.first || font.glyphs.size() != codes)
    throw std::invalid_argument("a font needs one glyph per code");
  const std::size_t bitmaps_at = font.glyph_offset(font.first);
  const std::size_t blank_at = bitmaps_at + codes * font.height();
  const std::size_t face_at = blank_at + font.height();
  if (face_at > 0xFFFF) throw std::invalid_argument("glyph offsets are 16 bits");

  std::string bytes(face_at, '\0');
  put(bytes, 0, 0x0200, 2);  // version 2.0
  bytes.replace(6, copyright.size(), copyright);
  put(bytes, 68, static_cast<std::uint32_t>(font.height()), 2);          // points
  put(bytes, 70, 96, 2);                                                 // vertical resolution
  put(bytes, 72, 96, 2);                                                 // horizontal resolution
  put(bytes, 74, static_cast<std::uint32_t>(font.height() * 3 / 4), 2);  // ascent
  put(bytes, 83, 400, 2);                                                // weight: regular
  put(bytes, 86, pixel_width, 2);
  put(bytes, 88, static_cast<std::uint32_t>(font.height()), 2);
  put(bytes, 91, pixel_width, 2);  // average width
  put(bytes, 93, pixel_width, 2);  // maximum width
  put(bytes, 95, font.first, 1);
  put(bytes, 96, font.last, 1);
  // Rounded up to an even number: 3 codes give 4, and 224 stay 224.
  put(bytes, 99, static_cast<std::uint32_t>((codes + 1) / 2 * 2), 2);  // bytes per row
  put(bytes, 105, static_cast<std::uint32_t>(face_at), 4);
  put(bytes, 113, static_cast<std::uint32_t>(bitmaps_at), 4);
  // The entry after the last code points at the blank bitmap.
  for (std::size_t k = 0; k < table_entries(font); ++k) {
    const std::size_t at = header_size + k * entry_size;
    put(bytes, at, pixel_width, 2);
    put(bytes, at + 2,
        static_cast<std::uint32_t>(k < codes ? bitmaps_at + k * font.height() : blank_at), 2);
  }
  for (std::size_t k = 0; k < codes; ++k) {
    // Tested before the copy, since a glyph of another length would shift everything behind it.
    if (font.glyphs[k].size() != font.height())
      throw std::invalid_argument("every glyph needs the same number of rows");
    bytes.replace(bitmaps_at + k * font.height(), font.height(), font.glyphs[k]);
  }
  bytes += face;
  bytes += '\0';
  put(bytes, 2, static_cast<std::uint32_t>(bytes.size()), 4);
  return bytes;
}

Fnt parse_drawing(std::string_view drawing) {
  std::map<int, std::string> drawn;
  // Points into the map, whose elements stay in place while others are added.
  std::string* glyph = nullptr;
  for (int number = 1; !drawing.empty(); ++number) {
    const std::size_t end = std::min(drawing.find('\n'), drawing.size());
    const std::string_view line = drawing.substr(0, end);
    // Drops the newline as well, or just the text when the last line has none.
    drawing.remove_prefix(std::min(end + 1, drawing.size()));
    const auto fault = [number](const char* what) {
      return std::runtime_error("drawing line " + std::to_string(number) + ": " + what);
    };
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      int code = 0;
      std::from_chars(line.data(), line.data() + line.size(), code);
      if (code > 255 || drawn.contains(code)) throw fault("a code from 0 to 255, drawn once");
      glyph = &drawn[code];
    } else if (!line.empty() && line.find_first_not_of("#.") == std::string_view::npos) {
      if (glyph == nullptr) throw fault("a pixel row before any code");
      if (line.size() > pixel_width) throw fault("a row wider than 8 pixels");
      std::uint8_t row = 0;
      // The leftmost pixel is the highest bit, so "#.##" gives 0x80 + 0x20 + 0x10 = 0xB0, and a
      // short row is blank on its right.
      for (std::size_t x = 0; x < line.size(); ++x)
        if (line[x] == '#') row |= static_cast<std::uint8_t>(0x80 >> x);
      glyph->push_back(static_cast<char>(row));
    }
  }
  if (drawn.empty()) throw std::runtime_error("drawing has no glyph");

  Fnt font{static_cast<std::uint8_t>(drawn.begin()->first),
           static_cast<std::uint8_t>(drawn.rbegin()->first),
           {}};
  // The lowest code drawn sets the height that the gaps are filled to and the other glyphs are
  // held to.
  const std::size_t height = drawn.begin()->second.size();
  for (int code = font.first; code <= font.last; ++code) {
    const auto found = drawn.find(code);
    font.glyphs.push_back(found == drawn.end() ? std::string(height, '\0') : found->second);
    if (font.glyphs.back().size() != height)
      throw std::runtime_error("glyph " + std::to_string(code) + " has a different height");
  }
  return font;
}

}  // namespace kit
