/*
 * Assembles a 2.0 raster font in memory from 8 x 12 cells, and examines the bytes of existing
 * fonts. Functions that walk a font's own character table start from read_header, which settles by
 * version where the table stands and how large its entries are, and then take entries by their
 * distance from the font's first code. cells_as_read goes through RecordCutter instead, which
 * counts slots from code 32 whatever the first code is. The code page functions search one
 * constant table in both directions. No state is kept between calls: results depend on the
 * arguments alone.
 */
#include "fnt.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "bytes.h"
#include "first_few.h"
#include "glyph_file.h"

namespace fnt {
namespace {

constexpr unsigned raster_type = 0;
// A record row is one byte: glyphpick keeps no more of a glyph's width.
constexpr unsigned glyphpick_width = cell_width;

constexpr unsigned glyphs = std::tuple_size_v<Cells> + 1;  // and the closing entry's blank glyph
constexpr unsigned resolution = 96;
constexpr unsigned normal_weight = 400;
constexpr unsigned modern_fixed_pitch = 0x30;
// Doubles as the answer of charset_of for a code page the table below lacks, so 255 may stand for
// CP437 or for an unknown name.
constexpr unsigned oem_charset = 255;
// Windows keeps 31 bytes of a face name, and a longer one could carry the
// font past the 64 KiB its glyph offsets reach.
constexpr std::size_t longest_face = 31;

struct Charset {
  unsigned number;
  // Must be spelled as canonical() returns names, since charset_of compares the two exactly.
  std::string_view codepage;
};
// Windows' character sets and the code page of each.
constexpr std::array<Charset, 12> charsets = {{
    {0, "CP1252"},
    {77, "MACINTOSH"},
    {161, "CP1253"},
    {162, "CP1254"},
    {163, "CP1258"},
    {177, "CP1255"},
    {178, "CP1256"},
    {186, "CP1257"},
    {204, "CP1251"},
    {222, "CP874"},
    {238, "CP1250"},
    {255, "CP437"},
}};

// A code page's name as the table has it: letters and digits only, capital,
// WINDOWS- and IBM as CP.
std::string canonical(std::string_view name) {
  std::string canonical;
  // The casts to unsigned char matter: the cctype functions are undefined for negative values,
  // which a byte above 127 gives where char is signed.
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      canonical += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A prefix is replaced only when a digit follows it: "windows-1250" becomes "WINDOWS1250" and
  // then "CP1250", while a bare "WINDOWS" stays as it is and matches no table entry.
  for (const std::string_view prefix : {"WINDOWS", "IBM"})
    if (canonical.starts_with(prefix) && canonical.size() > prefix.size() &&
        std::isdigit(static_cast<unsigned char>(canonical[prefix.size()])))
      canonical = "CP" + canonical.substr(prefix.size());
  return canonical;
}

}  // namespace

std::uint32_t get(Bytes font, Field field) {
  return util::little_endian(font, field.at, field.width);
}

void put(std::span<std::uint8_t> font, Field field, std::uint32_t value) {
  util::put_little_endian(font, field.at, field.width, value);
}

std::optional<Header> read_header(Bytes font) {
  // The shorter 2.0 header is enough for every field read here, in either version. A 3.0 font that
  // ends before its table still yields a header, and entry() then returns nullopt.
  if (font.size() < header_size_2) return std::nullopt;
  Header header;
  header.version = get(font, field::version);
  if (header.version != version_2 && header.version != version_3) return std::nullopt;
  const bool three = header.version == version_3;
  header.file_size = get(font, field::file_size);
  header.vector = (get(font, field::type) & vector_type) != 0;
  header.ascent = get(font, field::ascent);
  header.charset = get(font, field::charset);
  header.pixel_height = get(font, field::pixel_height);
  header.first = get(font, field::first_char);
  header.last = get(font, field::last_char);
  header.table_at = three ? header_size_3 : header_size_2;
  header.entry_size = three ? entry_size_3 : entry_size_2;
  return header;
}

std::optional<Entry> entry(Bytes font, const Header& header, unsigned index) {
  const std::size_t at = header.table_at + std::size_t{index} * header.entry_size;
  // The whole entry must fit, not just its start, because both of its numbers are read below. The
  // offset takes what the width leaves: 2 bytes in a 2.0 entry, 4 in a 3.0 one.
  if (at + header.entry_size > font.size()) return std::nullopt;
  return Entry{.width = util::little_endian(font, at, 2),
               .offset = util::little_endian(font, at + 2, header.entry_size - 2)};
}

// The parts follow one another without gaps: the header, 225 table entries from byte 118, 225
// bitmaps of 12 bytes from byte 1018, then the face name from byte 3718 and its NUL.
std::vector<std::uint8_t> write(const Cells& cells, const Facts& facts) {
  const std::size_t bits_at = header_size_2 + glyphs * entry_size_2;
  const std::size_t face_at = bits_at + glyphs * cell_height;
  const std::string face = facts.face.substr(0, longest_face);
  // The vector starts out all zero, and the rest relies on it: the header bytes no field sets, the
  // closing entry's blank glyph and the NUL after the face name are never written explicitly.
  std::vector<std::uint8_t> font(face_at + face.size() + 1);
  // From the last field to the first: a field written too wide would be
  // overwritten by none, and show.
  put(font, field::bits_offset, static_cast<std::uint32_t>(bits_at));
  put(font, field::face, static_cast<std::uint32_t>(face_at));
  put(font, field::width_bytes, glyphs * cell_width / 8);
  // This field and the next count from the first code, not from zero: the space is stored as 0 and
  // the question mark as 63 - 32 = 31.
  put(font, field::break_char, ' ' - first_code);
  put(font, field::default_char, '?' - first_code);
  put(font, field::last_char, last_code);
  put(font, field::first_char, first_code);
  put(font, field::maximum_width, cell_width);
  put(font, field::average_width, cell_width);
  put(font, field::pitch_and_family, modern_fixed_pitch);
  put(font, field::pixel_height, cell_height);
  put(font, field::pixel_width, cell_width);
  put(font, field::charset, charset_of(facts.codepage));
  put(font, field::weight, normal_weight);
  put(font, field::ascent, static_cast<std::uint32_t>(facts.ascent));
  put(font, field::horizontal_resolution, resolution);
  put(font, field::vertical_resolution, resolution);
  // Multiplying before dividing keeps the integer result: 12 * 72 / 96 is 9, whereas 72 / 96 alone
  // would be 0.
  put(font, field::points, cell_height * 72 / resolution);
  put(font, field::type, raster_type);
  // The cut keeps the notice out of the type field that follows at byte 66, already written by
  // now.
  const std::string notice = ("Made by fontprep from " + face).substr(0, field::copyright.width);
  std::ranges::copy(notice, font.begin() + field::copyright.at);
  put(font, field::file_size, static_cast<std::uint32_t>(font.size()));
  put(font, field::version, version_2);
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    const std::size_t entry = header_size_2 + glyph * entry_size_2;
    const std::size_t bits = bits_at + glyph * cell_height;
    util::put_little_endian(font, entry, 2, cell_width);
    util::put_little_endian(font, entry + 2, 2, static_cast<std::uint32_t>(bits));
    // The last round has no cell, so its entry points at rows left zero. For 'A', glyph 33, the
    // entry is at byte 250 and the rows at byte 1414.
    if (glyph < cells.size()) std::ranges::copy(cells[glyph], font.begin() + bits);
  }
  std::ranges::copy(face, font.begin() + face_at);
  return font;
}

std::optional<Cell> cell(Bytes font, int code) {
  const std::optional<Header> header = read_header(font);
  // Compared as int, so that a negative code fails the first test instead of turning into a huge
  // unsigned number. Past this point code - first cannot be negative.
  if (!header || code < static_cast<int>(header->first) || code > static_cast<int>(header->last))
    return std::nullopt;
  const std::optional<Entry> found = entry(font, *header, code - header->first);
  if (!found || found->offset + cell_height > font.size()) return std::nullopt;
  Cell rows;
  std::copy_n(font.begin() + found->offset, cell_height, rows.begin());
  return rows;
}

Cells cells_as_read(Bytes font) {
  const RecordCutter cutter(font);
  Cells cells{};
  for (int code = first_code; code <= last_code; ++code) {
    const std::optional<std::uint16_t> offset =
        cutter.glyph_offset(static_cast<std::uint8_t>(code));
    if (!offset) continue;
    // A glyph that runs off the end keeps the rows that are there; the others stay zero from the
    // initialisation of cells.
    for (std::size_t row = 0; row < cell_height && *offset + row < font.size(); ++row)
      cells[code - first_code][row] = font[*offset + row];
  }
  return cells;
}

namespace {

// How many characters of codes a problem lists before it counts the rest.
constexpr std::size_t listed_width = 60;

// " 32 33 34 and 190 more", of codes there are
std::string listed(const std::vector<unsigned>& codes) {
  return " " + util::first_few(
                   codes.size(), codes.size(), " ",
                   [&](std::size_t n) { return std::to_string(codes[n]); },
                   [](const std::string& text, std::size_t shown) {
                     // The first code is listed however long it is. The added 1 is the leading
                     // space: twenty two-digit codes with 19 spaces between them make 59
                     // characters, 60 with that space, and still fit; a twenty-first would not.
                     return shown == 1 || text.size() + 1 <= listed_width;
                   });
}

}  // namespace

std::vector<std::string> check(Bytes font, std::uint64_t file_size) {
  if (file_size < header_size_2)
    return {"It is too short for an FNT font: " + std::to_string(file_size) + " bytes"};
  const unsigned found_version = get(font, field::version);
  // Returns at once, since the checks below read the table by the 2.0 layout. The high byte is the
  // major version and the low byte the minor: 0x0201 is told as 2.1.
  if (found_version != version_2)
    return {"Version " + std::to_string(found_version >> 8) + "." +
            std::to_string(found_version & 0xFF) +
            ", not 2.0: glyphpick reads it at the wrong places"};
  // Dereferenced without a test because read_header fails only on a short font or another version,
  // both ruled out above, given that `font` holds the file's first bytes as the header demands.
  const Header header = *read_header(font);
  std::vector<std::string> problems;
  if (header.vector) problems.push_back("A vector font, not a raster font");
  if (static_cast<int>(header.first) != first_code)
    problems.push_back("First code " + std::to_string(header.first) + ", not " +
                       std::to_string(first_code) + ": every glyph shifts by " +
                       std::to_string(static_cast<int>(header.first) - first_code) + " codes");
  if (header.pixel_height < rows_read)
    problems.push_back("Glyphs " + std::to_string(header.pixel_height) + " rows high, fewer than " +
                       std::to_string(rows_read) + ": glyphpick reads into the next glyph");
  if (file_size > offset_reach)
    problems.push_back("Longer than " + std::to_string(offset_reach >> 10) + " KiB (" +
                       std::to_string(file_size) +
                       " bytes): 16-bit glyph offsets cannot reach past that");
  std::vector<unsigned> wide, outside;
  bool inked = false;  // some glyph has a pixel in the rows glyphpick keeps
  for (unsigned code = header.first; code <= header.last; ++code) {
    const std::optional<Entry> found = entry(font, header, code - header.first);
    // Entries lie in code order, so once one is missing all later ones are too: one line tells it
    // and the loop ends.
    if (!found) {
      problems.push_back("The character table ends past the end of the file");
      break;
    }
    if (found->width > glyphpick_width) wide.push_back(code);
    // Measured against the file, not `font`, which may be only its first `reach` bytes. The
    // highest offset, 65535, plus 11 rows is exactly that reach, 65546, so the rows read below are
    // in `font` as well.
    if (found->offset + rows_read > file_size) {
      outside.push_back(code);
      continue;
    }
    for (const std::size_t row : glyph_file::font_rows) inked |= font[found->offset + row] != 0;
  }
  if (!wide.empty())
    problems.push_back("Glyphs wider than " + std::to_string(glyphpick_width) + " pixels, codes" +
                       listed(wide));
  if (!outside.empty())
    problems.push_back("Glyph bytes past the end of the file, codes" + listed(outside));
  // Blankness is claimed only if no glyph lay outside the file, as the ink of such a glyph was
  // never looked at. An empty code range gets its own line below instead.
  if (!inked && outside.empty() && header.first <= header.last)
    problems.push_back("Every glyph is blank: glyphpick's records would all be zero");
  if (header.last < header.first)
    problems.push_back("Last code " + std::to_string(header.last) +
                       " below the first: glyphpick's records would all be zero");
  return problems;
}

std::vector<int> cut_glyphs(Bytes font) {
  const std::optional<Header> header = read_header(font);
  if (!header) return {};
  std::vector<int> cut;
  const std::size_t height = header->pixel_height;
  for (unsigned code = header->first; code <= header->last; ++code) {
    const std::optional<Entry> found = entry(font, *header, code - header->first);
    if (!found) break;
    // A glyph's bitmap is a column of `height` bytes for each 8 pixels of
    // its width; glyphpick keeps rows of the first column alone.
    const std::size_t columns = (found->width + 7) / 8;
    // Clamped to the bytes there are, so a truncated glyph is judged by what is left of it, and
    // one that starts past the end is not reported.
    const std::size_t end = std::min<std::size_t>(found->offset + columns * height, font.size());
    bool lost = false;
    for (std::size_t at = found->offset; at < end && !lost; ++at) {
      const std::size_t row = at - found->offset;
      // Row counts on through the columns, so a value of `height` or more means a later column. In
      // a glyph 9 wide and 12 high, byte 17 is row 5 of the second column: within 2 to 10 there,
      // yet lost.
      lost = font[at] != 0 && (row >= height || row < glyph_file::font_rows.front() ||
                               row > glyph_file::font_rows.back());
    }
    if (lost) cut.push_back(static_cast<int>(code));
  }
  return cut;
}

// The view returned refers to a string literal in the table, so it stays valid for the whole run.
std::optional<std::string_view> codepage_of(unsigned charset) {
  const auto found = std::ranges::find(charsets, charset, &Charset::number);
  if (found == charsets.end()) return std::nullopt;
  return found->codepage;
}

unsigned charset_of(std::string_view codepage) {
  const std::string name = canonical(codepage);
  const auto found = std::ranges::find(charsets, name, &Charset::codepage);
  return found == charsets.end() ? oem_charset : found->number;
}

}  // namespace fnt
