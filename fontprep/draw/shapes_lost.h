// What fitting lost of the shapes text is read by, that the size an
// outline font is drawn at may be chosen by it.
#ifndef FONTPREP_SHAPES_LOST_H
#define FONTPREP_SHAPES_LOST_H

#include <span>

#include "fit.h"

namespace fontprep {

// The rows of the ASCII letters' and digits' bodies, from their top to the
// baseline, that their fitted cells show nowhere: a bar, a counter, a gap,
// the top of a capital cut off; a row repeated in the source counts once.
// Where fitting drew the glyphs at half their size, none are counted.
// `letters` says which codes (by code - 32) are letters or digits.
int rows_lost(std::span<const fit::Drawing, fit::glyphs> drawings,
              std::span<const bool, fit::glyphs> letters, const fit::Result& result);

}  // namespace fontprep

#endif
