// A source font of any format fontprep reads, and the list of its readers:
// one module each, saying whether bytes are its format and opening them.
#ifndef FONTPREP_SOURCE_H
#define FONTPREP_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "formats.h"
#include "io.h"

namespace fontprep {

// Why a source cannot be read or converted: one line for the user.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source larger than fontprep reads, once decompressed.
class TooLarge : public Failure {
 public:
  using Failure::Failure;
};

// A source of several fonts or sizes, opened without --strike to pick one:
// what they are, a short text each ("13 px").
class SeveralFonts : public Failure {
 public:
  // `count` of them in all, of which the first `items` are described.
  SeveralFonts(const std::string& name, const std::string& kind, std::vector<std::string> items,
               long count);
  // The line that lists them, saying after "without loss:" which of them
  // convert without --crop, where that is known, and ending in the options
  // that pick one ("(pick one with --strike)").
  std::string listing(std::optional<std::string> fitting = std::nullopt,
                      std::string_view pick = "--strike") const;
  std::string name;
  std::string kind;  // "fonts" or "sizes"
  std::vector<std::string> items;
  long count;
};

// A glyph's set pixels, placed relative to its origin: column `left` is the
// bitmap's first column counted from the pen position, and its top row lies
// `top` rows above the baseline, so bitmap row top - 1 is the lowest row of a
// letter that stands on the baseline.
struct Glyph {
  int left;
  int top;
  int width;
  int height;
  // Row by row, pitch() bytes each, the leftmost pixel in the most
  // significant bit; the bits past the width are clear.
  std::vector<std::uint8_t> bits;

  // A glyph of `height` rows taken from `rows`, `stride` bytes apart.
  Glyph(int left, int top, int width, int height, const std::uint8_t* rows, std::ptrdiff_t stride);
  Glyph(int left, int top, int width, int height);  // blank

  std::size_t pitch() const { return (static_cast<std::size_t>(width) + 7) / 8; }
  std::span<const std::uint8_t> row(int index) const {
    return std::span(bits).subspan(static_cast<std::size_t>(index) * pitch(), pitch());
  }
  bool set(int column, int index) const {
    return util::ink(row(index), static_cast<std::size_t>(column));
  }
};

// What a source's character codes mean.
enum class Encoding {
  unicode,   // code points
  codepage,  // bytes of an 8-bit code page that iconv knows
  unknown,   // the source does not say
};

class SourceFont {
 public:
  virtual ~SourceFont() = default;
  // The glyph of character code `code`, if the font has one. Throws Failure
  // for a glyph it has but cannot draw.
  virtual std::optional<Glyph> glyph(std::uint32_t code) const = 0;
  // An outline font is drawn at a size in pixels, set before its glyphs are
  // asked for; a bitmap font has the one size it was drawn at.
  virtual bool outline() const { return false; }
  virtual void draw_at(int /*pixels*/) {}
  // A count of the times the font fell back to a plainer way of drawing:
  // glyphs drawn before it changed are drawn again.
  virtual unsigned fallbacks() const { return 0; }
  // What the reader did that the user should know, such as a fallback.
  virtual std::vector<std::string> reading_notes() const { return {}; }

  // An outline font that also holds a bitmap strike, selected to draw from
  // unless another size is asked for.
  bool strike_selected = false;
  // A font of glyphs already 8 x 12 cells: the row of their baseline, kept
  // unless another is asked for.
  std::optional<int> baseline_row;

  std::string family;
  Encoding encoding = Encoding::unknown;
  std::string codepage;  // iconv's name, for Encoding::codepage
  // False for a console font: its glyphs stand on the bottom of their cell
  // until a baseline is found for them.
  bool has_baseline = true;
};

// A source's bytes, decompressed, shared by every font opened from them.
using SourceBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// What a file is, for a person ("a console font", "a .fon file holding 3
// fonts", "not a font"), and whether fontprep may convert it.
struct Description {
  std::string what;
  bool convertible = true;
  long fonts = 1;  // more than one: --strike picks one
};

using Format = ::formats::Format;

// A reader of one family of formats.
struct Reader {
  std::string_view formats;  // as the refusal of an unknown format lists them
  std::span<const Format> reads;
  // What bytes of its formats are, as describe() says it, where the
  // format's name does not say enough; null where it does.
  Description (*describe)(std::span<const std::uint8_t> bytes);
  // Opens the font in `bytes`, the contents of the file `name`; `strike`
  // (counted from 1) picks one font of several. Throws Failure.
  std::unique_ptr<SourceFont> (*open)(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike);
};

extern const Reader console_reader;
extern const Reader freetype_reader;
extern const Reader yaff_reader;
extern const Reader hex_reader;

// No bitmap font's glyph reaches this far from its origin, nor is this
// large; none that does could fit an 8 x 12 cell, and refusing it bounds the
// work and the memory.
inline constexpr int glyph_limit = 1024;

// At most this many bytes of a source are read, compressed or not.
inline constexpr std::size_t source_limit = util::whole_file_limit;

// The most memory FreeType is given to read one source.
inline constexpr std::size_t freetype_memory = std::size_t{256} << 20;

// Decompresses gzip data, refusing more than source_limit bytes of it; any
// other data comes back unchanged.
std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t> bytes, const std::string& name);

// The CPU time this process has taken, in seconds.
double cpu_seconds();

// Opens the font in `bytes` by the reader of its format. Throws Failure.
std::unique_ptr<SourceFont> open_font(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike);

// What the bytes of a file are.
Description describe(std::vector<std::uint8_t> bytes);

// A pixel of grey level `level`, of `levels` from paper (0) to full ink, is
// drawn as ink from half intensity up.
constexpr bool half_intensity_or_more(unsigned level, unsigned levels) {
  return 2 * level >= levels;
}
// The note that says so, for a source of grey pixels.
std::string grey_note(const std::string& name);

// Failures the readers share.
[[noreturn]] void damaged(const std::string& name, const std::string& why);
[[noreturn]] void needs_more_memory(const std::string& name);
// "x holds 3 fonts: there is no font 4 to pick with --strike".
[[noreturn]] void no_such_strike(const std::string& name, long count, const std::string& what,
                                 int strike);
// A source of one font has no other to pick.
void refuse_other_strikes(const std::string& name, std::optional<int> strike);

}  // namespace fontprep

#endif
