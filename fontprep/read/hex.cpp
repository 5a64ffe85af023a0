// Unifont's .hex fonts: a line for each glyph, its code point in hexadecimal,
// a colon, and its 16 rows in hexadecimal, 2 or 4 digits a row for a glyph 8
// or 16 pixels wide. The glyphs stand on a baseline two rows above their
// bottom, as in Unifont's own BDF.
#include <array>
#include <map>

#include "reader.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr int rows = static_cast<int>(formats::hex_rows);
constexpr int rows_below_baseline = 2;
constexpr std::uint32_t last_code_point = 0x10FFFF;
constexpr char line_form[] =
    "a line must be a code point in 4 to 6 hexadecimal digits, a colon, and the glyph's rows";

std::optional<unsigned> digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return std::nullopt;
}

// A glyph's place in the file: its rows' digits.
struct Entry {
  std::size_t at;
  int width;
};

class HexFont : public SourceFont {
 public:
  explicit HexFont(SourceBytes bytes) : bytes_(std::move(bytes)) { encoding = Encoding::unicode; }

  std::optional<Glyph> glyph(std::uint32_t code) const override {
    const auto found = entries_.find(code);
    if (found == entries_.end()) return std::nullopt;
    const auto [at, width] = found->second;
    const std::size_t pitch = static_cast<std::size_t>(width) / 8;
    std::vector<std::uint8_t> bits(pitch * rows);
    for (std::size_t n = 0; n < bits.size(); ++n)
      bits[n] = static_cast<std::uint8_t>(*digit((*bytes_)[at + 2 * n]) << 4 |
                                          *digit((*bytes_)[at + 2 * n + 1]));
    return Glyph(0, rows - rows_below_baseline, width, rows, bits.data(),
                 static_cast<std::ptrdiff_t>(pitch));
  }

  // The first glyph of a code point counts, as a repeated label does in yaff.
  void add(std::uint32_t code, Entry entry) { entries_.try_emplace(code, entry); }

 private:
  SourceBytes bytes_;
  std::map<std::uint32_t, Entry> entries_;
};

[[noreturn]] void defect(const std::string& name, std::size_t line, const std::string& what) {
  throw Failure(name + " line " + std::to_string(line) + ": " + what);
}

// Reads the glyph line `text`, which starts at byte `at` of the file, into
// `font`.
void read_line(std::string_view text, std::size_t at, std::size_t line, HexFont& font,
               const std::string& name) {
  std::uint32_t code = 0;
  std::size_t colon = 0;
  for (; colon < text.size() && text[colon] != ':'; ++colon) {
    const std::optional<unsigned> value = digit(static_cast<std::uint8_t>(text[colon]));
    if (!value || colon >= formats::hex_longest_code) defect(name, line, line_form);
    code = code << 4 | *value;
  }
  if (colon == text.size() || colon < formats::hex_shortest_code) defect(name, line, line_form);
  if (code > last_code_point) defect(name, line, "its code point is past U+10FFFF");
  // Counted once each is known to be a digit: a blank is none.
  for (std::size_t n = colon + 1; n < text.size(); ++n)
    if (!digit(static_cast<std::uint8_t>(text[n])))
      defect(name, line, "the glyph's rows hold a character that is no hexadecimal digit");
  const std::size_t digits = text.size() - colon - 1;
  if (digits != formats::hex_rows * 2 && digits != formats::hex_rows * 4)
    defect(name, line,
           "a glyph of " + std::to_string(digits) +
               " hexadecimal digits, not 32 (8 pixels wide) or 64 (16 wide)");
  font.add(code, {at + colon + 1, static_cast<int>(digits / formats::hex_rows * 4)});
}

// Lines are split as in recognising the format: after a byte order mark,
// at a line feed, a carriage return or both; empty lines stand between
// glyphs.
std::unique_ptr<SourceFont> open(SourceBytes file, const std::string& name,
                                 std::optional<int> strike) {
  refuse_other_strikes(name, strike);
  const std::string_view text(reinterpret_cast<const char*>(file->data()), file->size());
  auto font = std::make_unique<HexFont>(file);
  formats::TextLines lines(text);
  std::size_t number = 1;
  for (std::optional<std::string_view> line; (line = lines.next()); ++number)
    if (!line->empty())
      read_line(*line, static_cast<std::size_t>(line->data() - text.data()), number, *font, name);
  return font;
}

constexpr std::array hex_formats = {Format::unifont_hex};
const Reader reader = {"Unifont .hex", hex_formats, nullptr, open};
const Registration registration(reader);

}  // namespace
}  // namespace fontprep
