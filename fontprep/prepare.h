// Turns a font into the FNT 2.0 font glyphpick reads right: codes 32 to 255
// of a code page, each glyph 8 pixels wide and 12 rows high with its ink in
// rows 2 to 10, the rows glyphpick keeps, and its baseline under row B.
#ifndef FONTPREP_PREPARE_H
#define FONTPREP_PREPARE_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fnt.h"
#include "glyph_file.h"
#include "source.h"

namespace fontprep {

// The rows glyphpick keeps, 2 to 10.
inline constexpr int first_kept_row = static_cast<int>(glyph_file::font_rows.front());
inline constexpr int last_kept_row = static_cast<int>(glyph_file::font_rows.back());

struct Options {
  // The code page of the codes; where none is given (""), the one a yaff
  // source names, or else CP1252.
  std::string codepage{};
  std::optional<int> baseline{};  // row B, 2 to 10; chosen when not given
  // Where glyphs would lose pixels outside the kept rows and columns:
  bool crop = false;            // drop those pixels
  bool fit = true;              // else keep the rows and columns that carry the glyphs, or
                                // else refuse the font
  std::optional<int> strike{};  // which font or size of a source of several, from 1
  std::optional<int> size{};    // pixels high to draw an outline font; chosen when not given

  bool fitting() const { return fit && !crop; }
};

struct Prepared {
  fnt::Cells cells{};              // the glyphs
  fnt::Facts facts{};              // and what the font says of them; no face where the
                                   // source names no family
  std::vector<std::uint8_t> fnt;   // the bytes of NAME.fnt
  std::vector<std::string> notes;  // lines for standard error
};

// Makes the FNT font of `font`, read from the source `name`; an outline font
// is drawn at the size asked for, or else the size it reads best at fitted,
// or where it is not fitted the largest at which the glyphs of codes 33 to
// 255 lose no pixel.
// Throws Failure.
Prepared prepare(SourceFont& font, const std::string& name, const Options& options);

// Reads the source bytes of file `name` and prepares its font: fontprep's
// whole work but for the files. Throws Failure.
Prepared convert(std::vector<std::uint8_t> source, const std::string& name, const Options& options);

}  // namespace fontprep

#endif
