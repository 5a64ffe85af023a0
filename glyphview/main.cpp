// glyphview: shows the glyph records of "vexol.fon", or of the file named,
// as pixels, labelled with the bytes of "vfon.txt" where there is one; or
// the records glyphpick would cut from an FNT font for codes 32 to 255; as
// text, or with --png as a picture.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "fnt.h"
#include "formats.h"
#include "glyph_file.h"
#include "io.h"
#include "options.h"
#include "picture.h"
#include "sheet.h"
#include "text.h"
#include "utf8.h"
#ifdef KIT_PNG
#include "png_file.h"
#endif

namespace {

// The names of the files the run is given, as its messages show them: each
// cut where a line would pass util::longest_line.
std::vector<std::string> shown_operands;

void say(const std::string& text) { util::write_lines(stderr, text, shown_operands); }

// Every failure ends the run here: one line, after what was drawn.
[[noreturn]] void fail(const std::string& line) {
  std::fflush(stdout);
  say(line);
  std::exit(1);
}

// "Failed to write x.png: Permission denied".
[[noreturn]] void fail(const std::string& what, int error) {
  fail(what + ": " + std::strerror(error));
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

constexpr char standard_output_failure[] = "Failed to write standard output";

constexpr char usage[] = "Usage: glyphview [--png FILE] [--scale N] [file]";

constexpr char help[] =
    "Usage: glyphview [OPTION]... [file]\n"
    "Draws the 12-byte glyph records of vexol.fon, or of the glyph file named, as pixels:\n"
    "'#' set, '.' clear, each under its byte from vfon.txt or its number. Given an FNT\n"
    "font, or a font's name as glyphpick takes it, draws the records glyphpick would cut\n"
    "from it for codes 32 to 255. A file of - is standard input.\n"
    "\n"
    "  --png FILE  draw a PNG picture into FILE (- for standard output) instead\n"
    "  --scale N   make each glyph pixel N x N picture pixels, 1 to 64 (default 4)\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Example: fontprep font.bdf serif && glyphview --png serif.png serif.fnt\n";

enum Option { png_option = 1, scale_option, help_option, version_option };

constexpr option options_table[] = {
    {"png", required_argument, nullptr, png_option},
    {"scale", required_argument, nullptr, scale_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version_option},
    {nullptr, 0, nullptr, 0},
};

int print(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail(standard_output_failure);
  return 0;
}

[[noreturn]] void usage_error(const std::string& what) { fail(what + "\n" + usage); }

int scale_of(const char* text) {
  const std::optional<int> scale = util::whole_number(text, 1, picture::largest_scale);
  if (!scale) {
    std::fprintf(stderr, "--scale takes a whole number from 1 to %d, not %s\n",
                 picture::largest_scale, util::excerpt(text).c_str());
    std::exit(1);
  }
  return *scale;
}

// Whether a file of `size` bytes that starts with `head` is an FNT 2.0 or
// 3.0 font: a header whose file size is the file's own. No glyph file
// starts so.
bool is_font(std::span<const std::uint8_t> head, std::uint64_t size) {
  const std::optional<fnt::Header> header = fnt::read_header(head);
  return header && header->file_size == size;
}

// Reads the first bytes of `file` into `bytes`, as many as it holds; a read
// that fails ends the run.
std::size_t read_start(std::FILE* file, std::span<std::uint8_t> bytes, const char* name) {
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t part =
        pread(fileno(file), bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (part < 0) fail("Failed to read glyph file " + std::string(name), errno);
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return got;
}

// The first bytes of the font `file` holds, all that glyphpick and the
// checks read of it, if it is an FNT 2.0 or 3.0 font.
std::optional<std::vector<std::uint8_t>> read_font(std::FILE* file, const struct stat& status,
                                                   const char* name) {
  if (!S_ISREG(status.st_mode) || status.st_size < static_cast<off_t>(fnt::header_size_2))
    return std::nullopt;
  // fstat() found the file this large: one that ends sooner changed.
  const auto read_whole = [&](std::span<std::uint8_t> bytes) {
    if (read_start(file, bytes, name) < bytes.size())
      fail("Failed to read glyph file " + std::string(name) + ": it changed as it was read");
  };
  std::array<std::uint8_t, fnt::header_size_2> head;
  read_whole(head);
  if (!is_font(head, static_cast<std::uint64_t>(status.st_size))) return std::nullopt;
  std::vector<std::uint8_t> font(std::min<std::size_t>(status.st_size, fnt::reach));
  read_whole(font);
  return font;
}

// The bytes a file of glyph records starts with, enough to tell a font of
// another format by.
constexpr std::size_t format_head = 64 << 10;

// A font that is not FNT, as fontprep reads it, is said in one line with
// the commands that make it one glyphview shows.
void refuse_other_fonts(std::span<const std::uint8_t> head, std::uint64_t size,
                        const std::string& name, const char* operand) {
  const std::optional<formats::Format> format = formats::font_format(head, size, operand);
  if (!format || *format == formats::Format::fnt2 || *format == formats::Format::fnt3) return;
  // The command as the shell takes it; a source that may hold several
  // fonts, or sizes and no outlines, needs one picked.
  const std::string source =
      std::strcmp(operand, util::standard_input) == 0 ? operand : util::shell_word(operand);
  const bool sizes =
      (*format == formats::Format::truetype || *format == formats::Format::opentype) &&
      formats::bitmaps_alone(head);
  const bool several =
      sizes || *format == formats::Format::fon || *format == formats::Format::collection;
  const std::string each = sizes ? " of its size N (fontprep --check counts them)"
                                 : " of its font N (fontprep --check counts them)";
  fail(name + " is " + std::string(formats::name(*format)) + ": fontprep " +
       (several ? "--strike N " : "") + "--fit " + source +
       " NAME makes the FNT font glyphpick reads" + (several ? each : "") +
       "; glyphview NAME.fnt shows it");
}

// The first bytes of a regular file, for refuse_other_fonts().
std::vector<std::uint8_t> head_of(std::FILE* file, const struct stat& status, const char* name) {
  std::vector<std::uint8_t> head;
  if (!S_ISREG(status.st_mode)) return head;
  head.resize(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), format_head));
  head.resize(read_start(file, head, name));
  // gzip data is a font by what it decompresses to: all of it is read.
  if (formats::recognise(head) == formats::Format::gzip) {
    head.resize(
        std::min<std::size_t>(static_cast<std::size_t>(status.st_size), util::whole_file_limit));
    head.resize(read_start(file, head, name));
  }
  return head;
}

// Says on standard error, in one line, why glyphpick would read the font of
// `size` bytes wrong, if it would; `font` holds its first bytes.
void warn_of_problems(const char* name, std::span<const std::uint8_t> font, std::uint64_t size) {
  const std::vector<std::string> problems = fnt::check(font, size);
  if (problems.empty()) return;
  std::string line = std::string(name) + ": glyphpick reads this font wrong:";
  for (std::size_t n = 0; n < problems.size(); ++n) line += (n == 0 ? " " : "; ") + problems[n];
  say(line);
}

#ifdef KIT_PNG
// Whether the picture `path` ("-" for standard output) is the file shown,
// which drawing it would replace or write into.
bool picture_is_shown_file(const char* path, const struct stat& shown) {
  struct stat picture;
  const bool exists =
      std::strcmp(path, "-") == 0 ? fstat(STDOUT_FILENO, &picture) == 0 : stat(path, &picture) == 0;
  return exists && S_ISREG(picture.st_mode) && picture.st_dev == shown.st_dev &&
         picture.st_ino == shown.st_ino;
}

// A file the picture would replace that is no picture, a font named where
// the picture's name was forgotten say, is kept.
void keep_what_is_no_picture(const char* path) {
  const std::optional<util::Replaced> replaced = util::replaced_file(path, format_head);
  if (!replaced || png_file::is_png(replaced->start)) return;
  const std::optional<formats::Format> format = formats::recognise(replaced->start);
  fail("Failed to write " + util::shown_name(path) + ": it is " +
       (format ? std::string(formats::name(*format)) + ", not" : std::string("not")) +
       " a PNG picture; remove it or name another");
}

struct Painter {
  const picture::Geometry& geometry;
  sheet::Sheet& sheet;
  std::array<sheet::Cell, picture::glyphs_per_row> cells{};
  std::size_t count = 0;
  std::uint64_t loaded = UINT64_MAX;  // the row of glyphs in `cells`

  static void row(void* context, std::uint32_t y, std::uint8_t* pixels) {
    Painter& painter = *static_cast<Painter*>(context);
    const picture::Geometry& geometry = painter.geometry;
    if (y >= geometry.top) {
      const std::uint64_t glyph_row = (y - geometry.top) / geometry.cell_height();
      if (glyph_row != painter.loaded && glyph_row < geometry.rows) {
        painter.count = painter.sheet.next(painter.cells);
        painter.loaded = glyph_row;
      }
    }
    picture::paint_row(geometry, y, std::span(painter.cells).first(painter.count),
                       std::span(pixels, geometry.width));
  }
};

// Draws the sheet as a PNG picture into `path` as util::Output writes it;
// "-" is standard output.
void draw_picture(sheet::Sheet& sheet, std::uint64_t cells, int scale, const std::string& path,
                  const char* name) {
  const picture::Geometry geometry(sheet.kind(), cells, scale);
  if (geometry.height > picture::tallest) {
    fail(std::string(name) + ": the picture would be " + std::to_string(geometry.height) +
         " pixels high, more than " + std::to_string(picture::tallest) +
         " (a smaller --scale helps)");
  }
  std::vector<std::uint8_t> row(geometry.width);
  Painter painter{geometry, sheet};
  const bool to_standard_output = path == "-";
  // Standard output fails as it does for every program of the kit.
  const auto failed = [&](const std::string& reason) {
    fail(to_standard_output ? std::string(standard_output_failure)
                            : "Failed to write " +
                                  (path.empty() ? "\"\"" : util::shown_name(path)) + ": " + reason);
  };
  util::Output out = to_standard_output ? util::Output() : util::Output(path);
  if (out.error() != 0) failed(std::strerror(out.error()));
  const char* failure = png_file::write(out, static_cast<std::uint32_t>(geometry.width),
                                        static_cast<std::uint32_t>(geometry.height), Painter::row,
                                        &painter, row.data());
  if (sheet.read_failed() || failure != nullptr) out.discard();
  if (sheet.read_failed())
    fail("Failed to read glyph file " + std::string(name), sheet.read_error());
  if (failure != nullptr) failed(failure);
  if (const int error = out.finish(); error != 0) failed(std::strerror(error));
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  // Past a file size limit a write fails, rather than the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const char* png_path = nullptr;
  [[maybe_unused]] int scale = 4;
  opterr = 0;  // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    if (option == help_option) return print(help);
    if (option == version_option) return print("glyphview " KIT_VERSION "\n");
    if (option == png_option)
      png_path = optarg;
    else if (option == scale_option)
      scale = scale_of(optarg);
    else
      usage_error(util::option_error(options_table, argc, argv));
  }
  if (argc - optind > 1) usage_error("glyphview takes one file at most");
#ifndef KIT_PNG
  if (png_path != nullptr)
    fail(
        "glyphview was built without PNG pictures: apt-get install libpng-dev, then build it "
        "again");
#endif
  if (png_path != nullptr && std::strcmp(png_path, "-") == 0 && isatty(STDOUT_FILENO))
    fail("glyphview writes no picture to a terminal: give --png a file, or redirect its output");
  const bool named = optind < argc;
  for (int operand = optind; operand < argc; ++operand)
    shown_operands.push_back(util::shown_name(formats::font_file(argv[operand])));
  if (png_path != nullptr) shown_operands.push_back(util::shown_name(png_path));
  const bool from_input = named && std::strcmp(argv[optind], util::standard_input) == 0;
  const std::string path = named ? formats::font_file(argv[optind]) : glyph_file::name;
  const std::string shown = from_input ? "standard input" : util::shown_name(path);
  const char* const name = shown.c_str();
  File file(from_input ? nullptr : std::fopen(path.c_str(), "rb"));
  if (!from_input && file == nullptr && !named && errno == ENOENT)
    fail("Failed to open glyph file " + std::string(name) +
         ": glyphpick <font name> makes it; run it first");
  if (!from_input && file == nullptr) fail("Failed to open glyph file " + std::string(name), errno);
  struct stat status {};
  if (!from_input && fstat(fileno(file.get()), &status) != 0)
    fail("Failed to read glyph file " + std::string(name), errno);
  // The file itself, which --png may not write over.
  [[maybe_unused]] const struct stat opened_status = status;
  // Standard input, a FIFO or a device is read whole, and then read as a
  // file is: its size is known and its start read again.
  const bool whole = from_input || !S_ISREG(status.st_mode);
  std::vector<std::uint8_t> input;
  if (whole) {
    util::FileBytes read = util::read_descriptor(from_input ? STDIN_FILENO : fileno(file.get()),
                                                 util::whole_file_limit);
    if (read.error != 0) fail("Failed to read glyph file " + std::string(name), read.error);
    if (read.too_long)
      fail(std::string(name) + " holds more than " + util::whole_file_limit_text());
    input = std::move(read.bytes);
    file.reset(fmemopen(input.data(), input.size(), "rb"));
    if (file == nullptr) fail("Failed to read glyph file " + std::string(name), errno);
    status.st_mode = S_IFREG;
    status.st_size = static_cast<off_t>(input.size());
  }
  // glyphpick's own output is records, whatever its first bytes look like.
  if (named)
    refuse_other_fonts(whole ? input : head_of(file.get(), status, name),
                       static_cast<std::uint64_t>(status.st_size), name, path.c_str());

  std::array<std::uint8_t, glyph_file::list_capacity> list_buffer;
  std::size_t list_length = 0;
  const File list_file{std::fopen(glyph_file::list_name, "rb")};
  if (list_file)
    list_length = std::fread(list_buffer.data(), 1, list_buffer.size(), list_file.get());
  const auto list = std::span(list_buffer).first(list_length);

  std::optional<std::vector<std::uint8_t>> font;
  if (!whole)
    font = read_font(file.get(), status, name);
  else if (is_font(input, input.size()))
    font.emplace(input.begin(), input.begin() + std::min(input.size(), fnt::reach));
  if (font) warn_of_problems(name, *font, static_cast<std::uint64_t>(status.st_size));
  sheet::Sheet sheet = font ? sheet::Sheet(*font) : sheet::Sheet(file.get(), list);

  if (png_path != nullptr) {
#ifdef KIT_PNG
    if (!from_input && picture_is_shown_file(png_path, opened_status))
      fail((std::strcmp(png_path, "-") == 0 ? std::string("Failed to write standard output")
                                            : "Failed to write " + util::shown_name(png_path)) +
           ": it is " + name + ", the file shown");
    if (std::strcmp(png_path, "-") != 0) keep_what_is_no_picture(png_path);
    const std::uint64_t records =
        font ? sheet::font_cells
             : (static_cast<std::uint64_t>(status.st_size) + glyph_file::record_size - 1) /
                   glyph_file::record_size;
    draw_picture(sheet, records, scale, png_path, name);
#endif
  } else {
    if (!text::draw(sheet, stdout)) fail(standard_output_failure);
    if (sheet.read_failed())
      fail("Failed to read glyph file " + std::string(name), sheet.read_error());
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail(standard_output_failure);
  }
  // Records past the list are left from an earlier run with a longer one.
  if (!font && list_file && sheet.drawn() > list.size()) {
    const std::string records = sheet.drawn() == list.size() + 1
                                    ? "record " + std::to_string(list.size()) + " is"
                                    : "records " + std::to_string(list.size()) + " to " +
                                          std::to_string(sheet.drawn() - 1) + " are";
    say(std::string(name) + ": " + records + " left from an earlier, longer run (" +
        glyph_file::list_name + " lists " + std::to_string(list.size()) + " bytes)");
  }
  if (sheet.partial() != 0)
    say(std::string(name) + ": the last record has only " + std::to_string(sheet.partial()) +
        " of its 12 bytes");
  return 0;
}
