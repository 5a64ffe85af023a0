/*
 * Makes font data for tests in several forms: FNT 2.0 files, the cells that fnt.h works with, and
 * gzip data. A font passes from parse_drawing or Fnt::numbered into an Fnt, and build turns that
 * into file bytes, with field positions and sizes taken from fnt.h. cells_of and stored_gzip stand
 * apart from that path, and no state is shared between calls. build and glyph_offset must agree on
 * the layout, because build takes the start of its bitmaps from glyph_offset.
 */
#include "font_builder.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <stdexcept>

#include "fnt.h"

namespace kit {
namespace {

using fnt::entry_size_2;
using fnt::header_size_2;
namespace field = fnt::field;

constexpr int pixel_width = 8;
constexpr std::string_view copyright = "Drawn for the tests of the vexol kit";
constexpr std::string_view face = "Mini";

// Makes a fresh view of the string for each write, so it stays right after the string has grown
// and moved.
void put(std::string& bytes, fnt::Field field, std::uint32_t value) {
  fnt::put(std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()), field, value);
}

// The character table has an entry more than the font has codes.
std::size_t table_entries(const Fnt& font) { return font.last - font.first + 2u; }

}  // namespace

// Codes 65 to 67 need 4 table entries, so with 10 rows the glyph of code 66 starts 4 *
// entry_size_2 + 10 bytes after the header.
std::size_t Fnt::glyph_offset(int code) const {
  return header_size_2 + table_entries(*this) * entry_size_2 + (code - first) * height();
}

Fnt Fnt::numbered(std::uint8_t first, std::uint8_t last, std::size_t height) {
  Fnt font{first, last, {}};
  for (int code = first; code <= last; ++code) {
    std::string rows(height, '\0');
    // The cast keeps the low byte, so the rows of code 255 begin 255, 0, 1.
    for (std::size_t row = 0; row < height; ++row) rows[row] = static_cast<char>(code + row);
    font.glyphs.push_back(rows);
  }
  return font;
}

std::string build(const Fnt& font) {
  const std::size_t codes = font.last - font.first + 1u;
  if (font.last < font.first || font.glyphs.size() != codes)
    throw std::invalid_argument("a font needs one glyph per code");
  // The first code adds nothing to the offset, which leaves the end of the character table.
  const std::size_t bitmaps_at = font.glyph_offset(font.first);
  const std::size_t blank_at = bitmaps_at + codes * font.height();
  const std::size_t face_at = blank_at + font.height();
  // Every bitmap begins at or before face_at, so this one test covers all the offsets in the
  // table.
  if (face_at > 0xFFFF) throw std::invalid_argument("glyph offsets are 16 bits");

  std::string bytes(face_at, '\0');
  put(bytes, field::version, fnt::version_2);
  // Replaces as many bytes as it inserts, so nothing after the text moves and the rest of the
  // field stays zero.
  bytes.replace(field::copyright.at, copyright.size(), copyright);
  put(bytes, field::points, static_cast<std::uint32_t>(font.height()));
  put(bytes, field::vertical_resolution, 96);
  put(bytes, field::horizontal_resolution, 96);
  // Whole-number division rounds down: 10 rows give an ascent of 7.
  put(bytes, field::ascent, static_cast<std::uint32_t>(font.height() * 3 / 4));
  put(bytes, field::weight, 400);  // regular
  put(bytes, field::pixel_width, pixel_width);
  put(bytes, field::pixel_height, static_cast<std::uint32_t>(font.height()));
  put(bytes, field::average_width, pixel_width);
  put(bytes, field::maximum_width, pixel_width);
  put(bytes, field::first_char, font.first);
  put(bytes, field::last_char, font.last);
  put(bytes, field::width_bytes, static_cast<std::uint32_t>((codes + 1) / 2 * 2));
  put(bytes, field::face, static_cast<std::uint32_t>(face_at));
  put(bytes, field::bits_offset, static_cast<std::uint32_t>(bitmaps_at));
  for (std::size_t k = 0; k < table_entries(font); ++k) {
    const std::size_t at = header_size_2 + k * entry_size_2;
    put(bytes, {at, 2}, pixel_width);
    put(bytes, {at + 2, 2},
        static_cast<std::uint32_t>(k < codes ? bitmaps_at + k * font.height() : blank_at));
  }
  for (std::size_t k = 0; k < codes; ++k) {
    // The table above already holds offsets worked out from one common height, so a glyph of
    // another size cannot be let in.
    if (font.glyphs[k].size() != font.height())
      throw std::invalid_argument("every glyph needs the same number of rows");
    bytes.replace(bitmaps_at + k * font.height(), font.height(), font.glyphs[k]);
  }
  bytes += face;
  bytes += '\0';
  // Written last because the size counts the face name and its closing zero.
  put(bytes, field::file_size, static_cast<std::uint32_t>(bytes.size()));
  return bytes;
}

Fnt parse_drawing(std::string_view drawing) {
  std::map<int, std::string> drawn;
  std::string* glyph = nullptr;
  for (int number = 1; !drawing.empty(); ++number) {
    // Without a newline find gives npos, and min turns that into the end of the text.
    const std::size_t end = std::min(drawing.find('\n'), drawing.size());
    const std::string_view line = drawing.substr(0, end);
    drawing.remove_prefix(std::min(end + 1, drawing.size()));
    const auto fault = [number](const char* what) {
      return std::runtime_error("drawing line " + std::to_string(number) + ": " + what);
    };
    // A digit in the first column decides it. Reading stops at the first character that is no
    // digit, so "65 A" begins code 65 and the rest is a remark.
    if (!line.empty() && line[0] >= '0' && line[0] <= '9') {
      int code = 0;
      std::from_chars(line.data(), line.data() + line.size(), code);
      if (code > 255 || drawn.contains(code)) throw fault("a code from 0 to 255, drawn once");
      // Creates the glyph with no rows yet. The pointer stays valid as more codes are added,
      // because map elements do not move.
      glyph = &drawn[code];
    } else if (!line.empty() && line.find_first_not_of("#.") == std::string_view::npos) {
      if (glyph == nullptr) throw fault("a pixel row before any code");
      if (line.size() > pixel_width) throw fault("a row wider than 8 pixels");
      std::uint8_t row = 0;
      for (std::size_t x = 0; x < line.size(); ++x)
        if (line[x] == '#') row |= static_cast<std::uint8_t>(0x80 >> x);
      // Rows join the code begun last, even when a blank line or a comment stands between them.
      glyph->push_back(static_cast<char>(row));
    }
  }
  if (drawn.empty()) throw std::runtime_error("drawing has no glyph");

  Fnt font{static_cast<std::uint8_t>(drawn.begin()->first),
           static_cast<std::uint8_t>(drawn.rbegin()->first),
           {}};
  const std::size_t height = drawn.begin()->second.size();
  // Drawing codes 65 and 67 also yields a blank 66, which gives build its one glyph per code.
  for (int code = font.first; code <= font.last; ++code) {
    const auto found = drawn.find(code);
    font.glyphs.push_back(found == drawn.end() ? std::string(height, '\0') : found->second);
    if (font.glyphs.back().size() != height)
      throw std::runtime_error("glyph " + std::to_string(code) + " has a different height");
  }
  return font;
}

// Glyph codes must lie in the range that Cells covers, since they index it directly. Ink is added
// with OR, so two drawings of one code are merged.
fnt::Cells cells_of(const std::vector<DrawnCell>& glyphs) {
  fnt::Cells cells{};
  for (const DrawnCell& glyph : glyphs)
    // Rows past the cell's last are drawn nowhere.
    for (std::size_t y = 0; y < glyph.rows.size() && glyph.top + y < fnt::cell_height; ++y)
      for (std::size_t x = 0; x < glyph.rows[y].size(); ++x)
        if (glyph.rows[y][x] == '#')
          cells[glyph.code - fnt::first_code][glyph.top + y] |=
              static_cast<std::uint8_t>(0x80 >> x);
  return cells;
}

// Works out the CRC-32 bit by bit, low bit first, starting from all ones and inverted at the end.
// No bytes at all thus give a CRC of 0.
std::string stored_gzip(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<std::uint8_t>(c);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ ((crc & 1) != 0 ? 0xEDB88320 : 0);
  }
  const auto little_endian = [](std::uint32_t value, int size) {
    std::string field;
    // The cast keeps the low byte of each shift, so the length 5 becomes 05 00 and its complement
    // FA FF.
    for (int n = 0; n < size; ++n) field += static_cast<char>(value >> (8 * n));
    return field;
  };
  // A header of no name or time, then one final stored block: its length
  // and the length's complement (so at most 65535 bytes), the bytes, and
  // the trailer: their CRC-32 and length.
  const auto size = static_cast<std::uint32_t>(bytes.size());
  // The count of 11 is needed because the text holds zero bytes, at the first of which a plain C
  // string would end.
  return std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x01", 11) + little_endian(size, 2) +
         little_endian(~size, 2) + bytes + little_endian(~crc, 4) + little_endian(size, 4);
}

}  // namespace kit
