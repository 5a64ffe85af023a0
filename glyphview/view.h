// Draws the 12-byte records of a glyph file as pixels: twelve rows of eight
// cells, most significant bit leftmost, "#" for a set pixel, "." for a clear
// one, up to eight glyphs side by side under their labels.
#ifndef GLYPHVIEW_VIEW_H
#define GLYPHVIEW_VIEW_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "glyph_file.h"

namespace view {

inline constexpr std::size_t glyphs_per_row = 8;  // 8 cells and a gap of 2 each: 78 columns
inline constexpr std::size_t row_bytes = glyph_file::record_size * glyphs_per_row;

// Draws the records in `bytes` (at most row_bytes; a last record may be
// partial, its missing rows blank), the first being record number `first`.
// A record n within `list` is labelled with its listed byte, printable ASCII
// as itself and any other byte as 0xNN, and its code; any other record with
// its number. Lines end without blanks.
void draw_row(std::FILE* out, std::span<const std::uint8_t> bytes, std::size_t first,
              std::span<const std::uint8_t> list);

}  // namespace view

#endif
