// Fitting a source font: each glyph drawn as fitting takes it, and the
// rows and columns to keep chosen by fit().
#ifndef FONTPREP_FIT_FONT_H
#define FONTPREP_FIT_FONT_H

#include <string>

#include "codes.h"
#include "conversion.h"
#include "fit.h"
#include "source.h"

namespace fontprep {

// Chooses the rows and columns of the glyphs to keep. Throws Failure where
// they span too many.
fit::Result fit_glyphs(const SourceFont& font, const Mapping& mapped, int shift,
                       const Letters& letters, const Options& options, const std::string& name);

}  // namespace fontprep

#endif
