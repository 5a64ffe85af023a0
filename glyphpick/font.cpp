#include "font.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace font {
namespace {

constexpr std::size_t first_char_at = 95;
constexpr std::size_t last_char_at = 96;
constexpr std::size_t offset_within_entry = 2;
constexpr unsigned first_slot_code = 32;

std::uint8_t byte_at(Bytes font, std::size_t position) {
  return position < font.size() ? font[position] : 0;
}

}  // namespace

Font::Font(Bytes bytes)
    : bytes_(bytes), range_{byte_at(bytes, first_char_at), byte_at(bytes, last_char_at)} {
  if (range_.last < range_.first) return;
  const std::size_t codes = std::min<std::size_t>(range_.last - range_.first + 1u, offsets_.size());
  for (std::size_t k = 0; k < codes; ++k) {
    const std::size_t at = char_table_at + k * entry_size + offset_within_entry;
    if (at + 2 > bytes_.size()) break;
    offsets_[k] = static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    filled_ = k + 1;
  }
}

std::optional<std::uint16_t> Font::glyph_offset(std::uint8_t c) const {
  if (c < first_slot_code || c - first_slot_code >= filled_) return std::nullopt;
  return offsets_[c - first_slot_code];
}

Record Font::record(std::uint8_t c) const {
  Record record{};
  const std::optional<std::uint16_t> offset = glyph_offset(c);
  if (!offset) return record;
  for (std::size_t row = 0; row < record.size(); ++row)
    record[row] = byte_at(bytes_, *offset + glyph_file::font_rows[row]);
  return record;
}

Read read_up_to(int fd, std::span<std::uint8_t> buffer) {
  std::size_t length = 0;
  while (length < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + length, buffer.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {buffer.first(length), true};
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return {buffer.first(length), false};
}

bool write_all(int fd, Bytes bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace font
