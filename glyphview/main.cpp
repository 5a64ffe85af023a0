// glyphview: shows the glyph records of "vexol.fon", or of the file named,
// as pixels, labelled with the bytes of "vfon.txt" where there is one.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "view.h"

namespace {

constexpr char default_glyph_file[] = "vexol.fon";
constexpr char list_name[] = "vfon.txt";
constexpr std::size_t list_capacity = 256;

[[noreturn]] void fail(const char* format, const char* name = "") {
  std::fflush(stdout);
  std::fprintf(stderr, format, name);
  std::exit(1);
}

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, Closer>;

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 2) fail("Usage: %s [glyph file]\n", argv[0]);
  const char* const name = argc == 2 ? argv[1] : default_glyph_file;
  const File glyphs(std::fopen(name, "rb"));
  if (glyphs == nullptr) fail("Failed to open glyph file %s\n", name);

  std::array<std::uint8_t, list_capacity> list_buffer;
  std::size_t list_length = 0;
  if (const File list{std::fopen(list_name, "rb")})
    list_length = std::fread(list_buffer.data(), 1, list_buffer.size(), list.get());
  const auto list = std::span(list_buffer).first(list_length);

  std::array<std::uint8_t, view::row_bytes> row;
  std::size_t first = 0;
  std::size_t partial = 0;  // bytes of a last, incomplete record
  for (std::size_t got; (got = std::fread(row.data(), 1, row.size(), glyphs.get())) > 0;) {
    if (first > 0) std::fputc('\n', stdout);
    view::draw_row(stdout, std::span(row).first(got), first, list);
    if (std::ferror(stdout)) fail("Failed to write standard output\n");
    first += got / view::record_size;
    partial = got % view::record_size;
  }
  if (std::ferror(glyphs.get())) fail("Failed to read glyph file %s\n", name);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  if (partial != 0)
    std::fprintf(stderr, "%s: the last record has only %zu of its 12 bytes\n", name, partial);
  return 0;
}
