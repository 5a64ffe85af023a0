// The glyph file and its character list: what glyphpick writes and what
// glyphview and fontprep rely on, in one place so that all read them alike.
#ifndef FNT_GLYPH_FILE_H
#define FNT_GLYPH_FILE_H

#include <array>
#include <cstddef>

namespace glyph_file {

// The character list: raw bytes, one listed character each.
inline constexpr char list_name[] = "vfon.txt";
inline constexpr std::size_t list_capacity = 256;

// The glyph file: one record per listed byte, in list order, no header.
inline constexpr char name[] = "vexol.fon";
inline constexpr std::size_t record_size = 12;

// The font rows each record row is made of: rows 2 to 10 of the glyph, with
// rows 4, 6 and 7 twice. A font's other rows never reach the glyph file.
inline constexpr std::array<std::size_t, record_size> font_rows{2, 3, 4, 4, 5, 6,
                                                                6, 7, 7, 8, 9, 10};

}  // namespace glyph_file

#endif
