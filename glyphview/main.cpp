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
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "fnt.h"
#include "formats.h"
#include "glyph_file.h"
#include "io.h"
#include "line.h"
#include "options.h"
#include "picture.h"
#include "sheet.h"
#include "text.h"
#include "utf8.h"
#include "writing.h"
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

constexpr char usage[] =
    "Usage: glyphview [--png FILE] [--scale N] [--codepage NAME] [--line [--width N]] [file]";

constexpr char help[] =
    "Usage: glyphview [OPTION]... [file]\n"
    "Draws the 12-byte glyph records of vexol.fon, or of the glyph file named, as pixels:\n"
    "'#' set, '.' clear, each under its character from the vfon.txt beside the file and\n"
    "its code (E 0x45), or its number. Given an FNT font, or a font's name as glyphpick\n"
    "takes it, draws the records glyphpick would cut from it for codes 32 to 255. A file\n"
    "of - is standard input.\n"
    "\n"
    "  --png FILE       draw a PNG picture into FILE (- for standard output) instead\n"
    "  --scale N        make each glyph pixel N x N picture pixels, 1 to 64 (default 4)\n"
    "  --codepage NAME  the code page of the codes, as iconv names it (default CP1252)\n"
    "  --line           show the text of vfon.txt as the device will: its records side\n"
    "                   by side in lines, cut from the font where a font is given\n"
    "  --width N        wrap the lines of --line at N glyphs, 1 to 256 (default 10)\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Example: fontprep font.bdf serif && glyphview --png serif.png serif.fnt\n";

enum Option {
  png_option = 1,
  scale_option,
  codepage_option,
  line_option,
  width_option,
  help_option,
  version_option
};

constexpr option options_table[] = {
    {"png", required_argument, nullptr, png_option},
    {"scale", required_argument, nullptr, scale_option},
    {"codepage", required_argument, nullptr, codepage_option},
    {"line", no_argument, nullptr, line_option},
    {"width", required_argument, nullptr, width_option},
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

// The value of `option`, a whole number from 1 to `high`.
int number_of(const char* text, const char* option, int high) {
  const std::optional<int> number = util::whole_number(text, 1, high);
  if (!number)
    fail(std::string(option) + " takes a whole number from 1 to " + std::to_string(high) +
         ", not " + util::excerpt(text));
  return *number;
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
  const std::optional<std::string_view> picked = formats::picked_by_strike(*format, head);
  fail(name + " is " + std::string(formats::name(*format)) + ": fontprep " +
       (picked ? "--strike N " : "") + source + " NAME makes the FNT font glyphpick reads" +
       (picked ? " of its " + std::string(*picked) + " N (fontprep --check counts them)" : "") +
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
  if (!replaced->read)
    fail("Failed to write " + util::shown_name(path) +
         ": it cannot be read, to see that it is a picture; remove it or name another");
  const std::optional<formats::Format> format = formats::recognise(replaced->start);
  fail("Failed to write " + util::shown_name(path) + ": it is " +
       (format ? std::string(formats::name(*format)) + ", not" : std::string("not")) +
       " a PNG picture; remove it or name another");
}

struct Painter {
  const picture::Geometry& geometry;
  sheet::Sheet& sheet;
  std::array<sheet::LabelledRecord, picture::glyphs_per_row> cells{};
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

// Writes a picture of `width` x `height` pixels whose rows `make_row`
// paints into `path` as util::Output writes it; "-" is standard output.
// `sheet`, where given, is read as the rows are painted: a read that fails
// leaves no picture.
void write_picture(std::uint64_t width, std::uint64_t height, png_file::RowMaker make_row,
                   void* context, const std::string& path, const char* name,
                   const sheet::Sheet* sheet) {
  if (height > picture::tallest) {
    std::fprintf(stderr,
                 "%s: the picture would be %llu pixels high, more than %llu (a smaller "
                 "--scale helps)\n",
                 name, static_cast<unsigned long long>(height),
                 static_cast<unsigned long long>(picture::tallest));
    std::exit(1);
  }
  std::vector<std::uint8_t> row(width);
  const bool to_standard_output = path == "-";
  // Standard output fails as it does for every program of the kit.
  const auto failed = [&](const std::string& reason) {
    fail(to_standard_output ? std::string(standard_output_failure)
                            : "Failed to write " +
                                  (path.empty() ? "\"\"" : util::shown_name(path)) + ": " + reason);
  };
  util::Output out = to_standard_output ? util::Output() : util::Output(path);
  if (out.error() != 0) failed(std::strerror(out.error()));
  const char* failure =
      png_file::write(out, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                      make_row, context, row.data());
  const bool read_failed = sheet != nullptr && sheet->read_failed();
  if (read_failed || failure != nullptr) out.discard();
  if (read_failed) fail("Failed to read glyph file " + std::string(name), sheet->read_error());
  if (failure != nullptr) failed(failure);
  if (const int error = out.finish(); error != 0) failed(std::strerror(error));
}

// Draws the sheet as a PNG picture into `path`.
void draw_picture(sheet::Sheet& sheet, std::uint64_t cells, int scale, const std::string& path,
                  const char* name) {
  const picture::Geometry geometry(sheet.kind(), cells, scale);
  Painter painter{geometry, sheet};
  write_picture(geometry.width, geometry.height, Painter::row, &painter, path, name, &sheet);
}

#endif

// The records of a glyph file, read whole; a read that fails ends the run.
std::vector<sheet::Rows> read_records(sheet::Sheet& sheet, const char* name) {
  std::vector<sheet::Rows> records;
  std::array<sheet::LabelledRecord, 64> cells;
  for (std::size_t count; (count = sheet.next(cells)) > 0;)
    for (std::size_t n = 0; n < count; ++n) records.push_back(cells[n].rows);
  if (sheet.read_failed())
    fail("Failed to read glyph file " + std::string(name), sheet.read_error());
  return records;
}

// The records glyphpick would cut from the font for the bytes of `list`.
std::vector<sheet::Rows> cut_records(std::span<const std::uint8_t> font,
                                     std::span<const std::uint8_t> list) {
  const fnt::RecordCutter cutter(font);
  std::vector<sheet::Rows> records;
  for (const std::uint8_t byte : list) records.push_back(cutter.record(byte));
  return records;
}

// Shows `records` as the device shows the text of `list`: as text, or as a
// picture into `png_path` where one is named.
void show_line(const std::vector<sheet::Rows>& records, std::span<const std::uint8_t> list,
               std::size_t width, const char* png_path, [[maybe_unused]] int scale,
               [[maybe_unused]] const char* name) {
  const line::Lines lines = line::lay_out(records, list, width);
  if (png_path == nullptr) {
    if (!line::draw(lines, stdout) || std::fflush(stdout) != 0 || std::ferror(stdout))
      fail(standard_output_failure);
    return;
  }
#ifdef KIT_PNG
  const line::Picture picture(lines, scale);
  const png_file::RowMaker paint = [](void* context, std::uint32_t y, std::uint8_t* pixels) {
    const line::Picture& picture = *static_cast<const line::Picture*>(context);
    picture.paint_row(y, std::span(pixels, picture.width));
  };
  write_picture(picture.width, picture.height, paint, const_cast<line::Picture*>(&picture),
                png_path, name, nullptr);
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  // Past a file size limit a write fails, rather than the run.
  std::signal(SIGXFSZ, SIG_IGN);
  const char* png_path = nullptr;
  [[maybe_unused]] int scale = 4;
  std::string codepage = "CP1252";
  bool as_line = false;
  std::size_t width = line::default_width;
  opterr = 0;  // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    if (option == help_option) return print(help);
    if (option == version_option) return print("glyphview " KIT_VERSION "\n");
    if (option == png_option)
      png_path = optarg;
    else if (option == scale_option)
      scale = number_of(optarg, "--scale", picture::largest_scale);
    else if (option == codepage_option)
      codepage = optarg;
    else if (option == line_option)
      as_line = true;
    else if (option == width_option)
      width = static_cast<std::size_t>(number_of(optarg, "--width", line::widest));
    else
      usage_error(util::option_error(options_table, argc, argv));
  }
  if (argc - optind > 1) usage_error("glyphview takes one file at most");
  const letters::OneByteCodepage found = letters::one_byte_codepage(codepage);
  if (!found.page) fail(found.refusal);
  const letters::Written written =
      letters::written_in(found.page->characters, letters::terminal_charset());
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

  // The list of the glyph file shown is the one beside it.
  const std::string list_path =
      from_input ? glyph_file::list_name
                 : (std::filesystem::path(path).parent_path() / glyph_file::list_name).string();
  std::array<std::uint8_t, glyph_file::list_capacity> list_buffer;
  std::size_t list_length = 0;
  const File list_file{std::fopen(list_path.c_str(), "rb")};
  int list_error = list_file ? 0 : errno;
  if (list_file) {
    list_length = std::fread(list_buffer.data(), 1, list_buffer.size(), list_file.get());
    if (std::ferror(list_file.get())) list_error = errno;
  }
  const auto list = std::span(list_buffer).first(list_length);

  std::optional<std::vector<std::uint8_t>> font;
  if (!whole)
    font = read_font(file.get(), status, name);
  else if (is_font(input, input.size()))
    font.emplace(input.begin(), input.begin() + std::min(input.size(), fnt::reach));
  if (font) warn_of_problems(name, *font, static_cast<std::uint64_t>(status.st_size));
  // A list that is there but cannot be read would show the records unlabelled or no line.
  if ((!font || as_line) && list_error != 0 && list_error != ENOENT)
    fail("Failed to read " + util::shown_name(list_path), list_error);
  sheet::Sheet sheet =
      font ? sheet::Sheet(*font, written) : sheet::Sheet(file.get(), list, written);
  // A list in UTF-8 labels each letter beyond ASCII twice, a byte at a time.
  const std::optional<std::string> utf8 = (!font || as_line) && list_file
                                              ? letters::utf8_list(list, list_path, codepage)
                                              : std::nullopt;
#ifdef KIT_PNG
  if (png_path != nullptr) {
    // Standard input read from a file shows that file.
    struct stat shown = opened_status;
    if (from_input && (fstat(STDIN_FILENO, &shown) != 0 || !S_ISREG(shown.st_mode))) shown = {};
    if (picture_is_shown_file(png_path, shown))
      fail((std::strcmp(png_path, "-") == 0 ? std::string("Failed to write standard output")
                                            : "Failed to write " + util::shown_name(png_path)) +
           ": it is " + name + ", the file shown");
    if (std::strcmp(png_path, "-") != 0) keep_what_is_no_picture(png_path);
  }
#endif
  if (as_line) {
    if (font && !list_file)
      fail(std::string(name) + ": --line shows the text of " + util::shown_name(list_path) +
           " as its records, and there is none");
    show_line(font ? cut_records(*font, list) : read_records(sheet, name), list, width, png_path,
              scale, name);
    if (utf8) std::fprintf(stderr, "%s\n", utf8->c_str());
    return 0;
  }

  if (png_path != nullptr) {
#ifdef KIT_PNG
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
    if (sheet.drawn() == list.size() + 1)
      std::fprintf(stderr,
                   "%s: record %zu is left from an earlier, longer run (%s lists %zu bytes)\n",
                   name, list.size(), util::shown_name(list_path).c_str(), list.size());
    else
      std::fprintf(stderr,
                   "%s: records %zu to %zu are left from an earlier, longer run (%s lists %zu "
                   "bytes)\n",
                   name, list.size(), sheet.drawn() - 1, util::shown_name(list_path).c_str(),
                   list.size());
  }
  if (sheet.partial() != 0)
    std::fprintf(stderr, "%s: the last record has only %zu of its 12 bytes\n", name,
                 sheet.partial());
  if (utf8) std::fprintf(stderr, "%s\n", utf8->c_str());
  return 0;
}
