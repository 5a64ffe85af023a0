// The records of a character list as the device shows them: side by side
// in lines, a line feed of the list starting a new line and a line longer
// than the width given wrapping, drawn as text or painted as picture rows.
#ifndef GLYPHVIEW_LINE_H
#define GLYPHVIEW_LINE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "sheet.h"

namespace line {

using Lines = std::vector<std::vector<sheet::Rows>>;

inline constexpr std::size_t default_width = 10;  // glyphs a line: 80 columns of text
inline constexpr std::size_t widest = 256;        // as many as a list holds

// Lays out `records`, record n being the glyph of byte n of `list` where
// the list has one: a line feed starts a new line and gets no glyph, and
// a line of more than `width` glyphs wraps. No records, no lines.
Lines lay_out(std::span<const sheet::Rows> records, std::span<const std::uint8_t> list,
              std::size_t width);

// Draws the lines as text, "#" for a set pixel and a blank for a clear one,
// twelve rows a line of glyphs, a blank row between lines; false if writing
// failed.
bool draw(const Lines& lines, std::FILE* out);

// A picture of the lines: each glyph pixel a square of `scale` pixels, a
// glyph row of paper between lines of glyphs.
struct Picture {
  Picture(const Lines& lines, int scale);
  const Lines& lines;
  int scale;
  std::uint32_t width, height;
  // Paints row `y` into `pixels`, `width` of them, a colour each.
  void paint_row(std::uint32_t y, std::span<std::uint8_t> pixels) const;
};

}  // namespace line

#endif
