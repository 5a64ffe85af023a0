/*
 * Streams a palette picture through libpng to a util::Output, having make_row fill the same buffer
 * for each row. A failure, whether libpng's or the output's, reaches on_error, which saves the
 * message in reason and jumps back to the setjmp in write.
 */
#include "png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace png_file {
namespace {

// Static, so the text outlives write's return, until the next failure overwrites it. strncpy stops
// short of the last byte, which stays zero.
char reason[128];

// libpng's failures end in a jump back into write(), whose frame holds
// nothing that needs destroying.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  std::strncpy(reason, message, sizeof reason - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void write_bytes(png_structp png, png_bytep bytes, png_size_t length) {
  auto& out = *static_cast<util::Output*>(png_get_io_ptr(png));
  if (!out.write(std::span(bytes, length))) png_error(png, std::strerror(out.error()));
}

// Given a null flush, libpng would use its own, which takes the io pointer for a FILE.
void flush(png_structp) {}

}  // namespace

const char* write(util::Output& out, std::uint32_t width, std::uint32_t height, RowMaker make_row,
                  void* context, std::uint8_t* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return "libpng cannot start";
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return reason;
  }
  png_set_write_fn(png, &out, write_bytes, flush);
  // Two bits a pixel: paper, ink, grid.
  png_set_IHDR(png, info, width, height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const png_color palette[] = {{255, 255, 255}, {0, 0, 0}, {176, 176, 176}};
  png_set_PLTE(png, info, palette, 3);
  png_write_info(png, info);
  // make_row gives a byte a pixel; at bit depth 2 libpng packs four of them into one.
  png_set_packing(png);
  for (std::uint32_t y = 0; y < height; ++y) {
    make_row(context, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

bool is_png(std::span<const std::uint8_t> start) {
  constexpr std::size_t signature = 8;
  // png_sig_cmp reads all 8 bytes, so the size is tested first; 0 means a match.
  return start.size() >= signature && png_sig_cmp(start.data(), 0, signature) == 0;
}

}  // namespace png_file
