// Drawing an outline font: the size in pixels it is drawn at, asked for or
// searched for.
#ifndef FONTPREP_SIZES_H
#define FONTPREP_SIZES_H

#include <optional>
#include <string>
#include <vector>

#include "codes.h"
#include "conversion.h"
#include "source.h"

namespace fontprep {

// The largest size, in pixels, at which an outline font's glyphs of codes
// 33 to 255 keep every pixel, the baseline chosen as for any font; nullopt
// where even the smallest loses some.
inline constexpr int largest_size = 32;
inline constexpr int smallest_size = 4;
std::optional<int> fitting_size(SourceFont& font, const Mapping& mapped, const Options& options,
                                int largest = largest_size);

// Draws an outline font at the size asked for or else the size it reads
// best at fitted, or where it is not fitted the largest that loses nothing,
// and says which it chose; an outline copy of a bitmap font is drawn at the
// size of its pixel grid, as the bitmap font is.
void choose_size(SourceFont& font, const Mapping& mapped, const Letters& letters,
                 const std::string& name, const Options& options, std::vector<std::string>& notes);

}  // namespace fontprep

#endif
