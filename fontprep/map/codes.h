// Mapping codes: which of a source's codes shows the character of each
// code 32 to 255 of the code page asked for, and which of those codes are
// letters and digits, some with a mark, that fitting keeps apart.
#ifndef FONTPREP_CODES_H
#define FONTPREP_CODES_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codepage.h"
#include "fit.h"
#include "fnt.h"
#include "marks.h"
#include "source.h"

namespace fontprep {

inline constexpr int codes = fnt::last_code - fnt::first_code + 1;

// By code - 32, the source's code of its glyph; nullopt where none shows it.
using Mapping = std::array<std::optional<std::uint32_t>, codes>;

// Which of the source's codes shows the character of each code of the code
// page asked for; nullopt where none does.
Mapping source_codes(const SourceFont& font, const letters::CodepageTable& wanted,
                     const std::string& name, std::vector<std::string>& notes);

// Which codes show a letter or a digit, in the code page asked for, and
// which of those are another letter of it with a mark: fitting keeps those
// apart, and their marks.
struct Letters {
  letters::Letters letters{};
  std::array<fit::Accent, codes> accents{};
};

Letters letters_of(const letters::CodepageTable& wanted);

}  // namespace fontprep

#endif
