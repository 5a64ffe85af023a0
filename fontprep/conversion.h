// What a conversion is asked for: the options of the command line, which
// each stage of it reads in its turn.
#ifndef FONTPREP_CONVERSION_H
#define FONTPREP_CONVERSION_H

#include <optional>
#include <string>

namespace fontprep {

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

}  // namespace fontprep

#endif
