/*
 * Turns glyph bitmaps into cell rows, leaving the choice of baseline until the ink is measured.
 * lay_out() passes each mapped glyph through place(), which stores rows relative to the baseline,
 * so choose_baseline() can compare rows without drawing again and rasterize() can then fix them in
 * the cells. For a font without a baseline, console_baseline_shift() supplies the shift that
 * lay_out() adds to each top.
 */
#include "place.h"

#include <algorithm>
#include <cstdlib>

namespace fontprep {
namespace {

using fnt::cell_width;
using fnt::first_code;
using fnt::last_code;

// The glyph's ink, its top row `top` rows above the baseline.
Ink place(const Glyph& glyph, int top) {
  Ink ink;
  const std::optional<Columns> columns = columns_of(glyph);
  if (!columns) return ink;
  const int shift = columns->shift;
  // Ink of eight columns or fewer is always inside after the shift, so this marks only wider
  // glyphs.
  ink.wide = !kept_column(columns->least + shift) || !kept_column(columns->most + shift);
  for (int row = 0; row < glyph.height; ++row) {
    const int count = pixels_in(glyph.row(row));
    if (count == 0) continue;
    // With top 9, bitmap row 8 gives 0, the baseline row, and row 0 gives -8.
    const int dy = row - top + 1;
    ink.top = std::min(ink.top.value_or(dy), dy);
    ink.bottom = std::max(ink.bottom.value_or(dy), dy);
    if (dy < -Ink::reach || dy > Ink::reach) {
      ink.beyond_rows += count;
      continue;
    }
    const auto index = static_cast<std::size_t>(dy + Ink::reach);
    int kept = 0;
    for (int x = 0; x < cell_width; ++x) {
      // Undoes the origin and the shift: with left -2 and shift 2, cell column 0 reads bitmap
      // column 0.
      const int column = x - glyph.left - shift;
      if (column < 0 || column >= glyph.width || !glyph.inked(column, row)) continue;
      ink.kept_columns[index] |= static_cast<std::uint8_t>(0x80 >> x);
      ++kept;
    }
    ink.beyond_columns[index] = count - kept;
  }
  return ink;
}

}  // namespace

// Counts whole bytes, so padding bits past a glyph's width must be zero or they count as ink.
int pixels_in(std::span<const std::uint8_t> row) {
  int count = 0;
  for (const std::uint8_t byte : row) count += std::popcount(byte);
  return count;
}

std::optional<Columns> columns_of(const Glyph& glyph) {
  std::optional<int> least, most;
  for (int row = 0; row < glyph.height; ++row) {
    const std::span<const std::uint8_t> bits = glyph.row(row);
    const auto first = std::ranges::find_if(bits, [](std::uint8_t byte) { return byte != 0; });
    if (first == bits.end()) continue;
    // The base of a reverse iterator lies one past its element, hence the step back to the last
    // byte with ink.
    const auto last =
        std::find_if(bits.rbegin(), bits.rend(), [](std::uint8_t byte) { return byte != 0; })
            .base() -
        1;
    // With left 1 and a single byte 0x18, the three leading zeros give column 4 here, and the
    // three trailing zeros give column 5 below.
    const int row_least =
        glyph.left + 8 * static_cast<int>(first - bits.begin()) + std::countl_zero(*first);
    const int row_most =
        glyph.left + 8 * static_cast<int>(last - bits.begin()) + 7 - std::countr_zero(*last);
    least = std::min(least.value_or(row_least), row_least);
    most = std::max(most.value_or(row_most), row_most);
  }
  if (!least) return std::nullopt;
  const int width = *most - *least + 1;
  int shift = 0;
  // Ink from -2 to 3 moves by 2 to stand on 0 to 5; ink from 4 to 9 moves by -2 to stand on 2 to
  // 7. Ink this narrow cannot leave both sides, so the two cases never overlap.
  if (width <= cell_width && *least < 0) shift = -*least;
  if (width <= cell_width && *most >= cell_width) shift = cell_width - 1 - *most;
  return Columns{*least, *most, shift};
}

int choose_baseline(const std::array<Ink, codes>& glyphs) {
  int best = fnt::first_kept_row;
  int best_loss = -1;
  for (int baseline = fnt::first_kept_row; baseline <= fnt::last_kept_row; ++baseline) {
    int loss = 0;
    for (int code = first_baseline_code; code <= last_baseline_code; ++code)
      loss += glyphs[code - first_code].lost_rows(baseline);
    const auto distance = [](int row) { return std::abs(row - preferred_baseline); };
    // The strict comparisons keep the row met first, so if 8 and 10 lose equally little and 9
    // loses more, 8 stays.
    if (best_loss < 0 || loss < best_loss ||
        (loss == best_loss && distance(baseline) < distance(best))) {
      best = baseline;
      best_loss = loss;
    }
  }
  return best;
}

int console_baseline_shift(const SourceFont& font, const std::string& name,
                           const Options& options) {
  if (font.has_baseline) return 0;
  if (const std::optional<Glyph> h = font.glyph('H')) {
    // Searches upward for the lowest inked row. If H has top 16 and its last ink is on row 11, the
    // shift is -4; place() then gets top 12 and puts row 11 on the baseline.
    for (int row = h->height - 1; row >= 0; --row)
      for (int column = 0; column < h->width; ++column)
        if (h->inked(column, row)) return row + 1 - h->top;
  }
  // An H without ink ends up here too. A baseline given in the options makes up for it, and the
  // tops stay unmoved.
  if (!options.baseline)
    throw Failure(name + " has no H to find its baseline from (use --baseline)");
  return 0;
}

PlacedGlyphs lay_out(const SourceFont& font, const Mapping& mapped, int shift,
                     const Options* fitting) {
  return font.drawn_alike([&] {
    // Made inside the callable, so each run of it starts with no glyphs or missing codes from
    // another.
    PlacedGlyphs placed;
    for (int code = first_code; code <= last_code; ++code) {
      std::optional<Glyph> glyph;
      if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
      if (!glyph) {
        placed.missing.push_back(code);
        continue;
      }
      Ink& ink = placed.glyphs[code - first_code];
      ink = place(*glyph, glyph->top + shift);
      // The first code is exempt, so its ink never rules out a size.
      if (fitting && code > first_code && !ink.fits(fitting->baseline)) {
        // Codes after this one stay empty and are not listed as missing, so a result cut short
        // serves only to reject the size.
        placed.cut_short = true;
        break;
      }
    }
    return placed;
  });
}

Raster rasterize(const PlacedGlyphs& placed, int baseline) {
  Raster raster;
  for (int code = first_code; code <= last_code; ++code) {
    const Ink& ink = placed.glyphs[code - first_code];
    // Counts each lost pixel once, even for a glyph that goes into both lists below.
    const int lost_here = ink.lost(baseline);
    for (std::size_t index = 0; index < Ink::window; ++index) {
      const int row = Ink::row(index, baseline);
      // The window reaches past the kept rows, so the row is tested before it indexes the cell.
      if (!kept_row(row) || ink.kept_columns[index] == 0) continue;
      raster.cells[code - first_code][row] |= ink.kept_columns[index];
      raster.inked |= code > first_code;
    }
    if (ink.lost_rows(baseline) > 0) raster.lost_vertically.push_back(code);
    if (ink.wide) raster.lost_horizontally.push_back(code);
    if (lost_here > 0) raster.lost_counts.emplace_back(code, lost_here);
  }
  return raster;
}

}  // namespace fontprep
