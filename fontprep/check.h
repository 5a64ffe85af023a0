// fontprep --check: what in a font would make glyphpick's records wrong,
// and in its glyphs of the characters listed; or, of a font of another
// format, how it converts.
#ifndef FONTPREP_CHECK_H
#define FONTPREP_CHECK_H

#include <optional>
#include <string>

#include "conversion.h"

namespace fontprep {

// The options of a conversion as given, and as they are typed again in the
// command --check advises ("--codepage CP1251 ").
struct Conversion {
  Options options;
  std::string typed;
};

// Says what in `font`, a file or else the font NAME.fnt, would make
// glyphpick's records wrong, and those of the characters of `list` or
// vfon.txt; or what the file is if it is no FNT 2.0 font and how it
// converts with the options given.
int check(const std::string& font, const Conversion& given, const std::optional<std::string>& list);

}  // namespace fontprep

#endif
