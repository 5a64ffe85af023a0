// fontprep: turns a font of any common format, bitmap or outline, into
// NAME.fnt, an FNT 2.0 font that glyphpick reads right, or says why it
// cannot; with --check, says what in NAME.fnt would make glyphpick's records
// wrong.
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "cpu.h"
#include "fnt.h"
#include "formats.h"
#include "io.h"
#include "options.h"
#include "output.h"
#include "prepare.h"
#include "utf8.h"
#include "yaff.h"

namespace {

constexpr char usage[] =
    "Usage: fontprep [--codepage NAME] [--baseline ROW] [--crop | --fit] [--strike N] [--size PX]"
    " [--yaff] SOURCE NAME"
    " | fontprep --check [OPTION]... FONT";

constexpr char help[] =
    "Usage: fontprep [OPTION]... SOURCE NAME\n"
    "       fontprep --check [OPTION]... FONT\n"
    "Turns the font SOURCE (PSF, BDF, PCF, FNT, .fon, TrueType, OpenType, yaff, .hex; gzipped\n"
    "or not) into NAME.fnt, an FNT 2.0 font of codes 32 to 255 that glyphpick reads right.\n"
    "\n"
    "  --codepage NAME  the code page of the codes, as iconv names it (default: a yaff's\n"
    "                   encoding, else CP1252)\n"
    "  --baseline ROW   put the baseline under row ROW, 2 to 10 (default: chosen)\n"
    "  --crop           drop the pixels outside the rows and columns glyphpick keeps\n"
    "  --fit            keep the rows and columns that carry the letters of a larger font\n"
    "  --strike N       pick font or size N of a source that holds several\n"
    "  --size PX        draw an outline font PX pixels high (default: the largest that fits)\n"
    "  --yaff           write the font as NAME.yaff, text to fix glyphs in, to turn back\n"
    "                   into NAME.fnt with fontprep NAME.yaff NAME\n"
    "  --check          say what in FONT (a file, or NAME for NAME.fnt) glyphpick reads wrong,\n"
    "                   or how another font converts with the options given\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Example: fontprep /usr/share/consolefonts/Lat15-VGA8.psf.gz vga8 && glyphpick vga8\n";

// The names of the files a run is given, as its messages show them: each
// cut where a line would pass util::longest_line.
std::vector<std::string> shown_operands;

void say(std::FILE* stream, std::string_view text) {
  util::write_lines(stream, text, shown_operands);
}

[[noreturn]] void fail(const std::string& message) {
  say(stderr, message);
  std::exit(1);
}

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

std::string system_reason() { return std::strerror(errno); }

// An operand as a message names it: "-" as standard input, any other name
// with what a terminal would act on escaped.
std::string shown(const std::string& operand) {
  return operand == util::standard_input ? "standard input" : util::shown_name(operand);
}

// The whole file, or standard input for "-", or a failure naming it as `what`.
std::vector<std::uint8_t> read_file(const std::string& name, const char* what) {
  util::FileBytes file = util::read_operand(name.c_str(), fontprep::source_limit);
  if (file.error != 0) {
    errno = file.error;
    fail("Failed to " + std::string(file.opened ? "read " : "open ") + what + " " + shown(name) +
         ": " + system_reason());
  }
  if (file.too_long) fail(shown(name) + " is larger than " + util::whole_file_limit_text());
  if (name == util::standard_input && file.bytes.empty()) fail("standard input is empty");
  return std::move(file.bytes);
}

// Writes the font as util::Output writes any output: a file whole or not
// at all, a FIFO or device as it stands.
void write_font(const std::string& path, std::span<const std::uint8_t> font) {
  if (const int error = util::write_output(path, font); error != 0)
    fail("Failed to write " + util::shown_name(path) + ": " + std::strerror(error));
}

// The font written replaces neither the source it is made of nor a file of
// another kind than its own: each is kept, for the user to remove or name
// another.
void keep_other_files(const std::string& path, const std::string& source, bool as_yaff) {
  const std::optional<util::Replaced> replaced = util::replaced_file(path, formats::yaff_reach);
  if (!replaced) return;
  struct stat status;
  const bool found = source == util::standard_input ? fstat(STDIN_FILENO, &status) == 0
                                                    : stat(source.c_str(), &status) == 0;
  const std::string failure = "Failed to write " + util::shown_name(path) + ": it is ";
  if (found && status.st_dev == replaced->device && status.st_ino == replaced->inode)
    fail(failure + "the source font, which it would replace; name another");
  const std::optional<formats::Format> format = formats::recognise(replaced->start);
  const bool own_kind = as_yaff
                            ? format == formats::Format::yaff
                            : format == formats::Format::fnt2 || format == formats::Format::fnt3;
  if (!own_kind)
    fail(failure + (format ? std::string(formats::name(*format)) + ", not" : std::string("not")) +
         (as_yaff ? " a yaff text font" : " an FNT font") + "; remove it or name another");
}

void flush_standard_output() {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output");
}

// The options of a conversion as given, and as they are typed again in the
// command --check advises ("--codepage CP1251 ").
struct Conversion {
  fontprep::Options options;
  std::string typed;
  // Whether --fit may be added to what is given.
  bool fits() const { return !options.fit && !options.crop; }
};

// How the font in `bytes` converts with the options given, as --check
// advises: the command that makes it, as it is or fitted, or why neither
// does.
struct Advice {
  bool converts;
  std::string text;  // after the file's description
};
Advice conversion(const std::vector<std::uint8_t>& bytes, const std::string& name,
                  const std::string& operand, const Conversion& given) {
  std::string reason;
  for (const bool fitting : {false, true}) {
    if (fitting && !given.fits()) break;
    fontprep::Options options = given.options;
    options.fit |= fitting;
    try {
      fontprep::convert(bytes, name, options);
      return {true, ": fontprep " + given.typed + (fitting ? "--fit " : "") + operand +
                        " NAME converts it"};
    } catch (const fontprep::Failure& failure) {
      if (!fitting) reason = failure.what();
    } catch (const std::bad_alloc&) {
      return {false, ", and there is not the memory to convert it"};
    }
  }
  return {false, ", and fontprep cannot convert it: " + reason};
}

// The fonts or sizes of a source of several that --check tries before it
// says none converts.
constexpr long tried_fonts = 20;

// Advises --strike N for a source of several fonts or sizes where one of
// the first few converts, or else says why the first does not. Each is
// tried in a process of its own, as the listing tries them, and for as long
// as the listing's budget lasts: a font whose hinting passes its limit is
// one that does not convert.
void several(const std::vector<std::uint8_t>& bytes, const std::string& name,
             const std::string& operand, const Conversion& given,
             const fontprep::Description& description) {
  std::optional<std::string> first;  // why the first does not convert
  const long fonts = std::min(description.fonts, tried_fonts);
  const double start = fontprep::cpu_seconds_with_children();
  long tried = 0;
  for (; tried < fonts &&
         fontprep::cpu_seconds_with_children() - start <= fontprep::cpu_budgets().listing;
       ++tried) {
    Conversion one = given;
    one.options.strike = static_cast<int>(tried + 1);
    const fontprep::ChildResult result = fontprep::in_child([&] {
      const Advice advice = conversion(bytes, name, operand, one);
      return (advice.converts ? "+" : "-") + advice.text;
    });
    if (result.finished && result.output.starts_with('+')) {
      say(stdout, name + " is " + description.what + ", not an FNT 2.0 font: fontprep " +
                      given.typed + "--strike N " + (given.fits() ? "--fit " : "") + operand +
                      " NAME converts " + description.each + " N");
      return;
    }
    // A child ended by the hinting limit said why in its last line.
    const std::string said = result.output.substr(0, result.output.find('\n'));
    if (!first)
      first = result.finished ? result.output.substr(1)
                              : ", and fontprep cannot convert it: " +
                                    (said.empty() ? "its conversion ended early" : said);
  }
  // Where the budget ran out first, the line says how many were tried.
  const std::string bound =
      tried < fonts ? " (" + std::to_string(tried) + " of " + std::to_string(fonts) + " tried in " +
                          fontprep::seconds_text(fontprep::cpu_budgets().listing) + " s of CPU)"
                    : "";
  say(stdout, name + " is " + description.what + ", not an FNT 2.0 font" + *first + bound);
}

// Says what in `font`, a file or else the font NAME.fnt, would make
// glyphpick's records wrong, or what the file is if it is no FNT 2.0 font
// and how it converts with the options given.
int check(const std::string& font, const Conversion& given) {
  const std::string path = formats::font_file(font);
  const std::string name = shown(path);
  const std::vector<std::uint8_t> bytes = read_file(path, "font");
  const std::optional<fnt::Header> header = fnt::read_header(bytes);
  if (!header || header->version != fnt::version_2) {
    const fontprep::Description description = fontprep::describe(bytes, name);
    const std::string operand = path == util::standard_input ? path : util::shell_word(path);
    if (!description.convertible)
      say(stdout, name + " is " + description.what);
    else if (description.fonts > 1 && !given.options.strike)
      several(bytes, name, operand, given, description);
    else
      say(stdout, name + " is " + description.what + ", not an FNT 2.0 font" +
                      conversion(bytes, name, operand, given).text);
    flush_standard_output();
    return 1;
  }
  const std::vector<std::string> problems = fnt::check(bytes);
  for (const std::string& problem : problems) say(stdout, name + ": " + problem);
  if (problems.empty()) say(stdout, name + " is ready for glyphpick");
  flush_standard_output();
  return problems.empty() ? 0 : 1;
}

// A whole number from `low` to `high`, or a failure naming the option.
int number(std::string_view text, int low, int high, const char* option) {
  const std::optional<int> value = util::whole_number(text, low, high);
  if (!value)
    fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not " + util::excerpt(text));
  return *value;
}

[[noreturn]] void usage_error(const std::string& what) { fail(what + "\n" + usage); }

// Options by their long names; each of a single letter is no option.
enum Option {
  codepage = 1,
  baseline,
  crop,
  fit,
  strike,
  size,
  yaff,
  check_option,
  help_option,
  version
};

constexpr struct option options_table[] = {
    {"codepage", required_argument, nullptr, codepage},
    {"baseline", required_argument, nullptr, baseline},
    {"crop", no_argument, nullptr, crop},
    {"fit", no_argument, nullptr, fit},
    {"strike", required_argument, nullptr, strike},
    {"size", required_argument, nullptr, size},
    {"yaff", no_argument, nullptr, yaff},
    {"check", no_argument, nullptr, check_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  // Past a file size limit a write fails, rather than the run.
  std::signal(SIGXFSZ, SIG_IGN);
  Conversion given;
  fontprep::Options& options = given.options;
  bool checking = false;
  bool as_yaff = false;
  opterr = 0;  // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    if (option >= codepage && option <= size)
      given.typed += std::string("--") +
                     std::ranges::find(options_table, option, &option::val)->name + " " +
                     (optarg ? util::shell_word(optarg) + " " : "");
    switch (option) {
      case codepage:
        if (*optarg == '\0') fail("Unknown code page ''");
        options.codepage = optarg;
        break;
      case baseline:
        options.baseline =
            number(optarg, fontprep::first_kept_row, fontprep::last_kept_row, "--baseline");
        break;
      case crop:
        options.crop = true;
        break;
      case fit:
        options.fit = true;
        break;
      case strike:
        options.strike = number(optarg, 1, 1 << 16, "--strike");
        break;
      case size:
        options.size = number(optarg, 1, 256, "--size");
        break;
      case yaff:
        as_yaff = true;
        break;
      case check_option:
        checking = true;
        break;
      case help_option:
        std::fputs(help, stdout);
        flush_standard_output();
        return 0;
      case version:
        std::puts("fontprep " KIT_VERSION);
        flush_standard_output();
        return 0;
      default:
        usage_error(util::option_error(options_table, argc, argv));
    }
  }
  // Budgets set wrong fail every run alike, whatever its font.
  try {
    fontprep::cpu_budgets();
  } catch (const fontprep::Failure& failure) {
    fail(failure.what());
  }
  const std::vector<std::string> operands(argv + optind, argv + argc);
  for (const std::string& operand : operands) {
    shown_operands.push_back(util::shown_name(operand));
    shown_operands.push_back(util::shown_name(formats::font_file(operand)));
  }
  if (checking) {
    if (operands.size() != 1) usage_error("--check takes one font");
    if (as_yaff) usage_error("--check writes no font: it takes no --yaff");
    return check(operands[0], given);
  }
  if (operands.size() != 2) usage_error("fontprep takes a SOURCE and a NAME");
  const std::string suffix = as_yaff ? ".yaff" : ".fnt";
  const std::string& source = operands[0];
  // NAME as typed, or with its suffix: "vga8" and "vga8.fnt" write vga8.fnt.
  std::string name = operands[1];
  if (name.ends_with(suffix) && name.size() > suffix.size() &&
      name[name.size() - suffix.size() - 1] != '/')
    name.resize(name.size() - suffix.size());
  if (name.empty() || name.ends_with('/'))
    usage_error("NAME \"" + util::shown_name(operands[1]) +
                "\" names no file: fontprep writes NAME" + suffix);
  const std::string output = name + suffix;
  const std::string source_name = shown(source);

  fontprep::Prepared prepared;
  try {
    prepared = fontprep::convert(read_file(source, "source font"), source_name, options);
  } catch (const fontprep::Failure& failure) {
    fail(failure.what());
  } catch (const std::bad_alloc&) {
    fail(source_name + " needs more memory than there is to convert it");
  }
  keep_other_files(output, source, as_yaff);
  if (as_yaff) {
    const std::string text = fontprep::write_yaff(prepared.cells, prepared.facts, name);
    write_font(output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } else {
    write_font(output, prepared.fnt);
  }
  for (const std::string& note : prepared.notes) say(stderr, note);
  return 0;
}
