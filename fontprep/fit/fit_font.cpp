/*
 * Turns a source font's glyphs into drawings cut down to their ink and placed against the
 * baseline, then has fit() choose what the cells keep. fit_glyphs() draws each mapped code and
 * turns an empty answer from fit() into an exception. fit_lost() runs it for a font already placed
 * with losses and replaces the caller's raster and baseline with the fitted ones.
 */
#include "fit_font.h"

#include <algorithm>

#include "notes.h"
#include "place.h"

namespace fontprep {
namespace {

using fnt::first_code;
using fnt::last_code;

// The glyph's ink as fitting takes it, its top row `top` rows above the
// baseline, moved in as place() moves it.
fit::Drawing drawing_of(const Glyph& glyph, int top, const std::string& name) {
  fit::Drawing drawing;
  const std::optional<Columns> columns = columns_of(glyph);
  if (!columns) return drawing;
  int first = glyph.height, last = -1;
  for (int row = 0; row < glyph.height; ++row)
    if (pixels_in(glyph.row(row)) > 0) first = std::min(first, row), last = row;
  drawing.left = columns->least + columns->shift;
  drawing.moved_left = std::max(0, -columns->shift);
  drawing.width = columns->most - columns->least + 1;
  // Row 0 is the one letters stand on, hence the 1: with `top` 9 and ink from bitmap row 0, the
  // drawing starts at -8 and its ninth row is 0.
  drawing.top = first - top + 1;
  // Must come before the rows are filled, as a Line has bits for most_lines columns and set() does
  // not check its index.
  if (drawing.width > fit::most_lines || last - first >= fit::most_lines)
    throw TooLargeAtSize(name + " has glyphs larger than fitting takes, " +
                         std::to_string(fit::most_lines) + " pixels (use --crop)");
  for (int row = first; row <= last; ++row) {
    fit::Line& line = drawing.rows.emplace_back();
    for (int x = 0; x < drawing.width; ++x)
      if (glyph.inked(columns->least + x - glyph.left, row)) line.set(static_cast<std::size_t>(x));
  }
  return drawing;
}

}  // namespace

fit::Result fit_glyphs(const SourceFont& font, const Mapping& mapped, int shift,
                       const Letters& letters, const Options& options, const std::string& name,
                       std::array<fit::Drawing, codes>* drawn) {
  const std::array<fit::Drawing, codes> drawings = font.drawn_alike([&] {
    std::array<fit::Drawing, codes> each;
    for (int code = first_code; code <= last_code; ++code) {
      std::optional<Glyph> glyph;
      // A code with no mapping or no glyph keeps an empty Drawing, which means no ink.
      if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
      if (glyph) each[code - first_code] = drawing_of(*glyph, glyph->top + shift, name);
    }
    return each;
  });
  if (drawn) *drawn = drawings;
  std::optional<fit::Result> result =
      fit::fit(drawings, letters.letters, letters.accents, options.baseline);
  if (!result)
    throw TooLargeAtSize(name + " has glyphs spread over more than " +
                         std::to_string(fit::most_lines) +
                         " rows or columns, more than fitting chooses from (use --crop)");
  return std::move(*result);
}

std::vector<std::string> fit_lost(const SourceFont& font, const Mapping& mapped, int shift,
                                  const Letters& letters, const Options& options,
                                  const std::string& name, const PlacedGlyphs& placed,
                                  Raster& raster, int& baseline) {
  Options fixed = options;
  // With no rows lost the baseline is pinned, so that fitting for width alone does not move the
  // text up or down.
  if (raster.lost_vertically.empty()) fixed.baseline = baseline;
  const fit::Result result = fit_glyphs(font, mapped, shift, letters, fixed, name);
  // Taken first, since the note reads the raster that is reset below.
  std::vector<std::string> lines = {fitted_note(placed, raster)};
  baseline = result.baseline;
  raster = Raster{};
  raster.cells = result.cells;
  // The first cell, the space, is left out, so ink there alone does not count.
  raster.inked = std::any_of(result.cells.begin() + 1, result.cells.end(), [](const auto& cell) {
    return std::ranges::any_of(cell, [](std::uint8_t row) { return row != 0; });
  });
  for (std::string& note : fit::notes(result)) lines.push_back(std::move(note));
  return lines;
}

}  // namespace fontprep
