// Explaining a conversion: the notes that say what was done, and the
// refusals that say why a font is not made and what would make it.
#ifndef FONTPREP_NOTES_H
#define FONTPREP_NOTES_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codes.h"
#include "conversion.h"
#include "place.h"
#include "source.h"

namespace fontprep {

// "rows 2 to 10", as messages name the rows glyphpick keeps.
std::string kept_rows_named();

// How many pixels each glyph lost, the first few and a count of the rest.
std::string cropped(const std::vector<std::pair<int, int>>& counts);

// What a refusal of glyphs that lose pixels, refused as --no-fit asks,
// advises last: fitting them.
inline constexpr char fitting_advice[] = "drop --no-fit";

// Why glyphs lose rows, and columns too where `wide` ones do, and what
// helps: a baseline row from 2 to 10 that loses nothing, where there is one
// and no glyph is too wide; else, with the numbers, --crop, or a smaller
// size for an outline font; and last, fitting them.
std::string vertical_refusal(const PlacedGlyphs& placed, const std::vector<int>& losing,
                             const std::vector<int>& wide, SourceFont& font, const Mapping& mapped,
                             const Options& options);

// The line that says why a font was fitted.
std::string fitted_note(const PlacedGlyphs& placed, const Raster& raster);

// Why a font whose glyphs of codes 33 to 255 have no ink in the code page
// asked for is refused, and a common code page in which some have, if one
// does.
std::string inkless_refusal(const SourceFont& font, const std::string& name, const Options& options,
                            int shift);

// Why glyphs wider than the cell, `wide`, are refused.
std::string horizontal_refusal(const std::vector<int>& wide);

// Why a font that keeps no ink in the rows glyphpick keeps is refused.
std::string inkless_kept_refusal(const std::string& name);

// The line that names the codes without a glyph.
std::string missing_note(const std::vector<int>& missing);

// Which baseline row the font has, and where it comes from.
std::string baseline_note(int baseline, const SourceFont& font, const Options& options);

}  // namespace fontprep

#endif
