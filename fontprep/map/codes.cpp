#include "codes.h"

#include <map>

namespace fontprep {

using fnt::first_code;
using fnt::last_code;

Mapping source_codes(const SourceFont& font, const letters::CodepageTable& wanted,
                     const std::string& name, std::vector<std::string>& notes) {
  Mapping mapped;
  std::map<std::uint32_t, std::uint32_t> source_byte;  // code point to byte, for a code page source
  std::optional<letters::CodepageTable> source;
  if (font.encoding == Encoding::codepage) {
    source = letters::codepage(font.codepage).value().characters;
    // A character of two bytes is found at the first.
    std::uint32_t byte = 0;
    for (const std::optional<std::uint32_t>& character : *source) {
      if (character) source_byte.try_emplace(*character, byte);
      ++byte;
    }
  }
  if (font.encoding == Encoding::unknown)
    notes.push_back(name +
                    " does not say which characters its glyphs show: code c gets its glyph c");
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<std::uint32_t>& source_code = mapped[code - first_code];
    const std::optional<std::uint32_t> character = wanted[code];
    if (font.encoding == Encoding::unknown || (source && *source == wanted)) {
      source_code = code;
    } else if (font.encoding == Encoding::unicode) {
      source_code = character;
    } else if (character) {
      if (const auto found = source_byte.find(*character); found != source_byte.end())
        source_code = found->second;
    }
  }
  return mapped;
}

Letters letters_of(const letters::CodepageTable& wanted) {
  Letters found{letters::letters_and_digits(wanted), {}};
  std::map<std::uint32_t, int> code_of;
  for (int code = last_code; code >= first_code; --code)
    if (wanted[code]) code_of[*wanted[code]] = code;
  // The base is the nearest letter of the code page under the marks: Ǖ is
  // drawn on Ü where the page has it, else on U.
  for (int code = first_code; code <= last_code; ++code) {
    if (!wanted[code] || !found.letters[code - first_code]) continue;
    std::optional<letters::Decomposition> decomposed = letters::decomposition(*wanted[code]);
    fit::Accent& accent = found.accents[code - first_code];
    if (decomposed) accent.below = decomposed->below(), accent.mark = decomposed->mark;
    for (; decomposed; decomposed = letters::decomposition(decomposed->base)) {
      if (const auto base = code_of.find(decomposed->base);
          base != code_of.end() && found.letters[base->second - first_code]) {
        accent.base = base->second;
        break;
      }
      // Drawn on a letter under two marks, it has no one mark.
      accent.mark = 0;
    }
  }
  return found;
}

}  // namespace fontprep
