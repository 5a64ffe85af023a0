// Glyphs named in a line by their codes: the first few, and a count of the
// rest.
#ifndef FONTPREP_FEW_CODES_H
#define FONTPREP_FEW_CODES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace fontprep {

// "a b c and 12 more": as many of a list of codes as `width` characters
// hold, and a count of the rest, so that a line naming glyphs stays short.
// Each code is named by `label`, or else as util::byte_label() names it.
inline constexpr std::size_t listed_width = 40;
using Label = std::function<std::string(std::uint8_t)>;
std::string few(std::span<const int> codes, std::size_t width = listed_width,
                const Label& label = {});

}  // namespace fontprep

#endif
