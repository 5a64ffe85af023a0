// glyphview: shows the glyph records of "vexol.fon", or of the file named,
// as pixels, labelled with the bytes of "vfon.txt" where there is one.
#include <fcntl.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "glyph_file.h"
#include "view.h"

namespace {

[[noreturn]] void fail(const char* format, const char* name = "") {
  std::fflush(stdout);
  std::fprintf(stderr, format, name);
  std::exit(1);
}

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, Closer>;

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  if (argc > 2) fail("Usage: %s [glyph file]\n", argv[0]);
  const char* const name = argc == 2 ? argv[1] : glyph_file::name;
  const File glyphs(std::fopen(name, "rb"));
  if (glyphs == nullptr) fail("Failed to open glyph file %s\n", name);

  std::array<std::uint8_t, glyph_file::list_capacity> list_buffer;
  std::size_t list_length = 0;
  if (const File list{std::fopen(glyph_file::list_name, "rb")})
    list_length = std::fread(list_buffer.data(), 1, list_buffer.size(), list.get());
  const auto list = std::span(list_buffer).first(list_length);

  std::array<std::uint8_t, view::row_bytes> row;
  std::size_t first = 0;
  std::size_t partial = 0;  // bytes of a last, incomplete record
  for (std::size_t got; (got = std::fread(row.data(), 1, row.size(), glyphs.get())) > 0;) {
    // Records after a failed read would be drawn out of place.
    if (std::ferror(glyphs.get())) break;
    if (first > 0) std::fputc('\n', stdout);
    view::draw_row(stdout, std::span(row).first(got), first, list);
    if (std::ferror(stdout)) fail("Failed to write standard output\n");
    first += got / glyph_file::record_size;
    partial = got % glyph_file::record_size;
  }
  if (std::ferror(glyphs.get())) fail("Failed to read glyph file %s\n", name);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  if (partial != 0)
    std::fprintf(stderr, "%s: the last record has only %zu of its 12 bytes\n", name, partial);
  return 0;
}
