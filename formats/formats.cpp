/*
 * Tells font formats apart by their bytes and unpacks gzip data. recognise() runs each test of the
 * `known` table and accepts a lone match. font_format() builds on it: header_holds() compares the
 * header's fields with the file's size, and gzip data is unpacked and its content judged by a
 * second call. The remaining functions find the file an operand means, tell whether a font must be
 * picked from it, and split text into lines for the tests of text formats.
 */
#include "formats.h"

#include <sys/stat.h>
#ifdef KIT_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <memory>
#include <string>

#include "bytes.h"
#include "fnt.h"
#include "io.h"
#include "yaff_grammar.h"

namespace formats {
namespace {

using namespace std::string_view_literals;

bool starts(Bytes bytes, std::string_view magic) { return util::starts_with(bytes, magic); }

std::string_view text_of(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The length of the rows gives the glyph's width: 32 digits are 16 rows of one byte, 64 are 16
// rows of two. Any other length fails, and so does a trailing space, since it is no digit.
bool hex_line(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon < hex_shortest_code || colon > hex_longest_code)
    return false;
  const std::string_view rows = line.substr(colon + 1);
  return hex_digits(line.substr(0, colon)) && hex_digits(rows) &&
         (rows.size() == hex_rows * 2 || rows.size() == hex_rows * 4);
}

// Unifont's .hex: its first line but empty ones a glyph.
bool unifont_hex(Bytes bytes) {
  TextLines lines(text_of(bytes));
  // Stays empty when the text runs out before a line with content, so an empty file is no .hex
  // font.
  std::optional<std::string_view> first;
  while ((first = lines.next()) && first->empty()) continue;
  return first && hex_line(*first);
}

bool fon(Bytes bytes) { return starts(bytes, "MZ"); }
bool fnt_version(Bytes bytes, unsigned version) {
  const std::optional<fnt::Header> header = fnt::read_header(bytes);
  return header && header->version == version;
}

struct Known {
  Format format;
  std::string_view name;
  bool (*matches)(Bytes);
};

constexpr std::array<Known, 14> known = {{
    {Format::gzip, "gzip-compressed data", [](Bytes b) { return starts(b, "\x1F\x8B"); }},
    {Format::psf1, "a console font", [](Bytes b) { return starts(b, "\x36\x04"); }},
    {Format::psf2, "a console font", [](Bytes b) { return starts(b, "\x72\xB5\x4A\x86"); }},
    {Format::bdf, "an X11 BDF font", [](Bytes b) { return starts(b, "STARTFONT"); }},
    {Format::pcf, "an X11 PCF font",
     [](Bytes b) {
       // The literal is in two pieces because \x takes in every hexadecimal digit after it:
       // joined, the f and c would become part of the number.
       return starts(b,
                     "\x01"
                     "fcp");
     }},
    {Format::fnt2, "an FNT 2.0 font", [](Bytes b) { return fnt_version(b, fnt::version_2); }},
    {Format::fnt3, "an FNT 3.0 font", [](Bytes b) { return fnt_version(b, fnt::version_3); }},
    {Format::fon, "a .fon file", fon},
    {Format::truetype, "a TrueType font",
     [](Bytes b) { return starts(b, "\x00\x01\x00\x00"sv) || starts(b, "true"); }},
    {Format::opentype, "an OpenType font", [](Bytes b) { return starts(b, "OTTO"); }},
    {Format::collection, "a font collection", [](Bytes b) { return starts(b, "ttcf"); }},
    {Format::woff, "a WOFF font", [](Bytes b) { return starts(b, "wOFF") || starts(b, "wOF2"); }},
    {Format::yaff, "a yaff text font", yaff_text},
    // A yaff whose first property looks like a .hex line is yaff: its glyphs
    // are no .hex lines.
    {Format::unifont_hex, "a Unifont .hex font",
     [](Bytes b) { return unifont_hex(b) && !yaff_text(b); }},
}};

// Whether the header of a font of `format` holds together in `bytes`, the
// start of a file of `size` bytes: what a file must be beyond its signature
// to be called a font.
bool header_holds(Format format, Bytes bytes, std::uint64_t size) {
  // A field beyond the bytes at hand reads as 0. Checks that want a nonzero value then fail by
  // themselves on a short file; a check that accepts 0 needs a length test beside it.
  const auto little = [&](std::size_t at, std::size_t width) -> std::uint64_t {
    return at + width <= bytes.size() ? util::little_endian(bytes, at, width) : 0;
  };
  const auto big = [&](std::size_t at, std::size_t width) -> std::uint64_t {
    return at + width <= bytes.size() ? util::big_endian(bytes, at, width) : 0;
  };
  switch (format) {
    case Format::gzip: {
      // A header of 10 bytes and a trailer of 8; deflate, no reserved flag.
      constexpr std::uint8_t deflate = 8, reserved_flags = 0xE0;
      return size >= 18 && little(2, 1) == deflate && (little(3, 1) & reserved_flags) == 0;
    }
    case Format::psf1: {
      constexpr std::uint8_t modes = 0x07;  // 512 glyphs, a table, sequences
      const std::uint64_t glyph_size = little(3, 1);
      // Bit 0 of the mode doubles the glyphs. With 16 bytes a glyph, 256 of them need 4 + 4096 =
      // 4100 bytes; a longer file passes, as a table may follow the glyphs.
      const std::uint64_t count = (little(2, 1) & 1) != 0 ? 512 : 256;
      return (little(2, 1) & ~modes) == 0 && glyph_size > 0 && size >= 4 + count * glyph_size;
    }
    case Format::psf2: {
      const std::uint64_t header = little(8, 4), count = little(16, 4), glyph_size = little(20, 4);
      const std::uint64_t height = little(24, 4), width = little(28, 4);
      // The length is tested first because the field at 4 must be 0, which a missing field would
      // also read as. Rows are padded to whole bytes: a glyph 12 wide and 24 high takes (12 + 7) /
      // 8 = 2 bytes a row, 48 in all. Products of 32-bit fields fit the 64-bit sums.
      return bytes.size() >= 32 && little(4, 4) == 0 && header >= 32 && count > 0 && height > 0 &&
             width > 0 && glyph_size == (width + 7) / 8 * height &&
             size >= header + count * glyph_size;
    }
    case Format::pcf: {
      // A count of tables, then 16 bytes of each.
      const std::uint64_t tables = little(4, 4);
      return tables > 0 && size >= 8 + tables * 16;
    }
    case Format::fon: {
      // The DOS header's last field: where the Windows header starts.
      constexpr std::size_t windows_header_at = 0x3C;
      // In a file too short for this field the offset reads as 0, where the bytes are the "MZ"
      // that brought it here, so neither tag matches.
      const std::uint64_t at = little(windows_header_at, 4);
      const auto tagged = [&](std::string_view tag) {
        return at + tag.size() <= bytes.size() && util::starts_with(bytes.subspan(at), tag);
      };
      // The sv suffix keeps the two zero bytes in the tag's length; a plain literal would end at
      // "PE".
      return tagged("NE") || tagged("PE\0\0"sv);
    }
    case Format::truetype:
    case Format::opentype: {
      // A table directory: each table's tag of printable ASCII, its data
      // within the bytes.
      constexpr std::size_t tables_at = 12, record_size = 16;
      const std::uint64_t tables = big(4, 2);
      // The loop reads the tags without a bounds check, so the whole directory must be present
      // first: 10 tables need 12 + 160 = 172 bytes.
      if (tables == 0 || bytes.size() < tables_at + tables * record_size) return false;
      for (std::size_t record = tables_at; record < tables_at + tables * record_size;
           record += record_size) {
        if (!std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(record),
                         bytes.begin() + static_cast<std::ptrdiff_t>(record + 4),
                         [](std::uint8_t c) { return c >= 0x20 && c < 0x7F; }))
          return false;
        // Added in 64 bits, so a large offset and length cannot wrap round to a small sum that
        // passes.
        if (big(record + 8, 4) + big(record + 12, 4) > size) return false;
      }
      return true;
    }
    case Format::collection: {
      // Version 1.0 or 2.0, a count of fonts and where each starts, room
      // for the start of a font's header at each.
      constexpr std::uint64_t font_header = 12;
      const std::uint64_t version = big(4, 4), fonts = big(8, 4);
      // The list of offsets must be present in full, or a missing one would read as 0 and pass the
      // test below. Three fonts need 12 + 12 = 24 bytes.
      if ((version != 0x10000 && version != 0x20000) || fonts == 0 || bytes.size() < 12 + fonts * 4)
        return false;
      for (std::size_t font = 0; font < fonts; ++font)
        if (big(12 + font * 4, 4) + font_header > size) return false;
      return true;
    }
    case Format::woff:
      return big(8, 4) == size;  // the file's own length
    default:
      return true;  // told by more than a signature
  }
}

}  // namespace

std::optional<Format> recognise(Bytes bytes, std::string_view name) {
  const std::optional<Format> format = recognise(bytes);
  // The name also settles it where the bytes matched nothing or two formats. Gzip data stays gzip
  // so that it is unpacked; font_format() hands the same name on for the content, which .yaff.gz
  // then makes yaff.
  if (format != Format::gzip && (name.ends_with(".yaff") || name.ends_with(".yaff.gz")))
    return Format::yaff;
  return format;
}

Gunzipped gunzip(Bytes bytes, std::size_t limit) {
  if (recognise(bytes) != Format::gzip) return {Gunzipped::whole, {bytes.begin(), bytes.end()}};
#ifdef KIT_ZLIB
  z_stream stream{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return {Gunzipped::broken, {}};
  // Releases zlib's state on every return below. It is set up only after the initialisation
  // succeeded.
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  Gunzipped out{Gunzipped::whole, {}};
  constexpr std::size_t block = 64 * 1024;
  stream.next_in = const_cast<std::uint8_t*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  // Runs until a member has ended and no input is left. Input after an end is taken as another
  // member, its output appended to the last. Data cut short uses up its input without reaching an
  // end; the next inflate() can make no progress, reports that, and the result is broken.
  while (status != Z_STREAM_END || stream.avail_in > 0) {
    if (status == Z_STREAM_END) inflateReset(&stream);
    const std::size_t had = out.bytes.size();
    out.bytes.resize(had + block);
    stream.next_out = out.bytes.data() + had;
    stream.avail_out = block;
    status = inflate(&stream, Z_NO_FLUSH);
    // Drops the part of the block that inflate() left unfilled, so the next round appends directly
    // after the data.
    out.bytes.resize(had + block - stream.avail_out);
    // Tested after each block, so the output passes the limit by at most 64 KiB before it is
    // discarded.
    if (out.bytes.size() > limit) return {Gunzipped::too_large, {}};
    if (status != Z_OK && status != Z_STREAM_END) return {Gunzipped::broken, {}};
  }
  return out;
#else
  (void)limit;
  return {Gunzipped::unread, {}};
#endif
}

std::optional<Format> font_format(Bytes start, std::uint64_t size, std::string_view name) {
  const std::optional<Format> format = recognise(start, name);
  if (!format || !header_holds(*format, start, size)) return std::nullopt;
  if (format != Format::gzip) return format;
  Gunzipped inner = gunzip(start, util::whole_file_limit);
  // With no zlib the content cannot be judged, so a sound gzip header is enough.
  if (inner.status == Gunzipped::unread) return format;
  // Gzip inside gzip is refused, which also keeps the recursion to one level. The content is
  // complete here, so its own length serves as the file's size.
  if (inner.status != Gunzipped::whole || recognise(inner.bytes) == Format::gzip ||
      !font_format(inner.bytes, inner.bytes.size(), name))
    return std::nullopt;
  return format;
}

bool bitmaps_alone(Bytes bytes) {
  // The count of tables, then from byte 12 a record of 16 bytes a table:
  // its tag, checksum, offset and length. Fonts of bitmaps alone may hold
  // an empty table of outlines.
  constexpr std::size_t tables_at = 12, record_size = 16, length_at = 12;
  if (bytes.size() < tables_at) return false;
  const std::size_t tables = util::big_endian(bytes, 4, 2);
  if (bytes.size() < tables_at + tables * record_size) return false;
  bool bitmaps = false;
  // Tables may come in any order, so bitmaps found early do not settle the answer: a later outline
  // table with data still makes it false.
  for (std::size_t table = 0; table < tables; ++table) {
    const std::size_t record = tables_at + table * record_size;
    const Bytes tag = bytes.subspan(record, 4);
    for (const std::string_view outlines : {"glyf", "CFF ", "CFF2"})
      if (util::starts_with(tag, outlines) && util::big_endian(bytes, record + length_at, 4) != 0)
        return false;
    for (const std::string_view strikes : {"EBDT", "CBDT", "bdat"})
      bitmaps |= util::starts_with(tag, strikes);
  }
  return bitmaps;
}

std::optional<std::string_view> picked_by_strike(Format format, Bytes start) {
  if (format == Format::fon || format == Format::collection) return "font";
  // bitmaps_alone() needs the whole table directory within `start`; with less it says false, and
  // nothing is offered to pick.
  if ((format == Format::truetype || format == Format::opentype) && bitmaps_alone(start))
    return "size";
  return std::nullopt;
}

std::string font_file(const std::string& operand) {
  struct stat status;
  if (operand == util::standard_input ||
      (stat(operand.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)))
    return operand;
  const std::string named = operand + ".fnt";
  // A failure other than a missing file, such as a folder that may not be searched, keeps the .fnt
  // name, so that opening it meets the same error. errno is read only after this stat() has
  // failed.
  return stat(named.c_str(), &status) == 0 || errno != ENOENT ? named : operand;
}

// Holds a view, not a copy: the text must outlive this object and the lines it gives.
TextLines::TextLines(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
}

std::optional<std::string_view> TextLines::next() {
  if (text_.empty()) return std::nullopt;
  const std::string_view line =
      text_.substr(0, std::min(text_.find_first_of("\r\n"), text_.size()));
  text_.remove_prefix(line.size());
  // Takes off one line end, or nothing after a last line without one. "a\r\nb" gives "a" and "b";
  // "a\n\nb" has an empty line between them; a line end that closes the text adds no empty line.
  text_.remove_prefix(std::min<std::size_t>(text_.size(), text_.starts_with("\r\n") ? 2 : 1));
  return line;
}

// True for empty text, so hex_line() checks the lengths itself.
bool hex_digits(std::string_view text) { return std::ranges::all_of(text, hex_digit); }

std::optional<Format> recognise(Bytes bytes) {
  std::optional<Format> found;
  for (const Known& format : known) {
    if (!format.matches(bytes)) continue;
    // The search goes on after a match because a second one cancels it. Formats that can overlap
    // must therefore exclude each other in their tests, as .hex does with yaff.
    if (found) return std::nullopt;
    found = format.format;
  }
  return found;
}

std::span<const Format> all_formats() {
  // Static, since the span returned points into it; it is filled from the table on the first call.
  static const std::array<Format, known.size()> all = [] {
    std::array<Format, known.size()> formats{};
    std::ranges::transform(known, formats.begin(), &Known::format);
    return formats;
  }();
  return all;
}

std::string_view name(Format format) {
  // The result of the search is used unchecked, so every Format needs a row in `known`.
  return std::ranges::find(known, format, &Known::format)->name;
}

}  // namespace formats
