// The listing of the fonts or sizes of a source of several, opened without
// --strike to pick one, saying which of them convert as they are.
#ifndef FONTPREP_LISTING_H
#define FONTPREP_LISTING_H

#include <functional>
#include <string>

#include "conversion.h"
#include "failure.h"

namespace fontprep {

// The line that refuses `several`, converted with `options`: its fonts or
// sizes, and which of them `converts` as they are, of as many as a few
// seconds try.
std::string listing(const SeveralFonts& several, const Options& options,
                    const std::function<bool(const Options&)>& converts);

}  // namespace fontprep

#endif
