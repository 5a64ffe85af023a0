// Accented letters whose own marks, at the size a font is drawn, are lost
// or alike another's on their base even after fitting redraws them: narrow
// and oblique outline fonts drawn 9 or 10 pixels high draw Â, Ã and Ä with
// the same two pixels. They take the standard drawings of their marks
// (letters::standard_mark), as fonts drawn for small cells do.
#ifndef FONTPREP_STANDARD_MARKS_H
#define FONTPREP_STANDARD_MARKS_H

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "fit.h"
#include "fnt.h"
#include "marks.h"

namespace fontprep::fit {

// The ways to draw `mark` over the body drawn in `body`, a cell whose mark
// is left blank (under it, for a mark `below`), in the order they are
// tried: centred on the body's rows nearest the mark, so that over a
// slanted letter it leans as the letter does; a mark of one row a row
// further from the body; a column right, and left.
std::vector<std::vector<std::uint8_t>> mark_placings(const letters::StandardMark& mark,
                                                     const fnt::Cell& body, bool below);

// Whether the mark drawn in `cell`, `mark_height` rows from its first row
// of ink (its last, for a mark `below`), shows in its row nearest the body
// a row that none of `others`, the letters on the same base, has there:
// else the two marks read as one mark from there up.
bool parted(const fnt::Cell& cell, int mark_height, bool below, std::span<const fnt::Cell> others);

// Which accented letters (by code - 32) take standard marks: each whose
// mark `problem` finds lost or alike another's (the code of its base or of
// that other), or that the source `drawings` draw as their base or as
// another letter on it with another mark, the other too, and then any the
// new marks leave so, each drawn by `draw`, which says whether it could;
// the codes drawn, in order.
using MarkProblem = std::function<std::optional<int>(int)>;
std::vector<int> standardised(std::span<const Drawing, glyphs> drawings,
                              std::span<const Accent, glyphs> accents, const fnt::Cells& cells,
                              const MarkProblem& problem, const std::function<bool(int)>& draw);

}  // namespace fontprep::fit

#endif
