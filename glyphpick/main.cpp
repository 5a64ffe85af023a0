// glyphpick: cuts the glyph of every byte of the character list "vfon.txt"
// out of an FNT 2.0 bitmap font and writes them to "vexol.fon" as 12-byte
// records, reporting each byte on standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "font.h"

namespace {

constexpr char list_name[] = "vfon.txt";
constexpr char glyph_file_name[] = "vexol.fon";
constexpr char font_suffix[] = ".fnt";
constexpr std::size_t list_capacity = 256;
constexpr mode_t glyph_file_mode = 0600;

// The report's third field: where the glyph of c lies in a font of codes 32
// to 255 whose 10-byte bitmaps follow its character table in code order.
constexpr int nominal_position(int c) { return 1019 + 10 * (c - 32); }

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes now, so that the result can be checked.
  bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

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
  if (argc != 2) {
    std::fprintf(stderr, "Usage: %s <font name>\n", argc > 0 ? argv[0] : "glyphpick");
    return 1;
  }

  Descriptor list_file(open(list_name, O_RDONLY));
  if (!list_file.is_open()) fail("Failed to open character list VFON.TXT\n");
  const off_t list_length = filelength(list_file.get());
  if (list_length > static_cast<off_t>(list_capacity))
    fail("Character list VFON.TXT is longer than 256 bytes\n");
  std::array<std::uint8_t, list_capacity> list_buffer;
  const std::span<const std::uint8_t> list =
      font::read_up_to(list_file.get(), std::span(list_buffer).first(list_length));
  list_file.close();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(list.size()),
               reinterpret_cast<const char*>(list.data()));

  Descriptor glyph_file(open(glyph_file_name, O_WRONLY | O_CREAT, glyph_file_mode));
  if (!glyph_file.is_open()) fail("Failed to open output file\n");
  Descriptor font_file(open_font(argv[1]));
  if (!font_file.is_open()) {
    glyph_file.close();
    fail("Failed to open input file\n");
  }

  // Static, not on the stack: a small stack limit must not end the run.
  static std::array<std::uint8_t, font::reach> font_buffer;
  const font::Bytes font = font::read_up_to(font_file.get(), font_buffer);
  const font::CharacterRange range = font::read_character_range(font);
  std::fprintf(stderr, "First:%d, Last:%d\n", range.first, range.last);
  const font::OffsetTable table = font::fill_offset_table(font, range);

  static std::array<std::uint8_t, list_capacity * font::record_size> records;
  std::size_t records_length = 0;
  for (const std::uint8_t c : list) {
    const std::uint32_t position = font::glyph_position(table, c);
    std::printf("%c,%d,%04X/%04X\n", c, c, nominal_position(c), position);
    const font::Record record = font::make_record(font::fetch_glyph(font, position));
    std::memcpy(records.data() + records_length, record.data(), record.size());
    records_length += record.size();
  }

  font_file.close();
  if (!font::write_records(glyph_file.get(), std::span(records).first(records_length)) ||
      !glyph_file.close())
    fail("Failed to write output file\n");
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  return 0;
}
