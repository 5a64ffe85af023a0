// glyphpick: cuts the glyph of every byte of the character list "vfon.txt"
// out of an FNT 2.0 bitmap font and writes them to "vexol.fon" as 12-byte
// records, reporting each byte on standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fnt_layout.h"
#include "font.h"
#include "glyph_file.h"

namespace {

constexpr char font_suffix[] = ".fnt";
constexpr mode_t glyph_file_mode = 0600;

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

// A directory opens for reading, but its size is no count of bytes to read.
off_t filelength(int fd) {
  struct stat status;
  if (fstat(fd, &status) == 0) {
    if (!S_ISDIR(status.st_mode)) return status.st_size;
    errno = EISDIR;
  }
  std::perror("tank file");
  std::exit(1);
}

// Opens "<font name>.fnt", however long the name is.
int open_font(const char* font_name) {
  const std::size_t length = std::strlen(font_name);
  char* file_name = static_cast<char*>(std::malloc(length + sizeof font_suffix));
  if (file_name == nullptr) return -1;
  std::memcpy(file_name, font_name, length);
  std::memcpy(file_name + length, font_suffix, sizeof font_suffix);
  const int fd = open(file_name, O_RDONLY);
  std::free(file_name);
  return fd;
}

}  // namespace

// Descriptors are closed where the run needs them closed; on a failure the
// process's exit closes what is left open.
int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s <font name>\n", argc > 0 ? argv[0] : "glyphpick");
    return 1;
  }

  const int list_file = open(glyph_file::list_name, O_RDONLY);
  if (list_file < 0) fail("Failed to open character list VFON.TXT\n");
  const off_t list_length = filelength(list_file);
  if (list_length > static_cast<off_t>(glyph_file::list_capacity))
    fail("Character list VFON.TXT is longer than 256 bytes\n");
  std::array<std::uint8_t, glyph_file::list_capacity> list_buffer;
  const std::span<const std::uint8_t> list =
      font::read_up_to(list_file, std::span(list_buffer).first(list_length)).bytes;
  close(list_file);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(list.size()),
               reinterpret_cast<const char*>(list.data()));

  const int glyph_file = open(glyph_file::name, O_WRONLY | O_CREAT, glyph_file_mode);
  if (glyph_file < 0) fail("Failed to open output file\n");
  const int font_file = open_font(argv[1]);
  if (font_file < 0) {
    close(glyph_file);
    fail("Failed to open input file\n");
  }

  // Static, not on the stack: a small stack limit must not end the run.
  static std::array<std::uint8_t, fnt::reach> font_buffer;
  const font::Read font_bytes = font::read_up_to(font_file, font_buffer);
  close(font_file);
  // The font is read whole before any record is written: a font that cannot
  // be read leaves the glyph file as it was.
  if (font_bytes.failed) {
    close(glyph_file);
    fail("Failed to read input file\n");
  }
  const fnt::RecordCutter font(font_bytes.bytes);
  std::fprintf(stderr, "First:%d, Last:%d\n", font.range().first, font.range().last);

  static std::array<std::uint8_t, glyph_file::list_capacity * glyph_file::record_size> records;
  const auto record_bytes = std::span(records).first(list.size() * glyph_file::record_size);
  for (std::size_t n = 0; n < list.size(); ++n) {
    const std::uint8_t c = list[n];
    const auto offset = font.glyph_offset(c);
    // The report counts a glyph from the byte after its offset; 0 is none.
    const unsigned position = offset ? *offset + 1u : 0;
    std::printf("%c,%d,%04X/%04X\n", c, c, font::nominal_position(c), position);
    std::ranges::copy(font.record(c), record_bytes.begin() + n * glyph_file::record_size);
  }

  if (!font::write_all(glyph_file, record_bytes) || close(glyph_file) != 0)
    fail("Failed to write output file\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  return 0;
}
