#include "codepage.h"

#include <iconv.h>

namespace fontprep {

std::optional<CodepageTable> codepage_table(const std::string& name) {
  const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  CodepageTable table;
  for (unsigned byte = 0; byte < table.size(); ++byte) {
    char in = static_cast<char>(byte);
    std::array<unsigned char, 8> out{};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out.data());
    std::size_t in_left = 1;
    std::size_t out_left = out.size();
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // One byte that makes one character; a byte that starts a longer
    // sequence, or none, is no character of its own.
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1) &&
        out_left == out.size() - 4)
      table[byte] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<std::uint32_t>(out[3]) << 24;
  }
  iconv_close(converter);
  return table;
}

}  // namespace fontprep
