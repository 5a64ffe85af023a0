/*
 * Decodes UTF-8 one character at a time and, on top of that, turns arbitrary bytes into text fit
 * for a message or a command line. shown_name() and shell_word() both go through escaped_text(),
 * which calls next_utf8() until the text is used up. excerpt() cuts raw text first and escapes
 * what is left, while shortened() and fitted_line() cut text that is already escaped, so escaping
 * has to come before them. All lengths are in bytes, and nothing is kept between calls.
 */
#include "utf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <iterator>
#include <vector>

namespace util {

// `at` must be below bytes.size(). On failure it has still moved, past the lead byte and any good
// continuation bytes, so a caller that wants to go on byte by byte must set it back itself.
std::optional<std::uint32_t> next_utf8(std::span<const std::uint8_t> bytes, std::size_t& at) {
  const std::uint8_t lead = bytes[at++];
  if (lead < 0x80) return lead;
  // A continuation byte in the lead's place (0x80 to 0xBF) gives -1, tested before the cast to an
  // unsigned type. Leads from 0xF8 would pass as 3 and are refused separately.
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead >= 0xF8 || at + static_cast<std::size_t>(more) > bytes.size())
    return std::nullopt;
  // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 more bytes. E2 82 AC gives
  // 0x2, then 0x82, then 0x20AC.
  std::uint32_t code_point = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((bytes[at] & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (bytes[at++] & 0x3F);
  }
  // Indexed by the number of continuation bytes, the smallest code point that needs that many: C1
  // 81 decodes to 0x41, below 0x80, and so is overlong.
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
    // Only the first byte of a bad sequence is given up and decoding resumes right after it, so E2
    // 82 'A' shows as \xE2\x82A with the A kept.
    if (!code_point) at = start + 1;
    // Counting a failed decode as a control keeps the later branches from dereferencing an empty
    // code_point.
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
  // A backslash or quote alone does not set `escaped`; such a name is quoted below from its
  // original bytes.
  if (escaped) return "$'" + with_escapes + "'";
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-+=./,:@%").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;
  };
  // all_of is true of an empty name, which must instead come out as ''.
  if (!name.empty() && std::ranges::all_of(name, plain))
    return name.starts_with('-') ? "./" + std::string(name) : std::string(name);
  std::string quoted = "'";
  // Nothing can be escaped within single quotes, so a quote closes them, stands escaped, and opens
  // them again: it's gives 'it'\''s'.
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string excerpt(std::string_view text) {
  if (text.size() <= quoted_length) return shown_name(text);
  // text[end] is the first byte left out; while it continues a character, the cut moves back. With
  // 59 letters before a two-byte character the cut falls at 59.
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
  // The end counts as a boundary too, so the search for a tail in shortened() finds one even when
  // no later character fits.
  starts.push_back(shown.size());
  return starts;
}

}  // namespace

std::string shortened(std::string_view shown, std::size_t most) {
  constexpr std::string_view gap = "...";
  if (shown.size() <= most) return std::string(shown);
  // For a 41-byte path in 20 bytes, 17 are kept: a head of at most 5, then a tail of at most 12
  // starting at 29. Rounding to boundaries can only make the result shorter.
  const std::size_t kept = most - gap.size();
  const std::vector<std::size_t> starts = unit_starts(shown);
  // The start ends at the last boundary within a third of what is kept, the
  // end begins at the first that leaves the rest.
  const std::size_t head = *std::prev(std::upper_bound(starts.begin(), starts.end(), kept / 3));
  const std::size_t tail =
      *std::lower_bound(starts.begin(), starts.end(), shown.size() - (kept - head));
  return std::string(shown.substr(0, head)) + std::string(gap) + std::string(shown.substr(tail));
}

std::string fitted_line(std::string_view line, std::span<const std::string> names) {
  if (line.size() <= longest_line) return std::string(line);
  // Where each name stands in the line, the longest names found first.
  struct Place {
    std::size_t at, size;
  };
  std::vector<Place> places;
  std::vector<std::string_view> by_length(names.begin(), names.end());
  // Longest first, so that a path claims its place before a shorter name found inside it, such as
  // its own last part.
  std::ranges::sort(by_length, std::greater{}, &std::string_view::size);
  constexpr std::size_t shortest_cut = 12;  // "..." and the name's end
  for (const std::string_view name : by_length) {
    // No name is cut below this length, so a shorter one has nothing to give and counts among the
    // other words.
    if (name.size() <= shortest_cut) continue;
    for (std::size_t at = line.find(name); at != std::string_view::npos;
         at = line.find(name, at + name.size()))
      if (std::ranges::none_of(places, [&](const Place& place) {
            return at < place.at + place.size && place.at < at + name.size();
          }))
        places.push_back({at, name.size()});
  }
  // Places were found in order of name length; the rebuilding below copies the line from left to
  // right and needs them by position.
  std::ranges::sort(places, {}, &Place::at);
  std::size_t named = 0;
  for (const Place& place : places) named += place.size;
  const std::size_t others = line.size() - named;
  // Each name keeps its share of the room the other words leave.
  const std::size_t room = longest_line > others ? longest_line - others : 0;
  std::string fitted;
  std::size_t from = 0;
  for (const Place& place : places) {
    fitted += line.substr(from, place.at - from);
    // A share in proportion to length: a lone 306-byte name among 29 other bytes has a room of
    // 171, so it becomes "..." and its last 168 bytes.
    const std::size_t keep =
        std::max(shortest_cut, room * place.size / std::max<std::size_t>(named, 1));
    // The cut moves forward over continuation bytes, never back, so a name does not outgrow its
    // share.
    std::size_t start = place.at + place.size - std::min(place.size, keep - 3);
    while (start < place.at + place.size &&
           (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
      ++start;
    fitted += place.size <= keep
                  ? line.substr(place.at, place.size)
                  : "..." + std::string(line.substr(start, place.at + place.size - start));
    from = place.at + place.size;
  }
  return fitted + std::string(line.substr(from));
}

void write_lines(std::FILE* stream, std::string_view text, std::span<const std::string> names) {
  while (!text.empty()) {
    // A last line without a line feed ends at the text's size, and both minimums keep the offsets
    // within the text. "a\nb" and "a\nb\n" write the same two lines, and empty text writes none.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::fprintf(stream, "%s\n", fitted_line(text.substr(0, end), names).c_str());
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

}  // namespace util
