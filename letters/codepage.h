// The characters of 8-bit code pages, as iconv knows them, and which of them
// are letters and digits.
#ifndef LETTERS_CODEPAGE_H
#define LETTERS_CODEPAGE_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "fnt.h"

namespace letters {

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

// Which codes from fnt::first_code to fnt::last_code (by code - first_code)
// show a letter or a digit of the Latin, Greek, Cyrillic, Hebrew, Arabic or
// Thai scripts.
using Letters = std::array<bool, fnt::last_code - fnt::first_code + 1>;
Letters letters_and_digits(const CodepageTable& page);

}  // namespace letters

#endif
