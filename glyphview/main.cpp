// glyphview: shows the glyph records of "vexol.fon", or of the file named,
// as pixels, labelled with the bytes of "vfon.txt" where there is one.
#include <fcntl.h>
#include <getopt.h>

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

constexpr char usage[] = "Usage: glyphview [glyph file]\n";

constexpr char help[] =
    "Usage: glyphview [OPTION]... [glyph file]\n"
    "Draws the 12-byte glyph records of vexol.fon, or of the file named, as pixels:\n"
    "'#' set, '.' clear, each under its byte from vfon.txt or its number.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Example: glyphpick serif && glyphview\n";

enum Option { help_option = 1, version_option };

constexpr option options_table[] = {
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

int print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  opterr = 0;  // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    if (option == help_option) return print(help);
    if (option == version_option) return print("glyphview " KIT_VERSION "\n");
    std::fprintf(stderr,
                 optopt == 0 || optopt > version_option ? "Unknown option %s\n"
                                                        : "Option %s takes no value\n",
                 argv[optind - 1]);
    fail(usage);
  }
  if (argc - optind > 1) fail("glyphview takes one glyph file at most\n%s", usage);
  const char* const name = optind < argc ? argv[optind] : glyph_file::name;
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
