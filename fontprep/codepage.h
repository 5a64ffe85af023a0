// The characters of 8-bit code pages, as iconv knows them.
#ifndef FONTPREP_CODEPAGE_H
#define FONTPREP_CODEPAGE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace fontprep {

// The Unicode code point of each byte of a code page; nullopt where the code
// page leaves the byte undefined.
using CodepageTable = std::array<std::optional<std::uint32_t>, 256>;

struct Codepage {
  CodepageTable characters;
  // Every byte from 32 to 255 is one character on its own or none, and the
  // printable ASCII bytes are themselves: false for UTF-8, UTF-16, EBCDIC.
  bool one_byte = true;
};

// The code page iconv knows by `name`, or nullopt if it knows none by that
// name.
std::optional<Codepage> codepage(const std::string& name);

}  // namespace fontprep

#endif
