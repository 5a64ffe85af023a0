#include "codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>
#include <utility>

namespace letters {

std::optional<Codepage> codepage(const std::string& name) {
  const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
  Codepage page;
  for (unsigned byte = 0; byte < page.characters.size(); ++byte) {
    char in = static_cast<char>(byte);
    std::array<unsigned char, 8> out{};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out.data());
    std::size_t in_left = 1;
    std::size_t out_left = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // A code page of combining marks (CP1255, CP1258) holds a letter back
    // until it knows no mark follows: the end of the input gives it out.
    const bool converted =
        iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
        iconv(converter, nullptr, nullptr, &out_at, &out_left) != static_cast<std::size_t>(-1);
    const std::size_t characters = (out.size() - out_left) / 4;
    // A byte that starts a longer sequence (EINVAL), or makes more than one
    // character, is no character of its own; one the code page leaves
    // undefined (EILSEQ) is simply none.
    if (byte >= 32 && ((!converted && errno == EINVAL) || characters > 1)) page.one_byte = false;
    if (converted && characters == 1)
      page.characters[byte] =
          out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
  }
  for (unsigned byte = ' '; byte <= '~'; ++byte)
    if (page.characters[byte] != byte) page.one_byte = false;
  return page;
}

Letters letters_and_digits(const CodepageTable& page) {
  // Latin, Greek, Cyrillic, Hebrew, Arabic and Thai letters and digits.
  constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 7> ranges = {{{0xC0, 0x24F},
                                                                              {0x386, 0x3FF},
                                                                              {0x400, 0x52F},
                                                                              {0x5D0, 0x5EA},
                                                                              {0x620, 0x64A},
                                                                              {0x660, 0x669},
                                                                              {0xE01, 0xE2E}}};
  Letters letters{};
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    const std::optional<std::uint32_t> character = page[code];
    if (!character) continue;
    const std::uint32_t c = *character;
    letters[code - fnt::first_code] =
        c < 0x80 ? std::isalnum(static_cast<int>(c)) != 0
                 : c != 0xD7 && c != 0xF7 && std::ranges::any_of(ranges, [&](const auto& range) {
                     return c >= range.first && c <= range.second;
                   });
  }
  return letters;
}

}  // namespace letters
