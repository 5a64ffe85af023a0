#include "glyphpick_records.h"

#include <cstddef>

namespace kit {

std::string glyphpick_record(std::string_view font, unsigned char c) {
  const auto byte = [font](std::size_t at) -> std::size_t {
    return at < font.size() ? static_cast<unsigned char>(font[at]) : 0;
  };
  std::string record(12, '\0');
  // The first and last codes are bytes 95 and 96 of the header.
  const std::size_t first = byte(95), last = byte(96);
  if (c < 32 || last < first || c - 32u > last - first) return record;
  // The 2.0 table follows the 118-byte header, an entry of a 2-byte width
  // and a 2-byte offset, least significant byte first, for each code.
  const std::size_t entry = 118 + (c - 32u) * 4;
  if (entry + 4 > font.size()) return record;
  const std::size_t offset = byte(entry + 2) | byte(entry + 3) << 8;
  constexpr std::size_t rows[] = {2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9, 10};
  for (std::size_t n = 0; n < record.size(); ++n)
    record[n] = static_cast<char>(byte(offset + rows[n]));
  return record;
}

std::string glyphpick_records(std::string_view font) {
  std::string records;
  for (int code = 32; code <= 255; ++code)
    records += glyphpick_record(font, static_cast<unsigned char>(code));
  return records;
}

}  // namespace kit
