/*
 * Takes cells from a sheet up to eight at a time and prints each batch as a line of labels and
 * twelve lines of pixels, each gathered in a Line and written whole. Columns are counted apart
 * from bytes, since a label's character may take several bytes but one column. A read error ends
 * the loop just as the sheet's end does, so only the sheet can tell the caller which it was.
 */
#include "text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "bytes.h"

namespace text {
namespace {

constexpr std::size_t cell_width = 8;
constexpr std::size_t gap = 2;

// Collects one output line, its pieces put in order, each at the column of
// its glyph.
class Line {
 public:
  // Puts `text`, `columns` wide on a terminal, at glyph `glyph`'s place.
  void put(std::size_t glyph, std::string_view text, std::size_t columns) {
    const std::size_t at = glyph * (cell_width + gap);
    // After "É 0xC9", 7 bytes in UTF-8 but 6 columns, glyph 1 at column 10 gets 4 blanks.
    if (at > columns_) text_.append(at - columns_, ' ');
    text_ += text;
    columns_ = std::max(at, columns_) + columns;
  }
  void write(std::FILE* out) {
    text_ += '\n';
    std::fwrite(text_.data(), 1, text_.size(), out);
    text_.clear();
    columns_ = 0;
  }

 private:
  std::string text_;
  std::size_t columns_ = 0;
};

void draw_row(std::FILE* out, std::span<const sheet::LabelledRecord> cells) {
  Line line;
  for (std::size_t glyph = 0; glyph < cells.size(); ++glyph) {
    const sheet::LabelledRecord& cell = cells[glyph];
    // A number wider than the cell is cut to it.
    const std::size_t columns = std::min(cell.label_columns, cell_width);
    // Bytes are cut by a count of columns, which fits digits, one byte and one column each:
    // 123456789 becomes 12345678.
    line.put(glyph,
             std::string_view(cell.label.data(),
                              std::strlen(cell.label.data()) - (cell.label_columns - columns)),
             columns);
  }
  line.write(out);
  for (std::size_t row = 0; row < glyph_file::record_size; ++row) {
    for (std::size_t glyph = 0; glyph < cells.size(); ++glyph) {
      // The line is still written, so a short record leaves its neighbours' rows in place.
      if (row >= cells[glyph].filled) continue;
      char pixels[cell_width];
      for (std::size_t x = 0; x < cell_width; ++x)
        pixels[x] = util::ink(std::span(&cells[glyph].rows[row], 1), x) ? '#' : '.';
      line.put(glyph, std::string_view(pixels, cell_width), cell_width);
    }
    line.write(out);
  }
}

}  // namespace

bool draw(sheet::Sheet& sheet, std::FILE* out) {
  std::array<sheet::LabelledRecord, glyphs_per_row> cells;
  bool first = true;
  for (std::size_t count; (count = sheet.next(cells)) > 0; first = false) {
    if (!first) std::fputc('\n', out);
    draw_row(out, std::span(cells).first(count));
    if (std::ferror(out)) return false;
  }
  return true;
}

}  // namespace text
