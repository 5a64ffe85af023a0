#include "font.h"

#include <unistd.h>

#include <cerrno>

namespace font {
namespace {

constexpr std::size_t first_char_at = 95;
constexpr std::size_t last_char_at = 96;
constexpr std::size_t char_table_at = 118;
constexpr std::size_t entry_size = 4;  // 2 bytes of width, then 2 of offset
constexpr std::size_t offset_within_entry = 2;
constexpr unsigned first_slot_code = 32;

// Which glyph buffer byte each record row is copied from.
constexpr std::array<std::size_t, record_size> row_source{1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 9};

std::uint8_t byte_at(Bytes font, std::size_t position) {
  return position < font.size() ? font[position] : 0;
}

}  // namespace

std::span<std::uint8_t> read_up_to(int fd, std::span<std::uint8_t> buffer) {
  std::size_t length = 0;
  while (length < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + length, buffer.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  return buffer.first(length);
}

CharacterRange read_character_range(Bytes font) {
  return {byte_at(font, first_char_at), byte_at(font, last_char_at)};
}

OffsetTable fill_offset_table(Bytes font, CharacterRange range) {
  OffsetTable table;
  if (range.last < range.first) return table;
  const std::size_t codes = range.last - range.first + 1u;
  for (std::size_t k = 0; k < codes; ++k) {
    const std::size_t entry = char_table_at + k * entry_size;
    if (entry + entry_size > font.size()) break;
    const std::size_t at = entry + offset_within_entry;
    table.offsets[k] = static_cast<std::uint16_t>(font[at] | font[at + 1] << 8);
    table.filled = k + 1;
  }
  return table;
}

std::uint32_t glyph_position(const OffsetTable& table, std::uint8_t c) {
  if (c < first_slot_code || c - first_slot_code >= table.filled) return no_glyph;
  return table.offsets[c - first_slot_code] + 1u;
}

GlyphBuffer fetch_glyph(Bytes font, std::uint32_t position) {
  GlyphBuffer glyph{};
  if (position == no_glyph) return glyph;
  for (std::size_t i = 0; i < glyph.size(); ++i) glyph[i] = byte_at(font, position + i);
  return glyph;
}

Record make_record(const GlyphBuffer& glyph) {
  Record record;
  for (std::size_t row = 0; row < record.size(); ++row) record[row] = glyph[row_source[row]];
  return record;
}

bool write_records(int fd, std::span<const std::uint8_t> records) {
  while (!records.empty()) {
    const ssize_t put = write(fd, records.data(), records.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    records = records.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace font
