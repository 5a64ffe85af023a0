/*
 * Tells whether text is a yaff and what its pixels mean. yaff_level judges one pixel, yaff_row
 * cuts a row into pixels for it, and yaff_glyph_row trims a line first and also takes the empty
 * glyph's row. yaff_text goes by looser rules of its own, line by line, until a label with ink
 * below it settles the matter or a foreign line ends the search. Nothing is kept between calls.
 */
#include "yaff_grammar.h"

#include <algorithm>
#include <cctype>

#include "formats.h"

namespace formats {
namespace {

// Text a person wrote: no control character but the tab. Every binary
// format's first line holds one.
bool text_line(std::string_view line) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
  // would count as control characters.
  return std::ranges::none_of(line, [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
  });
}

}  // namespace

bool yaff_levels(int levels) { return levels == 2 || levels == 4 || levels == 16 || levels == 256; }

std::size_t yaff_pixel_size(int levels) { return levels == 256 ? 2 : 1; }

std::optional<int> yaff_level(std::string_view pixel, int levels) {
  // The size test also keeps an empty pixel from the all_of tests below, which hold for no
  // characters. Unlisted levels such as 8 get a size of 1, so they need their own test.
  if (pixel.size() != yaff_pixel_size(levels) || !yaff_levels(levels)) return std::nullopt;
  if (std::ranges::all_of(pixel, [](char c) { return c == yaff_paper; })) return 0;
  if (std::ranges::all_of(pixel, [](char c) { return c == yaff_ink; })) return levels - 1;
  if (levels == 2 || !hex_digits(pixel)) return std::nullopt;
  int level = 0;
  // Setting bit 0x20 makes a letter lower case, so "FE" and "fe" both give 15 * 16 + 14 = 254.
  for (const char c : pixel) level = level * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  // The ends are written as paper and ink, never as digits.
  if (level == 0 || level >= levels - 1) return std::nullopt;
  return level;
}

// An empty row passes, so yaff_glyph_row rules it out beforehand.
bool yaff_row(std::string_view row, int levels) {
  const std::size_t size = yaff_pixel_size(levels);
  if (row.size() % size != 0) return false;
  for (std::size_t at = 0; at < row.size(); at += size)
    if (!yaff_level(row.substr(at, size), levels)) return false;
  return true;
}

bool yaff_key_like(std::string_view text) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return text.size() >= 2 && letter(text[0]) && std::ranges::all_of(text, [&](char c) {
           return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
         });
}

std::string yaff_normal_key(std::string_view key) {
  std::string normal(key);
  for (char& c : normal)
    c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return normal;
}

bool yaff_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view yaff_trimmed(std::string_view text) {
  while (!text.empty() && yaff_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && yaff_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool yaff_glyph_row(std::string_view line, int levels) {
  const std::string_view row = yaff_trimmed(line);
  return !row.empty() && (row == yaff_empty_glyph || yaff_row(row, levels));
}

bool yaff_text(std::span<const std::uint8_t> bytes) {
  const auto start = bytes.first(std::min(bytes.size(), yaff_reach));
  TextLines lines(std::string_view(reinterpret_cast<const char*>(start.data()), start.size()));
  bool labelled = false;  // the last line but comments was a label
  bool grey = false;      // levels: given, of whatever number: its reader judges it
  while (const std::optional<std::string_view> line = lines.next()) {
    if (!text_line(*line)) return false;
    const std::string_view text = yaff_trimmed(*line);
    // Skipped lines leave `labelled` as it was, so a label still counts across them. Testing for
    // emptiness first makes front() valid.
    if (text.empty() || line->front() == '#') continue;
    if (yaff_blank(line->front())) {
      const auto pixel = [&](char c) {
        return c == yaff_ink || c == yaff_paper || (grey && hex_digits(std::string_view(&c, 1)));
      };
      // Characters are tested singly, so a row cut off at yaff_reach still counts.
      if (labelled && std::ranges::all_of(text, pixel)) return true;
      labelled = false;  // a line of a property's value
      continue;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view key = text.substr(0, colon);
    // In "0x41:" the colon at 4 ends the 5 characters: a label, or a property whose value follows
    // indented.
    labelled = colon + 1 == text.size();
    if (labelled) continue;
    if (!yaff_key_like(key)) return false;
    if (yaff_normal_key(key) == "levels") grey = yaff_trimmed(text.substr(colon + 1)) != "2";
  }
  return false;
}

}  // namespace formats
