#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

namespace {

std::string escape(const char* form, unsigned value) {
  std::array<char, 8> escaped{};
  std::snprintf(escaped.data(), escaped.size(), form, value);
  return escaped.data();
}

// `text` with each byte or character a terminal would act on escaped, and
// a backslash as "\\" so that no name reads as another's escape. For a
// shell's $'...' (`for_shell`) a quote is escaped too, and a C1 control or
// separator written as its bytes; `escaped` says whether any byte was.
std::string escaped_text(std::string_view text, bool for_shell, bool& escaped) {
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::string shown;
  escaped = false;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t start = at;
    const std::optional<std::uint32_t> code_point = next_utf8(bytes, at);
    if (!code_point) at = start + 1;
    const bool control = !code_point || *code_point < 0x20 || *code_point == 0x7F;
    const bool wide_control = code_point && ((*code_point >= 0x80 && *code_point <= 0x9F) ||
                                             *code_point == 0x2028 || *code_point == 0x2029);
    escaped |= control || wide_control;
    if (control || (wide_control && for_shell)) {
      for (std::size_t n = start; n < at; ++n) shown += escape("\\x%02X", bytes[n]);
    } else if (wide_control) {
      shown += escape("\\u%04X", *code_point);
    } else if (*code_point == '\\' || (for_shell && *code_point == '\'')) {
      shown += '\\';
      shown += static_cast<char>(*code_point);
    } else {
      shown += text.substr(start, at - start);
    }
  }
  return shown;
}

}  // namespace

std::string shown_name(std::string_view text) {
  bool escaped = false;
  return escaped_text(text, false, escaped);
}

std::string shell_word(std::string_view name) {
  // What a line cannot hold as it is goes in $'...', which bash, ksh and
  // zsh read with its escapes.
  bool escaped = false;
  const std::string with_escapes = escaped_text(name, true, escaped);
  if (escaped) return "$'" + with_escapes + "'";
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=./,:@%").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  if (!name.empty() && std::ranges::all_of(name, plain))
    return name.starts_with('-') ? "./" + std::string(name) : std::string(name);
  std::string quoted = "'";
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string excerpt(std::string_view text) {
  if (text.size() <= quoted_length) return shown_name(text);
  std::size_t end = quoted_length;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return shown_name(text.substr(0, end)) + "...";
}

}  // namespace util
