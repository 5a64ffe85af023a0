// Turns a font into the FNT 2.0 font glyphpick reads right: codes 32 to 255
// of a code page, each glyph 8 pixels wide and 12 rows high with its ink in
// rows 2 to 10, the rows glyphpick keeps, and its baseline under row B.
#ifndef FONTPREP_CONVERT_H
#define FONTPREP_CONVERT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "conversion.h"
#include "fnt.h"
#include "source.h"

namespace fontprep {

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
