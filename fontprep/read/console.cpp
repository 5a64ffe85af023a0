// Console fonts, PSF1 and PSF2: glyphs of one cell size, each row padded to
// whole bytes, most significant bit leftmost, and perhaps a table of the
// characters each glyph shows. They declare no baseline.
#include <array>
#include <map>

#include "bytes.h"
#include "reader.h"
#include "utf8.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::uint8_t psf1_512_glyphs = 0x01;
constexpr std::uint8_t psf1_has_table = 0x06;  // a table, with or without sequences
constexpr std::uint32_t psf2_has_table = 0x01;
constexpr std::size_t psf2_header_size = 32;
constexpr std::uint32_t psf_max_glyphs = 65536;
constexpr std::uint32_t psf_max_side = 256;  // pixels a glyph may have across or down

class ConsoleFont : public SourceFont {
 public:
  ConsoleFont(SourceBytes bytes, std::size_t start, std::size_t count, std::size_t width,
              std::size_t height)
      : bytes_(std::move(bytes)), start_(start), count_(count), width_(width), height_(height) {
    has_baseline = false;
  }

  void map(std::uint32_t code_point, std::uint32_t glyph) { table_.try_emplace(code_point, glyph); }

  std::optional<Glyph> glyph(std::uint32_t code) const override {
    std::uint32_t index = code;
    if (encoding == Encoding::unicode) {
      const auto found = table_.find(code);
      if (found == table_.end()) return std::nullopt;
      index = found->second;
    }
    if (index >= count_) return std::nullopt;
    const std::size_t row_bytes = (width_ + 7) / 8;
    const Bytes cell =
        Bytes(*bytes_).subspan(start_ + index * row_bytes * height_, row_bytes * height_);
    return Glyph(0, static_cast<int>(height_), static_cast<int>(width_), static_cast<int>(height_),
                 cell.data(), static_cast<std::ptrdiff_t>(row_bytes));
  }

 private:
  SourceBytes bytes_;
  std::size_t start_, count_, width_, height_;
  std::map<std::uint32_t, std::uint32_t> table_;
};

// What a console font's header says: its version, where its glyphs start,
// their count and cell, and whether a table follows them.
struct PsfHeader {
  bool psf2;
  std::size_t glyphs_at = 4, count, width = 8, height;
  bool has_table;
};

PsfHeader read_header(Bytes bytes, const std::string& name) {
  PsfHeader header{};
  header.psf2 = formats::recognise(bytes) == Format::psf2;
  if (header.psf2) {
    if (bytes.size() < psf2_header_size) damaged(name, "its header ends early");
    const auto field = [&](std::size_t at) { return util::little_endian(bytes, at, 4); };
    header.glyphs_at = field(8);
    header.has_table = field(12) & psf2_has_table;
    header.count = field(16);
    const std::uint32_t glyph_size = field(20);
    header.height = field(24);
    header.width = field(28);
    if (header.count == 0 || header.count > psf_max_glyphs)
      damaged(name, "its glyph count is out of range");
    if (header.width == 0 || header.height == 0 || header.width > psf_max_side ||
        header.height > psf_max_side || glyph_size != (header.width + 7) / 8 * header.height)
      damaged(name, "its glyph size is out of range");
    if (header.glyphs_at < psf2_header_size || header.glyphs_at > bytes.size())
      damaged(name, "its header size is out of range");
  } else {
    if (bytes.size() < 4) damaged(name, "its header ends early");
    header.count = bytes[2] & psf1_512_glyphs ? 512 : 256;
    header.has_table = bytes[2] & psf1_has_table;
    header.height = bytes[3];
    if (header.height == 0) damaged(name, "its glyph size is out of range");
  }
  return header;
}

// Reads the table from `at`: glyph by glyph, the characters it shows, then
// sequences of combining characters that it shows too, which are of no use
// here. The markers are values no character takes in the table's own
// coding: PSF1 holds UCS-2, where 0xFFFE and 0xFFFF are no characters, and
// PSF2 UTF-8, where the bytes 0xFE and 0xFF never stand.
void read_table(Bytes bytes, std::size_t at, const PsfHeader& header, ConsoleFont& font,
                const std::string& name) {
  const std::size_t unit = header.psf2 ? 1 : 2;
  const std::uint32_t separator = header.psf2 ? 0xFE : 0xFFFE;
  const std::uint32_t terminator = header.psf2 ? 0xFF : 0xFFFF;
  for (std::uint32_t glyph = 0; glyph < header.count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      if (at + unit > bytes.size()) damaged(name, "its Unicode table ends early");
      const std::uint32_t marker = util::little_endian(bytes, at, unit);
      if (marker == terminator) {
        at += unit;
        break;
      }
      if (marker == separator) {
        at += unit;
        in_sequence = true;
        continue;
      }
      std::optional<std::uint32_t> code_point = marker;
      if (header.psf2)
        code_point = util::next_utf8(bytes, at);
      else
        at += unit;
      if (!code_point) damaged(name, "its Unicode table holds bytes that are not UTF-8");
      if (!in_sequence) font.map(*code_point, glyph);
    }
  }
}

std::unique_ptr<SourceFont> open(SourceBytes file, const std::string& name,
                                 std::optional<int> strike) {
  refuse_other_strikes(name, strike);
  const Bytes bytes = *file;
  const PsfHeader header = read_header(bytes, name);
  const std::size_t glyph_bytes = header.count * ((header.width + 7) / 8) * header.height;
  if (bytes.size() - header.glyphs_at < glyph_bytes) damaged(name, "its glyphs end early");
  auto font = std::make_unique<ConsoleFont>(std::move(file), header.glyphs_at, header.count,
                                            header.width, header.height);
  if (header.has_table) {
    read_table(bytes, header.glyphs_at + glyph_bytes, header, *font, name);
    font->encoding = Encoding::unicode;
  }
  return font;
}

constexpr std::array console_formats = {Format::psf1, Format::psf2};
const Reader reader = {"PSF1, PSF2", console_formats, nullptr, open};
const Registration registration(reader);

}  // namespace
}  // namespace fontprep
