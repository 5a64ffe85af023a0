#include "standard_marks.h"

#include <algorithm>
#include <utility>

namespace fontprep::fit {

std::vector<std::vector<std::uint8_t>> mark_placings(const letters::StandardMark& mark,
                                                     const fnt::Cell& body, bool below) {
  // The body's rows of ink nearest the mark that it is centred on.
  constexpr int nearest_rows = 3;
  std::vector<std::uint8_t> inked;
  for (int at = 0; at < kept_rows; ++at)
    if (const std::uint8_t row = body[first_cell_row + at]; row != 0) inked.push_back(row);
  if (below) std::ranges::reverse(inked);
  std::uint8_t columns = 0;
  for (std::size_t at = 0; at < inked.size() && at < nearest_rows; ++at) columns |= inked[at];
  int left = 0, right = kept_columns - 1;
  if (columns != 0) {
    left = std::countl_zero(columns);
    right = kept_columns - 1 - std::countr_zero(columns);
  }
  const int centre = (left + right + 1 - mark.width) / 2;
  const auto placed = [&](int shift, bool raised) {
    std::vector<std::uint8_t> rows;
    shift = std::clamp(shift, 0, kept_columns - mark.width);
    for (const std::uint8_t row : mark.rows)
      rows.push_back(static_cast<std::uint8_t>(row >> shift));
    if (raised) rows.insert(below ? rows.begin() : rows.end(), 0);
    return rows;
  };
  std::vector<std::vector<std::uint8_t>> placings{placed(centre, false)};
  if (mark.rows.size() == 1) placings.push_back(placed(centre, true));
  for (const int shift : {centre + 1, centre - 1})
    if (placed(shift, false) != placings.front()) placings.push_back(placed(shift, false));
  return placings;
}

bool parted(const fnt::Cell& cell, int mark_height, bool below, std::span<const fnt::Cell> others) {
  int row = first_cell_row;
  if (below) {
    row += kept_rows - 1;
    while (row > first_cell_row && cell[row] == 0) --row;
    row -= mark_height - 1;
  } else {
    while (row < first_cell_row + kept_rows - 1 && cell[row] == 0) ++row;
    row += mark_height - 1;
  }
  return std::ranges::none_of(
      others, [&](const fnt::Cell& other) { return other != cell && other[row] == cell[row]; });
}

namespace {

// The base letter that an accented letter is drawn as in the source, or
// another letter on its base with another mark; fitting takes those for a
// font's choice, as a font may draw two letters alike on purpose, but they
// are marks too small for the size drawn: Ì and Í one pixel each.
std::optional<int> drawn_alike(std::span<const Drawing, glyphs> drawings,
                               std::span<const Accent, glyphs> accents, int code) {
  const Accent& accent = accents[code];
  if (!accent.base || accent.mark == 0 || drawings[code].empty()) return std::nullopt;
  const int base = *accent.base - fnt::first_code;
  if (drawings[code] == drawings[base]) return base;
  for (int other = 0; other < glyphs; ++other)
    if (other != code && accents[other].base == accent.base &&
        accents[other].below == accent.below && accents[other].mark != 0 &&
        accents[other].mark != accent.mark && drawings[other] == drawings[code])
      return other;
  return std::nullopt;
}

// Another letter on the base of an accented letter whose mark reads as
// its own: the most rows a letter shares with any other on its base, from
// its body's side, read as its body, and the rest as its mark; Ä's two
// dots as Â's, where Â shares the row under its peak with Ã.
std::optional<int> read_alike(const fnt::Cells& cells, std::span<const Accent, glyphs> accents,
                              int code) {
  const Accent& accent = accents[code];
  if (!accent.base || accent.mark == 0) return std::nullopt;
  std::vector<int> others;
  for (int other = 0; other < glyphs; ++other)
    if (other != code && accents[other].base == accent.base &&
        accents[other].below == accent.below && accents[other].mark != 0 &&
        std::ranges::any_of(cells[other], [](std::uint8_t row) { return row != 0; }))
      others.push_back(other);
  // Row n of a letter counted from its body's side.
  const auto row = [&](int letter, int n) {
    return cells[letter][first_cell_row + (accent.below ? n : kept_rows - 1 - n)];
  };
  const auto shared = [&](int letter, int other) {
    int n = 0;
    while (n < kept_rows && row(letter, n) == row(other, n)) ++n;
    return n;
  };
  const auto mark = [&](int letter) {
    int body = 0;
    for (const int other : others)
      if (other != letter) body = std::max(body, shared(letter, other));
    if (letter != code) body = std::max(body, shared(letter, code));
    std::vector<std::pair<int, std::uint8_t>> rows;
    for (int n = body; n < kept_rows; ++n)
      if (row(letter, n) != 0) rows.emplace_back(n, row(letter, n));
    return rows;
  };
  const auto own = mark(code);
  for (const int other : others)
    if (mark(other) == own) return other;
  return std::nullopt;
}

}  // namespace

std::vector<int> standardised(std::span<const Drawing, glyphs> drawings,
                              std::span<const Accent, glyphs> accents, const fnt::Cells& cells,
                              const MarkProblem& problem, const std::function<bool(int)>& draw) {
  std::vector<bool> done(glyphs, false);
  std::vector<int> drawn;
  for (bool again = true; std::exchange(again, false);) {
    // All found before any is drawn: Â, Ã and Ä alike each take their own.
    // One that cannot be drawn yet is tried again once others are.
    std::vector<int> found;
    for (int code = 0; code < glyphs; ++code) {
      if (done[code]) continue;
      std::optional<int> other = problem(code);
      if (!other) other = read_alike(cells, accents, code);
      if (other) {
        found.push_back(code);
        if (*other != *accents[code].base - fnt::first_code) found.push_back(*other);
      } else if (drawn_alike(drawings, accents, code)) {
        // The source's marks on this base are too small for the size drawn
        // to be told apart: all of them take standard marks, so that none
        // keeps one that reads as another's, î's two pixels as an acute.
        for (int other = 0; other < glyphs; ++other)
          if (accents[other].base == accents[code].base &&
              accents[other].below == accents[code].below && !drawings[other].empty())
            found.push_back(other);
      }
    }
    for (const int code : found)
      if (!done[code] && letters::standard_mark(accents[code].mark) && draw(code)) {
        done[code] = true;
        drawn.push_back(code);
        again = true;
      }
  }
  std::ranges::sort(drawn);
  return drawn;
}

}  // namespace fontprep::fit
