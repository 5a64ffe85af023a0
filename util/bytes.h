// Small helpers for the bytes of font and glyph files, shared by the kit's
// programs beyond the core.
#ifndef UTIL_BYTES_H
#define UTIL_BYTES_H

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace util {

using Bytes = std::span<const std::uint8_t>;

// The unsigned number in `width` bytes from `at`, least significant first.
constexpr std::uint32_t little_endian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

// The unsigned number in `width` bytes from `at`, most significant first.
constexpr std::uint32_t big_endian(Bytes bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = value << 8 | bytes[at + i];
  return value;
}

constexpr void put_little_endian(std::span<std::uint8_t> bytes, std::size_t at, std::size_t width,
                                 std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i)
    bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

constexpr void put_big_endian(std::span<std::uint8_t> bytes, std::size_t at, std::size_t width,
                              std::uint32_t value) {
  for (std::size_t i = width; i-- > 0; value >>= 8)
    bytes[at + i] = static_cast<std::uint8_t>(value & 0xFF);
}

// Whether pixel `column` of a row packed most significant bit leftmost,
// eight pixels a byte, is set.
constexpr bool ink(Bytes row, std::size_t column) {
  return (row[column / 8] >> (7 - column % 8) & 1) != 0;
}

// Sets pixel `column` of such a row.
constexpr void put_ink(std::span<std::uint8_t> row, std::size_t column) {
  row[column / 8] |= static_cast<std::uint8_t>(0x80 >> column % 8);
}

constexpr bool starts_with(Bytes bytes, std::string_view magic) {
  if (bytes.size() < magic.size()) return false;
  for (std::size_t i = 0; i < magic.size(); ++i)
    if (bytes[i] != static_cast<std::uint8_t>(magic[i])) return false;
  return true;
}

// How a byte is named to a person: printable ASCII as itself, any other
// byte, the space among them, as 0xNN.
struct ByteLabel {
  std::array<char, 5> text{};  // NUL-terminated
  std::string_view view() const { return text.data(); }
};

constexpr ByteLabel byte_label(std::uint8_t byte) {
  ByteLabel label;
  if (byte > ' ' && byte < 0x7F) {
    label.text[0] = static_cast<char>(byte);
  } else {
    constexpr char hex[] = "0123456789ABCDEF";
    label.text = {'0', 'x', hex[byte >> 4], hex[byte & 15], '\0'};
  }
  return label;
}

// The whole number `text` spells, if it is one from `low` to `high`.
inline std::optional<int> whole_number(std::string_view text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace util

#endif
