#include "codepage.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace fontprep {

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

}  // namespace fontprep
