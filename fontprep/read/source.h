// A source font of any format fontprep reads, as its reader gives it, and
// the opening of a source by the reader of its format.
#ifndef FONTPREP_SOURCE_H
#define FONTPREP_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "glyph.h"
#include "io.h"

namespace fontprep {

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
  // What `pass`, which draws glyphs of this font, gives once every glyph it
  // drew is drawn the same way: where the font falls back to a plainer way
  // of drawing during a pass, the glyphs drawn before are drawn again, the
  // pass made anew.
  template <class Pass>
  auto drawn_alike(Pass pass) const {
    for (;;) {
      const unsigned before = fallbacks();
      auto result = pass();
      if (fallbacks() == before) return result;
    }
  }
  // What the reader did that the user should know, such as a fallback.
  virtual std::vector<std::string> reading_notes() const { return {}; }

  // An outline font that also holds a bitmap strike, selected to draw from
  // unless another size is asked for.
  bool strike_selected = false;
  // A font of glyphs already 8 x 12 cells: the row of their baseline, kept
  // unless another is asked for.
  std::optional<int> baseline_row;
  // An outline copy of a bitmap font: the size at which its outlines lie on
  // whole pixels, drawn at that size as the bitmap font is unless another
  // is asked for.
  std::optional<int> pixel_grid;

  std::string family;
  Encoding encoding = Encoding::unknown;
  std::string codepage;  // iconv's name, for Encoding::codepage
  // The code page a yaff names for its codes: its font is made in it
  // unless another is asked for.
  std::optional<std::string> own_codepage;
  // False for a console font: its glyphs stand on the bottom of their cell
  // until a baseline is found for them.
  bool has_baseline = true;

 private:
  // A count of the times the font fell back to a plainer way of drawing.
  virtual unsigned fallbacks() const { return 0; }
};

// A source's bytes, decompressed, shared by every font opened from them.
using SourceBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// What a file is, for a person ("a console font", "a .fon file holding 3
// fonts", "not a font"), and whether fontprep may convert it.
struct Description {
  std::string what;
  bool convertible = true;
  long fonts = 1;             // more than one: --strike picks one
  std::string each = "font";  // what --strike picks
};

// No bitmap font's glyph reaches this far from its origin, nor is this
// large; none that does could fit an 8 x 12 cell, and refusing it bounds the
// work and the memory.
inline constexpr int glyph_limit = 1024;

// At most this many bytes of a source are read, compressed or not.
inline constexpr std::size_t source_limit = util::whole_file_limit;

// Opens the font in `bytes` by the reader of its format. Throws Failure.
std::unique_ptr<SourceFont> open_font(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike);

// What the bytes of the file `name` are.
Description describe(std::vector<std::uint8_t> bytes, const std::string& name);

}  // namespace fontprep

#endif
