/*
 * Breaks a flat run of glyph records into lines, then renders them in one of two ways. The result
 * of lay_out() feeds either draw(), which writes text straight to a stream, or a Picture, which
 * fixes its size when built and then computes each pixel row from its number alone, so rows may be
 * asked for in any order. Picture keeps a reference to the lines, which must outlive it.
 */
#include "line.h"

#include <algorithm>
#include <string>

#include "bytes.h"
#include "picture.h"

namespace line {
namespace {

constexpr std::size_t glyph_width = 8;
constexpr std::size_t glyph_height = glyph_file::record_size;
constexpr std::size_t line_height = glyph_height + 1;  // and the row between lines

}  // namespace

Lines lay_out(std::span<const sheet::Rows> records, std::span<const std::uint8_t> list,
              std::size_t width) {
  if (records.empty()) return {};
  Lines lines(1);
  for (std::size_t n = 0; n < records.size(); ++n) {
    if (n < list.size() && list[n] == '\n') {
      lines.emplace_back();
      continue;
    }
    // Wraps only when another glyph arrives, so with width 10, ten glyphs and then a line feed
    // give one break, not an extra empty line.
    if (lines.back().size() == width) lines.emplace_back();
    lines.back().push_back(records[n]);
  }
  // A list that ends its last line ends no line after it.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

bool draw(const Lines& lines, std::FILE* out) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    if (n > 0) std::fputc('\n', out);
    for (std::size_t row = 0; row < glyph_height; ++row) {
      std::string text;
      for (const sheet::Rows& glyph : lines[n])
        for (std::size_t x = 0; x < glyph_width; ++x)
          text += util::ink(std::span(&glyph[row], 1), x) ? '#' : ' ';
      // In a row with no ink find_last_not_of() gives npos, and npos + 1 wraps to 0, so the whole
      // row is erased.
      text.erase(text.find_last_not_of(' ') + 1);
      text += '\n';
      std::fwrite(text.data(), 1, text.size(), out);
    }
    if (std::ferror(out)) return false;
  }
  return true;
}

Picture::Picture(const Lines& lines, int scale) : lines(lines), scale(scale) {
  std::size_t longest = 1;
  for (const auto& glyphs : lines) longest = std::max(longest, glyphs.size());
  // Two lines at scale 4 are (2 * 13 - 1) * 4 = 100 pixels high: the last line has no gap row
  // below it.
  width = static_cast<std::uint32_t>(longest * glyph_width * static_cast<std::size_t>(scale));
  // No glyph at all makes the picture of one blank.
  height = static_cast<std::uint32_t>((std::max<std::size_t>(lines.size(), 1) * line_height - 1) *
                                      static_cast<std::size_t>(scale));
}

void Picture::paint_row(std::uint32_t y, std::span<std::uint8_t> pixels) const {
  std::ranges::fill(pixels, picture::paper);
  const std::size_t glyph_row = y / static_cast<std::uint32_t>(scale);
  const std::size_t row = glyph_row % line_height;
  if (row == glyph_height || glyph_row / line_height >= lines.size()) return;
  for (std::size_t n = 0; n < lines[glyph_row / line_height].size(); ++n) {
    const sheet::Rows& glyph = lines[glyph_row / line_height][n];
    for (std::size_t x = 0; x < glyph_width; ++x)
      if (util::ink(std::span(&glyph[row], 1), x))
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>((n * glyph_width + x) *
                                                                 static_cast<std::size_t>(scale)),
                    scale, picture::ink);
  }
}

}  // namespace line
