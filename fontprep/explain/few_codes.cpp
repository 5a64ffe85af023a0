/*
 * Names codes until the width is reached; the count of the rest comes on top of it.
 */
#include "few_codes.h"

#include "bytes.h"
#include "first_few.h"

namespace fontprep {

std::string few(std::span<const int> codes, std::size_t width, const Label& named) {
  return util::first_few(
      codes.size(), codes.size(), " ",
      [&](std::size_t n) {
        const auto code = static_cast<std::uint8_t>(codes[n]);
        return named ? named(code) : std::string(util::byte_label(code).view());
      },
      [&](const std::string& text, std::size_t shown) {
        // The first name is let through however long it is.
        return shown == 1 || text.size() <= width;
      });
}

}  // namespace fontprep
