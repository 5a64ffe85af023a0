// Reading UTF-8 strictly: what a font's own text must be.
#ifndef UTIL_UTF8_H
#define UTIL_UTF8_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace util {

// The code point whose UTF-8 starts at `at`, which moves past it; nullopt
// for bytes that are not UTF-8, overlong forms, surrogates and code points
// past U+10FFFF included.
std::optional<std::uint32_t> next_utf8(std::span<const std::uint8_t> bytes, std::size_t& at);

}  // namespace util

#endif
