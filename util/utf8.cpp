#include "utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <vector>

namespace util {

std::optional<std::uint32_t> next_utf8(std::span<const std::uint8_t> bytes, std::size_t& at) {
  const std::uint8_t lead = bytes[at++];
  if (lead < 0x80) return lead;
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead >= 0xF8 || at + static_cast<std::size_t>(more) > bytes.size())
    return std::nullopt;
  std::uint32_t code_point = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((bytes[at] & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (bytes[at++] & 0x3F);
  }
  constexpr std::array<std::uint32_t, 4> least = {0, 0x80, 0x800, 0x10000};
  if (code_point < least[static_cast<std::size_t>(more)] || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF))
    return std::nullopt;
  return code_point;
}

std::string shown_name(std::string_view text) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  const auto escape = [](const char* form, unsigned value) {
    std::array<char, 8> escaped{};
    std::snprintf(escaped.data(), escaped.size(), form, value);
    return std::string(escaped.data());
  };
  std::string shown;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    const std::optional<std::uint32_t> code_point = next_utf8(bytes, at);
    if (!code_point) {
      at = start + 1;
      shown += escape("\\x%02X", bytes[start]);
    } else if (*code_point < 0x20 || *code_point == 0x7F) {
      shown += escape("\\x%02X", *code_point);
    } else if ((*code_point >= 0x80 && *code_point <= 0x9F) || *code_point == 0x2028 ||
               *code_point == 0x2029) {
      shown += escape("\\u%04X", *code_point);
    } else {
      shown += text.substr(start, at - start);
    }
  }
  return shown;
}

std::string shell_word(std::string_view name) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=./,:@%").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  const std::string shown = shown_name(name);
  if (!shown.empty() && std::ranges::all_of(shown, plain))
    return shown.starts_with('-') ? "./" + shown : shown;
  std::string quoted = "'";
  for (const char c : shown) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string excerpt(std::string_view text) {
  if (text.size() <= quoted_length) return shown_name(text);
  std::size_t end = quoted_length;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return shown_name(text.substr(0, end)) + "...";
}

namespace {

// Where in a shown name each character or escape starts, and its end.
std::vector<std::size_t> unit_starts(std::string_view shown) {
  const auto hex_digits = [&](std::size_t at, std::size_t count) {
    return at + count <= shown.size() &&
           std::all_of(shown.begin() + static_cast<std::ptrdiff_t>(at),
                       shown.begin() + static_cast<std::ptrdiff_t>(at + count),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
  };
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < shown.size();) {
    starts.push_back(at);
    if (shown[at] == '\\' && at + 1 < shown.size() && shown[at + 1] == 'x' && hex_digits(at + 2, 2))
      at += 4;
    else if (shown[at] == '\\' && at + 1 < shown.size() && shown[at + 1] == 'u' &&
             hex_digits(at + 2, 4))
      at += 6;
    else
      for (++at; at < shown.size() && (static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80;) ++at;
  }
  starts.push_back(shown.size());
  return starts;
}

}  // namespace

std::string shortened(std::string_view shown, std::size_t most) {
  constexpr std::string_view gap = "...";
  if (shown.size() <= most) return std::string(shown);
  const std::size_t kept = most - gap.size();
  const std::vector<std::size_t> starts = unit_starts(shown);
  // The start ends at the last boundary within a third of what is kept, the
  // end begins at the first that leaves the rest.
  const std::size_t head = *std::prev(std::upper_bound(starts.begin(), starts.end(), kept / 3));
  const std::size_t tail =
      *std::lower_bound(starts.begin(), starts.end(), shown.size() - (kept - head));
  return std::string(shown.substr(0, head)) + std::string(gap) + std::string(shown.substr(tail));
}

}  // namespace util
