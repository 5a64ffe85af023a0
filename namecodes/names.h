// The name list's format: one name per line-feed-terminated line, numbered
// with one-byte codes that start at 0xB1 and wrap from 0xFF to 0x00.
#ifndef NAMECODES_NAMES_H
#define NAMECODES_NAMES_H

#include <cstdint>
#include <cstdio>

namespace names {

inline constexpr std::uint8_t first_code = 0xB1;

enum class Outcome { done, read_failed, write_failed };

// Writes "#define <name> 0x<code>\n" to `out` for each line of `list` that a
// line feed ends. The name is the line without its line feed, up to its
// first zero byte; a last line without a line feed is no name. Stops at the
// first read or write that fails.
Outcome number(std::FILE* list, std::FILE* out);

}  // namespace names

#endif
