#include "shapes_lost.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fontprep {
namespace {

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
    const std::vector<std::uint8_t> source = fit::narrowed_rows(drawing, wide, result.columns);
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
