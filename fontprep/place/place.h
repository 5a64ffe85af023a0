// Placing glyphs in the cell: each glyph's ink on its origin and the
// baseline, moved in where it fits eight columns, the baseline row chosen,
// and each glyph's kept pixels as cell rows.
#ifndef FONTPREP_PLACE_H
#define FONTPREP_PLACE_H

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "codes.h"
#include "conversion.h"
#include "fnt.h"
#include "glyph.h"
#include "source.h"

namespace fontprep {

// The codes whose ink decides the baseline: the printable ASCII letters,
// digits and signs, whatever code page is asked for.
inline constexpr int first_baseline_code = 33;
inline constexpr int last_baseline_code = 126;
inline constexpr int preferred_baseline = 9;

inline bool kept_row(int row) { return row >= fnt::first_kept_row && row <= fnt::last_kept_row; }
inline bool kept_column(int x) { return x >= 0 && x < fnt::cell_width; }

// A glyph's ink placed in its cell, each pixel's row counted from the
// baseline row (0 on it, -1 above it), and kept only as far as some
// baseline could keep it: what lies farther is counted, not stored, so a
// glyph of any size takes the same little memory.
struct Ink {
  // Rows from `reach` above the baseline to `reach` below it can be kept.
  static constexpr int reach = fnt::kept_row_count - 1;
  static constexpr std::size_t window = 2 * reach + 1;

  std::array<std::uint8_t, window> kept_columns{};  // by row, columns 0 to 7, MSB first
  std::array<int, window> beyond_columns{};         // by row, pixels left or right of the cell
  int beyond_rows = 0;                              // pixels no baseline keeps
  bool wide = false;                                // some pixel lies outside columns 0 to 7
  std::optional<int> top, bottom;                   // the highest and lowest inked rows

  bool empty() const { return !top; }

  // The pixels of window row `index`.
  int pixels(std::size_t index) const {
    return std::popcount(kept_columns[index]) + beyond_columns[index];
  }
  static int row(std::size_t index, int baseline) {
    return baseline + static_cast<int>(index) - reach;
  }

  // The pixels outside the kept rows with the baseline on row `baseline`.
  int lost_rows(int baseline) const {
    int lost = beyond_rows;
    for (std::size_t index = 0; index < window; ++index)
      if (!kept_row(row(index, baseline))) lost += pixels(index);
    return lost;
  }
  // Those and the pixels outside the kept columns.
  int lost(int baseline) const {
    int lost = lost_rows(baseline);
    for (std::size_t index = 0; index < window; ++index)
      if (kept_row(row(index, baseline))) lost += beyond_columns[index];
    return lost;
  }
  // Whether the glyph loses nothing with the baseline on row `baseline`,
  // or else on some row.
  bool fits(std::optional<int> baseline) const {
    if (baseline) return lost(*baseline) == 0;
    for (int row = fnt::first_kept_row; row <= fnt::last_kept_row; ++row)
      if (lost(row) == 0) return true;
    return false;
  }
};

int pixels_in(std::span<const std::uint8_t> row);

// The columns of a glyph's leftmost and rightmost ink from its pen
// position, and how far it moves to stand in the cell: a glyph whose ink
// leaves columns 0 to 7 but fits in 8 columns moves by the least that brings
// it in. Rows are taken a byte at a time: a glyph may be glyph_limit pixels square.
struct Columns {
  int least, most, shift;
};
std::optional<Columns> columns_of(const Glyph& glyph);

// The baseline row that loses the fewest pixels of the ASCII signs; of
// rows equally good, the one nearest row 9, and of two equally near, the
// upper one.
int choose_baseline(const std::array<Ink, codes>& glyphs);

// How far the glyphs' tops move so that a console font, which stands on the
// bottom of its cell, stands on the bottom of its capital H's ink instead.
int console_baseline_shift(const SourceFont& font, const std::string& name, const Options& options);

// The glyphs of codes 32 to 255 placed on their origin and baseline, and the
// codes that have none.
struct PlacedGlyphs {
  std::array<Ink, codes> glyphs;
  std::vector<int> missing;
  bool cut_short = false;  // a glyph loses pixels wherever the baseline lies
};

// Lays the glyphs out; with `fitting`, the options of a search for a size
// that loses nothing, only as far as the first glyph that loses pixels with
// any baseline the options allow, so that a size too large costs a glyph or
// two to rule out.
PlacedGlyphs lay_out(const SourceFont& font, const Mapping& mapped, int shift,
                     const Options* fitting = nullptr);

// The kept pixels of every glyph in its cell on the baseline row, and the
// codes of the glyphs that lose pixels.
struct Raster {
  fnt::Cells cells{};
  std::vector<int> lost_vertically, lost_horizontally;
  std::vector<std::pair<int, int>> lost_counts;  // code, pixels
  bool inked = false;                            // some code 33 to 255 keeps a pixel
};
Raster rasterize(const PlacedGlyphs& placed, int baseline);

}  // namespace fontprep

#endif
