// Fits glyphs larger than the cell into it by keeping rows and columns
// rather than cutting at the edges: the same rows for every glyph, so that
// text lines up, chosen so that letters stay apart and strokes stay.
#ifndef FONTPREP_FIT_H
#define FONTPREP_FIT_H

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fnt.h"

namespace fontprep::fit {

// The most rows or columns a font's glyphs may span to be fitted.
inline constexpr int most_lines = 128;

// A row or column of pixels, as many as most_lines, bit 0 first.
class Line {
 public:
  constexpr Line() = default;
  explicit constexpr Line(std::uint64_t low) : words_{low, 0} {}
  void set(std::size_t bit) { words_[bit / 64] |= std::uint64_t{1} << bit % 64; }
  bool operator[](std::size_t bit) const { return (words_[bit / 64] >> bit % 64 & 1) != 0; }
  bool any() const { return (words_[0] | words_[1]) != 0; }
  int count() const { return std::popcount(words_[0]) + std::popcount(words_[1]); }
  Line operator&(const Line& other) const {
    return {words_[0] & other.words_[0], words_[1] & other.words_[1]};
  }
  Line operator|(const Line& other) const {
    return {words_[0] | other.words_[0], words_[1] | other.words_[1]};
  }
  Line operator^(const Line& other) const {
    return {words_[0] ^ other.words_[0], words_[1] ^ other.words_[1]};
  }
  Line operator~() const { return {~words_[0], ~words_[1]}; }
  // The first and last bits set, of a line with any.
  friend int first_set(const Line& line) {
    return line.words_[0] != 0 ? std::countr_zero(line.words_[0])
                               : 64 + std::countr_zero(line.words_[1]);
  }
  friend int last_set(const Line& line) {
    return line.words_[1] != 0 ? 127 - std::countl_zero(line.words_[1])
                               : 63 - std::countl_zero(line.words_[0]);
  }
  // Each bit moved `shift` lower, 0 < shift < 64.
  Line operator>>(int shift) const {
    return {words_[0] >> shift | words_[1] << (64 - shift), words_[1] >> shift};
  }
  bool operator==(const Line&) const = default;

 private:
  constexpr Line(std::uint64_t low, std::uint64_t high) : words_{low, high} {}
  std::array<std::uint64_t, 2> words_{};
};

// The rows glyphpick keeps, 2 to 10, and the columns of the cell.
inline constexpr int first_cell_row = fnt::first_kept_row;
inline constexpr int kept_rows = fnt::kept_row_count;
inline constexpr int kept_columns = fnt::cell_width;

inline constexpr int glyphs = fnt::last_code - fnt::first_code + 1;

// One glyph's ink: rows[i] is row top + i counted from the baseline (0 the
// row a letter stands on, negative above it), and bit x of a row is column
// left + x counted from the pen position. No rows: no ink.
struct Drawing {
  int top = 0;
  int left = 0;
  int width = 0;
  std::vector<Line> rows;
  int moved_left = 0;  // columns the ink was moved left to stand within the cell

  bool empty() const { return rows.empty(); }
  bool operator==(const Drawing&) const = default;
};

// Where a letter is another letter of the font with a mark: the code of
// that letter, none where it is not, whether the mark goes below it, and
// the combining mark (U+0301 for an acute), 0 where not known.
struct Accent {
  std::optional<int> base;
  bool below = false;
  std::uint32_t mark = 0;
};

struct Result {
  fnt::Cells cells{};
  int halved = 0;             // how many times the glyphs were drawn at half their size
  int baseline = 0;           // the cell row the baseline goes under
  int top = 0, bottom = 0;    // the rows the glyphs span, and any kept past them, from the baseline
  std::vector<int> rows;      // the rows kept, from the baseline
  int left = 0, right = 0;    // the columns the wide glyphs span
  std::vector<int> columns;   // the columns kept of those, none if none is wide
  std::vector<int> wide;      // the codes of the glyphs wider than the cell
  std::vector<int> moved;     // the codes that keep rows between the shared ones instead
  std::vector<int> own_rows;  // the codes that keep rows of their own
  std::vector<int> marked;    // accented letters drawn as their mark over a shorter body
  std::vector<int> standard;  // and those drawn so with their mark's standard drawing
  std::vector<int> stroked;   // accented letters whose mark of one pixel is drawn as two
  std::vector<int> narrowed_marks;  // accented letters whose mark loses pixels to columns dropped
  std::vector<int> losing;          // letters and digits losing pixels no kept neighbour repeats
  std::vector<int> inkless;         // codes whose ink is all gone
  std::vector<std::pair<int, int>> alike;  // letters or digits made the same
  // Accented letters whose mark was lost, each after its base letter, or
  // made another's on the same base, after that one.
  std::vector<std::pair<int, int>> unmarked;
};

// Fits the glyphs of codes 32 to 255 (by code - 32) into the cell;
// `letters` says which are letters or digits, to be kept apart, and
// `accents` which of them are others with a mark, to keep it. The
// baseline goes under cell row `baseline` where given. Nullopt where the
// glyphs span more than most_lines rows, or the wide ones more columns.
std::optional<Result> fit(std::span<const Drawing, glyphs> drawings,
                          std::span<const bool, glyphs> letters,
                          std::span<const Accent, glyphs> accents, std::optional<int> baseline);

// The lines that say what fit() did, each within 200 characters.
std::vector<std::string> notes(const Result& result);

// A glyph's rows as the eight columns of its cell show them, MSB first:
// the columns `columns` where it is `wide`, else its first eight.
std::vector<std::uint8_t> narrowed_rows(const Drawing& drawing, bool wide,
                                        std::span<const int> columns);

}  // namespace fontprep::fit

#endif
