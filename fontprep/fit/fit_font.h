// Fitting a source font: each glyph drawn as fitting takes it, and the
// rows and columns to keep chosen by fit().
#ifndef FONTPREP_FIT_FONT_H
#define FONTPREP_FIT_FONT_H

#include <string>
#include <vector>

#include "codes.h"
#include "conversion.h"
#include "fit.h"
#include "place.h"
#include "source.h"

namespace fontprep {

// Chooses the rows and columns of the glyphs to keep, and gives the glyphs
// as drawn for it in `drawn` where that is given. Throws Failure where they
// span too many.
fit::Result fit_glyphs(const SourceFont& font, const Mapping& mapped, int shift,
                       const Letters& letters, const Options& options, const std::string& name,
                       std::array<fit::Drawing, codes>* drawn = nullptr);

// Fits the glyphs of `placed`, which lose pixels outside the kept rows or
// columns of `raster` with the baseline on row `baseline`: `raster` and
// `baseline` become those of the glyphs fitted, and the lines returned say
// why and how they were. Where the rows fit as they are, they stay where
// they are. Throws Failure where the glyphs span too many rows or columns.
std::vector<std::string> fit_lost(const SourceFont& font, const Mapping& mapped, int shift,
                                  const Letters& letters, const Options& options,
                                  const std::string& name, const PlacedGlyphs& placed,
                                  Raster& raster, int& baseline);

}  // namespace fontprep

#endif
