// Writing a palette picture as PNG through libpng.
#ifndef GLYPHVIEW_PNG_FILE_H
#define GLYPHVIEW_PNG_FILE_H

#include <cstdint>
#include <span>

#include "output.h"

namespace png_file {

// Makes row `y` of the picture, a palette index a pixel.
using RowMaker = void (*)(void* context, std::uint32_t y, std::uint8_t* pixels);

// Writes a picture of `width` x `height` pixels in the colours paper
// (white), ink (black) and grid (grey), whose rows `make_row` makes into
// `row` (width bytes), to `out`. Returns the reason it fails, libpng's or
// the system's for a failed write, else nullptr.
const char* write(util::Output& out, std::uint32_t width, std::uint32_t height, RowMaker make_row,
                  void* context, std::uint8_t* row);

// Whether a file that starts with `start` is a PNG picture.
bool is_png(std::span<const std::uint8_t> start);

}  // namespace png_file

#endif
