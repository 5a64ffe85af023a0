// yaff, a bitmap font as text a person edits: each glyph drawn in rows of
// @ (ink) and . (paper), indented under the labels that name it, a code
// (0x41:) or a character (u+0041:, 'A':), with properties of the font
// (family:, encoding:, cell-size:, shift-up:) as "key: value" lines.
#ifndef FONTPREP_YAFF_H
#define FONTPREP_YAFF_H

#include <string>

#include "fnt.h"

namespace fontprep {

// The yaff text of the cells fontprep makes, 8 by 12 each, codes 32 to 255
// of the code page `facts.codepage`, placed as in the FNT font of the same
// cells: each glyph under its code and, where the code page maps it, its
// character. `name` is the font's NAME, for the comment that says how to
// turn the text back into NAME.fnt.
std::string write_yaff(const fnt::Cells& cells, const fnt::Facts& facts, const std::string& name);

}  // namespace fontprep

#endif
