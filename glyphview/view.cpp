/*
 * Renders up to eight glyph records straight from their raw bytes, a line of labels and then
 * twelve of pixels. One fixed-size Line serves them all: it is blank before each use, so whatever
 * is not put stays blank.
 */
#include "view.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bytes.h"

namespace view {
namespace {

constexpr std::size_t cell_width = 8;
constexpr std::size_t gap = 2;
constexpr std::size_t line_capacity = glyphs_per_row * (cell_width + gap) + 1;

// Collects one output line; the blanks at its end are dropped.
class Line {
 public:
  Line() { text_.fill(' '); }
  void put(std::size_t glyph, const char* text, std::size_t length) {
    // Unchecked: `glyph` must be below glyphs_per_row and `length` at most cell_width, so draw_row
    // relies on getting no more than row_bytes.
    std::memcpy(&text_[glyph * (cell_width + gap)], text, length);
  }
  void write(std::FILE* out) {
    // The last place is held back for the line feed, which fits even if no blank is dropped.
    std::size_t length = text_.size() - 1;
    while (length > 0 && text_[length - 1] == ' ') --length;
    text_[length] = '\n';
    std::fwrite(text_.data(), 1, length + 1, out);
    text_.fill(' ');
  }

 private:
  std::array<char, line_capacity> text_;
};

}  // namespace

void draw_row(std::FILE* out, std::span<const std::uint8_t> bytes, std::size_t first,
              std::span<const std::uint8_t> list) {
  // Rounds up to count a partial record: 30 bytes give (30 + 11) / 12 = 3 glyphs.
  const std::size_t glyphs = (bytes.size() + glyph_file::record_size - 1) / glyph_file::record_size;
  Line line;
  for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
    const std::size_t number = first + glyph;
    char label[cell_width + 16];
    int length = 0;
    if (number >= list.size())
      length = std::snprintf(label, sizeof label, "%zu", number);
    else
      length = std::snprintf(label, sizeof label, "%s %d",
                             util::byte_label(list[number]).text.data(), list[number]);
    line.put(glyph, label, std::min<std::size_t>(static_cast<std::size_t>(length), cell_width));
  }
  line.write(out);
  for (std::size_t row = 0; row < glyph_file::record_size; ++row) {
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
      const std::size_t at = glyph * glyph_file::record_size + row;
      // Of 30 bytes, glyph 2 has bytes 24 to 29, so its rows from 6 on stay blank.
      if (at >= bytes.size()) continue;
      char cells[cell_width];
      for (std::size_t x = 0; x < cell_width; ++x)
        cells[x] = util::ink(bytes.subspan(at, 1), x) ? '#' : '.';
      line.put(glyph, cells, cell_width);
    }
    line.write(out);
  }
}

}  // namespace view
