/*
 * Builds a Windows 2.0 raster font in memory from drawn cells, and checks the bytes of such a font
 * for what glyphpick could not read rightly. Both directions go through one table of header
 * fields, which put writes and get reads, so a field's place is stated once. write_fnt works out
 * where each block starts before it fills any in, as the header and the character table both hold
 * offsets into the file. check_fnt returns its findings as text, and an empty list means that none
 * of its tests failed.
 */
#include "fnt.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "glyph_file.h"

namespace fontprep {
namespace {

// Header fields: where each stands and how wide it is.
struct Field {
  std::size_t at;
  int width;
};
constexpr Field version{0, 2};
constexpr Field file_size{2, 4};
constexpr Field copyright{6, 60};
constexpr Field type{66, 2};
constexpr Field points{68, 2};
constexpr Field vertical_resolution{70, 2};
constexpr Field horizontal_resolution{72, 2};
constexpr Field ascent{74, 2};
// Fields such as this one stand at odd offsets, so put and get go byte by byte instead of through
// a wider integer.
constexpr Field weight{83, 2};
constexpr Field charset{85, 1};
constexpr Field pixel_width{86, 2};
constexpr Field pixel_height{88, 2};
constexpr Field pitch_and_family{90, 1};
constexpr Field average_width{91, 2};
constexpr Field maximum_width{93, 2};
constexpr Field first_char{95, 1};
constexpr Field last_char{96, 1};
constexpr Field default_char{97, 1};
constexpr Field break_char{98, 1};
constexpr Field width_bytes{99, 2};
constexpr Field face_offset{105, 4};
constexpr Field bits_offset{113, 4};

constexpr std::size_t header_size = 118;  // the character table follows
constexpr std::size_t entry_size = 4;     // a 2.0 entry: width, then offset, 2 bytes each
constexpr unsigned version_2 = 0x0200;
constexpr unsigned raster_type = 0;
constexpr unsigned vector_bit = 1;
constexpr unsigned glyphpick_first_code = 32;
// glyphpick reads a glyph up to its last record row; a font needs them all
// its own.
constexpr unsigned glyphpick_rows = glyph_file::font_rows.back() + 1;
constexpr unsigned glyphpick_width = 8;
// A 16-bit glyph offset reaches no further.
constexpr std::size_t offset_reach = 0x10000;

constexpr unsigned pixels = cell_width;
constexpr unsigned rows = cell_height;
constexpr unsigned glyphs = std::tuple_size_v<Cells> + 1;  // and the closing entry's blank glyph
constexpr unsigned resolution = 96;
constexpr unsigned normal_weight = 400;
constexpr unsigned modern_fixed_pitch = 0x30;
constexpr unsigned oem_charset = 255;

// Windows' character set number of a code page; OEM, the font's own, for a
// code page Windows fonts have no number for.
unsigned charset_of(std::string codepage) {
  // Punctuation and case are dropped first, so that spellings of one code page meet in one key:
  // "windows-1252" becomes "WINDOWS1252", then "CP1252", and gives 0.
  std::erase_if(codepage, [](unsigned char c) { return !std::isalnum(c); });
  std::transform(codepage.begin(), codepage.end(), codepage.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (codepage.starts_with("WINDOWS")) codepage = "CP" + codepage.substr(7);
  static const std::map<std::string, unsigned> charsets = {
      {"CP1252", 0},   {"CP1250", 238}, {"CP1251", 204}, {"CP1253", 161},
      {"CP1254", 162}, {"CP1255", 177}, {"CP1256", 178}, {"CP1257", 186},
      {"CP1258", 163}, {"CP874", 222},  {"CP437", 255},  {"IBM437", 255},
  };
  const auto found = charsets.find(codepage);
  return found == charsets.end() ? oem_charset : found->second;
}

// Writes the low byte first, whatever the host's byte order: version_2, 0x0200, is stored as 00
// 02. Bits of the value above the field's width are dropped, and the field must lie within the
// font, as nothing here checks it.
void put(std::vector<std::uint8_t>& font, Field field, std::uint32_t value) {
  for (int i = 0; i < field.width; ++i) font[field.at + i] = value >> (8 * i) & 0xFF;
}

std::uint32_t get(std::span<const std::uint8_t> font, Field field) {
  std::uint32_t value = 0;
  // Goes from the highest byte down, so that the byte at field.at ends lowest, undoing put.
  for (int i = field.width - 1; i >= 0; --i) value = value << 8 | font[field.at + i];
  return value;
}

}  // namespace

std::vector<std::uint8_t> write_fnt(const Cells& cells, const FntFacts& facts) {
  // The blocks follow one another: header, character table, glyph rows at one byte each, then the
  // face name.
  const std::size_t bits_at = header_size + glyphs * entry_size;
  const std::size_t face_at = bits_at + glyphs * rows;
  // The bytes start as zero, which the rest relies on: header fields not set below, the closing
  // blank glyph and the zero that ends the face name are never written.
  std::vector<std::uint8_t> font(face_at + facts.face.size() + 1);
  put(font, version, version_2);
  put(font, file_size, static_cast<std::uint32_t>(font.size()));
  // Cut to the field's 60 bytes, or a long face name would run on into the type field behind it.
  const std::string notice = ("Made by fontprep from " + facts.face).substr(0, copyright.width);
  std::copy(notice.begin(), notice.end(), font.begin() + copyright.at);
  put(font, type, raster_type);
  // A point is 1/72 inch, so 16 rows at 96 to the inch would be 12 points.
  put(font, points, rows * 72 / resolution);
  put(font, vertical_resolution, resolution);
  put(font, horizontal_resolution, resolution);
  put(font, ascent, static_cast<std::uint32_t>(facts.ascent));
  put(font, weight, normal_weight);
  put(font, charset, charset_of(facts.codepage));
  put(font, pixel_width, pixels);
  put(font, pixel_height, rows);
  put(font, pitch_and_family, modern_fixed_pitch);
  put(font, average_width, pixels);
  put(font, maximum_width, pixels);
  put(font, first_char, first_code);
  put(font, last_char, last_code);
  // Stored counted from the first character, not as a code: with a first code of 32, '?' (63) is
  // 31.
  put(font, default_char, '?' - first_code);
  put(font, break_char, ' ' - first_code);
  put(font, width_bytes, glyphs * pixels / 8);
  put(font, face_offset, static_cast<std::uint32_t>(face_at));
  put(font, bits_offset, static_cast<std::uint32_t>(bits_at));
  // The last turn is one past the cells: it writes a table entry like the others but copies no
  // rows.
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    const std::size_t entry = header_size + glyph * entry_size;
    const std::size_t bits = bits_at + glyph * rows;
    put(font, {entry, 2}, pixels);
    // The entry has two bytes for this, so each glyph must start below 65536.
    put(font, {entry + 2, 2}, static_cast<std::uint32_t>(bits));
    if (glyph < cells.size())
      std::copy(cells[glyph].begin(), cells[glyph].end(), font.begin() + bits);
  }
  std::copy(facts.face.begin(), facts.face.end(), font.begin() + face_at);
  return font;
}

std::vector<std::string> check_fnt(std::span<const std::uint8_t> font) {
  if (font.size() < header_size)
    return {"It is too short for an FNT font: " + std::to_string(font.size()) + " bytes"};
  std::vector<std::string> problems;
  const unsigned found_version = get(font, version);
  if (found_version != version_2) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "Version %u.%u, not 2.0: glyphpick reads it at the wrong places",
                  found_version >> 8, found_version & 0xFF);
    problems.push_back(text);
    // Stops here, since the tests below would read fields and entries at places that hold for 2.0
    // only.
    return problems;
  }
  if (get(font, type) & vector_bit) problems.push_back("A vector font, not a raster font");
  const unsigned first = get(font, first_char), last = get(font, last_char);
  if (first != glyphpick_first_code)
    problems.push_back("First code " + std::to_string(first) + ", not 32: every glyph shifts by " +
                       std::to_string(static_cast<int>(first) - 32) + " codes");
  if (get(font, pixel_height) < glyphpick_rows)
    problems.push_back("Glyphs " + std::to_string(get(font, pixel_height)) +
                       " rows high, fewer than 11: glyphpick reads into the next glyph");
  if (font.size() > offset_reach)
    problems.push_back("Longer than 64 KiB (" + std::to_string(font.size()) +
                       " bytes): 16-bit glyph offsets cannot reach past that");
  std::string wide, outside;
  // Entries are found by distance from the font's own first code, so a wrong first code does not
  // upset these tests. If last is below first, no entry is looked at.
  for (unsigned code = first; code <= last; ++code) {
    const std::size_t entry = header_size + (code - first) * entry_size;
    // Must come before the entry is read, as get does not check bounds. Codes already gone through
    // still have their findings reported after the loop.
    if (entry + entry_size > font.size()) {
      problems.push_back("The character table ends past the end of the file");
      break;
    }
    const unsigned width = get(font, {entry, 2}), offset = get(font, {entry + 2, 2});
    if (width > glyphpick_width) wide += " " + std::to_string(code);
    // Counts the rows glyphpick reads, not the font's stated height: an offset 5 bytes before the
    // end fails however low the glyphs are.
    if (offset + glyphpick_rows > font.size()) outside += " " + std::to_string(code);
  }
  if (!wide.empty()) problems.push_back("Glyphs wider than 8 pixels, codes" + wide);
  if (!outside.empty()) problems.push_back("Glyph bytes past the end of the file, codes" + outside);
  return problems;
}

}  // namespace fontprep
