// Which accented letters of a font glyphpick cuts lose their marks or come
// out alike: judged on the rows glyphpick keeps of each glyph, so that an
// accent cut off, or two accents drawn the same, is seen before a reader
// meets them on the device.
#ifndef LETTERS_MARKS_H
#define LETTERS_MARKS_H

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "codepage.h"
#include "fnt.h"

namespace letters {

// A letter with a mark as Unicode decomposes it: its base letter and the
// combining mark (U+0301 for an acute, U+0327 for a cedilla).
struct Decomposition {
  std::uint32_t base;
  std::uint32_t mark;
  bool below() const;  // a cedilla, an ogonek or a comma below
};

// The decomposition of `letter`, for the Latin, Greek and Cyrillic letters
// with one mark that one-byte code pages hold; nullopt for any other.
std::optional<Decomposition> decomposition(std::uint32_t letter);

// A combining mark as fonts drawn for small cells draw it, in one or two
// rows of a few pixels that no other mark on its side shares: an acute or a
// grave a two-pixel diagonal, a circumflex or a caron a three-pixel
// chevron. Bit 7 of a row is its leftmost column; rows top first.
struct StandardMark {
  std::vector<std::uint8_t> rows;
  int width;  // the columns from bit 7 the drawing spans
};
// The standard drawing of combining mark `mark` (U+0300 to U+0328);
// nullopt for a mark without one, as a horn, drawn beside its letter.
std::optional<StandardMark> standard_mark(std::uint32_t mark);

struct MarkJudgement {
  // Accented letters whose kept rows are their base letter's (of the same
  // code page) with rows left out: Ä drawn as A, or as A lowered a row
  // with a row dropped.
  std::vector<int> lost;
  // Pairs of codes, lower first, that an accented letter among them is made
  // alike: the same kept rows as another letter or digit, or the same top
  // rows as another accented letter on the same base as far as either's
  // mark reaches (bottom rows for marks below): É and È with one mark. A
  // mark reaches down to the end of the first rows that differ from the
  // base letter's.
  std::vector<std::pair<int, int>> alike;
};

// Judges the accented letters of codes fnt::first_code to fnt::last_code
// of `page`, drawn in `cells` (by code - first_code), on the rows
// glyphpick keeps.
MarkJudgement judge_marks(const CodepageTable& page, const fnt::Cells& cells);
// The same in the code page iconv names `codepage`; nothing judged for a
// code page it does not know.
MarkJudgement judge_marks(std::string_view codepage, const fnt::Cells& cells);

// The codes of the accented letters that lost their mark or are made
// alike, in order, each once.
std::vector<int> marks_lost_or_alike(std::string_view codepage, const fnt::Cells& cells);

}  // namespace letters

#endif
