#include "shapes_lost.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fontprep {
namespace {

// A glyph's rows as the eight columns of its cell show them, MSB first:
// the columns fitting kept of a glyph wider than the cell.
std::vector<std::uint8_t> narrowed(const fit::Drawing& drawing, bool wide,
                                   std::span<const int> columns) {
  std::vector<std::uint8_t> rows;
  const int width = wide ? static_cast<int>(columns.size()) : fit::kept_columns;
  for (const fit::Line& line : drawing.rows) {
    std::uint8_t bits = 0;
    for (int x = 0; x < width; ++x) {
      const int source = (wide ? columns[static_cast<std::size_t>(x)] : x) - drawing.left;
      if (source >= 0 && source < fit::most_lines && line[static_cast<std::size_t>(source)])
        bits |= static_cast<std::uint8_t>(0x80 >> x);
    }
    rows.push_back(bits);
  }
  return rows;
}

// `rows` without the blank rows before and after their ink: a blank row
// counts only between strokes.
std::span<const std::uint8_t> within_ink(std::span<const std::uint8_t> rows) {
  while (!rows.empty() && rows.front() == 0) rows = rows.subspan(1);
  while (!rows.empty() && rows.back() == 0) rows = rows.first(rows.size() - 1);
  return rows;
}

}  // namespace

int rows_lost(std::span<const fit::Drawing, fit::glyphs> drawings,
              std::span<const bool, fit::glyphs> letters, const fit::Result& result) {
  if (result.halved > 0) return 0;
  int lost = 0;
  for (int code = '!'; code <= '~'; ++code) {
    const auto index = static_cast<std::size_t>(code - fnt::first_code);
    const fit::Drawing& drawing = drawings[index];
    if (!letters[index] || drawing.empty()) continue;
    const bool wide = std::ranges::find(result.wide, code) != result.wide.end();
    const std::vector<std::uint8_t> source = narrowed(drawing, wide, result.columns);
    // Descenders are left out: nine rows keep only a row or two of them
    // at any size.
    const auto body_rows =
        static_cast<std::size_t>(std::clamp(1 - drawing.top, 0, static_cast<int>(source.size())));
    const auto body = within_ink(std::span(source).first(body_rows));
    const fnt::Cell& cell = result.cells[index];
    const auto kept = within_ink(std::span(cell).subspan(
        fit::first_cell_row, static_cast<std::size_t>(result.baseline - fit::first_cell_row + 1)));
    std::vector<std::uint8_t> gone;
    for (const std::uint8_t row : body)
      if (std::ranges::find(kept, row) == kept.end() && std::ranges::find(gone, row) == gone.end())
        gone.push_back(row);
    lost += static_cast<int>(gone.size());
  }
  return lost;
}

}  // namespace fontprep
