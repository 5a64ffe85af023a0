#include "text.h"

#include <array>
#include <cstring>

#include "bytes.h"

namespace text {
namespace {

constexpr std::size_t cell_width = 8;
constexpr std::size_t gap = 2;
constexpr std::size_t line_capacity = glyphs_per_row * (cell_width + gap) + 1;

// Collects one output line; the blanks at its end are dropped.
class Line {
 public:
  Line() { text_.fill(' '); }
  void put(std::size_t glyph, const char* text, std::size_t length) {
    std::memcpy(&text_[glyph * (cell_width + gap)], text, length);
  }
  void write(std::FILE* out) {
    std::size_t length = text_.size() - 1;
    while (length > 0 && text_[length - 1] == ' ') --length;
    text_[length] = '\n';
    std::fwrite(text_.data(), 1, length + 1, out);
    text_.fill(' ');
  }

 private:
  std::array<char, line_capacity> text_;
};

void draw_row(std::FILE* out, std::span<const sheet::Cell> cells) {
  Line line;
  for (std::size_t glyph = 0; glyph < cells.size(); ++glyph) {
    const char* label = cells[glyph].label.data();
    line.put(glyph, label, std::min(std::strlen(label), cell_width));
  }
  line.write(out);
  for (std::size_t row = 0; row < glyph_file::record_size; ++row) {
    for (std::size_t glyph = 0; glyph < cells.size(); ++glyph) {
      if (row >= cells[glyph].filled) continue;
      char pixels[cell_width];
      for (std::size_t x = 0; x < cell_width; ++x)
        pixels[x] = util::ink(std::span(&cells[glyph].rows[row], 1), x) ? '#' : '.';
      line.put(glyph, pixels, cell_width);
    }
    line.write(out);
  }
}

}  // namespace

bool draw(sheet::Sheet& sheet, std::FILE* out) {
  std::array<sheet::Cell, glyphs_per_row> cells;
  bool first = true;
  for (std::size_t count; (count = sheet.next(cells)) > 0; first = false) {
    if (!first) std::fputc('\n', out);
    draw_row(out, std::span(cells).first(count));
    if (std::ferror(out)) return false;
  }
  return true;
}

}  // namespace text
