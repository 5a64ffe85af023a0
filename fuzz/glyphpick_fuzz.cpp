// Feeds arbitrary fonts and character lists through glyphpick's font module
// and checks what every listed byte gets. An input is one byte n, then a
// character list of n bytes (fewer where the input ends), then the font.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "font.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

std::uint8_t byte_at(font::Bytes font, std::size_t position) {
  return position < font.size() ? font[position] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t list_length = std::min<std::size_t>(input[0], size - 1);
  const font::Bytes list = input.subspan(1, list_length);
  // glyphpick reads no more of a font than its reach.
  const font::Bytes rest = input.subspan(1 + list_length);
  const font::Bytes font = rest.first(std::min(rest.size(), font::reach));

  const font::CharacterRange range = font::read_character_range(font);
  check(range.first == byte_at(font, 95) && range.last == byte_at(font, 96));
  const font::OffsetTable table = font::fill_offset_table(font, range);

  std::size_t records = 0;
  for (const std::uint8_t c : list) {
    const std::uint32_t position = font::glyph_position(table, c);
    const std::size_t slot = c - 32u;
    const std::size_t entry = 118 + 4 * slot;
    const bool has_position = c >= 32 && range.first <= range.last &&
                              slot <= std::size_t{range.last} - range.first &&
                              entry + 4 <= font.size();
    check(has_position == (position != font::no_glyph));
    check(position <= 0x10000);
    const font::Record record = font::make_record(font::fetch_glyph(font, position));
    ++records;
    if (!has_position) {
      check(record == font::Record{});
      continue;
    }
    check(position == (byte_at(font, entry + 2) | byte_at(font, entry + 3) << 8) + 1u);
    // Rows 2 to 10 of the glyph, with rows 4, 6 and 7 twice.
    const int rows[] = {2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9, 10};
    for (std::size_t r = 0; r < record.size(); ++r)
      check(record[r] == byte_at(font, position - 1 + rows[r]));
  }
  check(records == list.size());
  return 0;
}
