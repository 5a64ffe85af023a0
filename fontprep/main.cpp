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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "check.h"
#include "convert.h"
#include "cpu.h"
#include "font_file.h"
#include "formats.h"
#include "io.h"
#include "messages.h"
#include "options.h"
#include "utf8.h"
#include "yaff.h"

namespace {

using fontprep::fail;
using fontprep::flush_standard_output;
using fontprep::names_shown;
using fontprep::shown;
using fontprep::within_line;

// One line, broken up only in the source. usage_error prints it to standard error under the
// message, while the longer help goes to standard output.
constexpr char usage[] =
    "Usage: fontprep [--codepage NAME] [--baseline ROW] [--crop | --fit | --no-fit] [--strike N]"
    " [--size PX] [--yaff] SOURCE NAME"
    " | fontprep --check [--list FILE] [OPTION]... FONT";

// The range 2 to 10 of --baseline is written out here, but main takes it from fnt::first_kept_row
// and fnt::last_kept_row, so a change to those needs one here.
constexpr char help[] =
    "Usage: fontprep [OPTION]... SOURCE NAME\n"
    "       fontprep --check [--list FILE] [OPTION]... FONT\n"
    "Turns the font SOURCE (PSF, BDF, PCF, FNT, .fon, TrueType, OpenType, WOFF, yaff, .hex;\n"
    "gzipped or not) into NAME.fnt, an FNT 2.0 font of codes 32 to 255 that glyphpick reads\n"
    "right: a font larger than its cell is fitted, unless --crop or --no-fit is given.\n"
    "\n"
    "  --codepage NAME  the code page of the codes, as iconv names it (default: a yaff's\n"
    "                   encoding, else CP1252)\n"
    "  --baseline ROW   put the baseline under row ROW, 2 to 10 (default: chosen)\n"
    "  --crop           drop the pixels outside the rows and columns glyphpick keeps\n"
    "  --fit            keep the rows and columns that carry the letters of a larger font\n"
    "                   (the default)\n"
    "  --no-fit         write a font only where it loses no pixel, as it is\n"
    "  --strike N       pick font or size N of a source that holds several\n"
    "  --size PX        draw an outline font PX pixels high (default: the size that reads\n"
    "                   best, or with --crop or --no-fit the largest that loses nothing;\n"
    "                   for one drawn on a pixel grid, the grid's size)\n"
    "  --yaff           write the font as NAME.yaff, text to fix glyphs in, to turn back\n"
    "                   into NAME.fnt with fontprep NAME.yaff NAME\n"
    "  --check          say what in FONT (a file, or NAME for NAME.fnt) glyphpick reads wrong,\n"
    "                   and in its glyphs of the characters of vfon.txt, in the code page\n"
    "                   of --codepage; or how another font converts with the options given\n"
    "  --list FILE      judge the characters of FILE with --check, not those of vfon.txt\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Example: fontprep /usr/share/consolefonts/Lat15-VGA8.psf.gz vga8 && glyphpick vga8\n";

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  // Counting up matters: open gives the lowest free number, so once those below fd are held it
  // must return fd itself, and anything else ends the run.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

// A whole number from `low` to `high`, or a failure naming the option.
int number(std::string_view text, int low, int high, const char* option) {
  const std::optional<int> value = util::whole_number(text, low, high);
  if (!value)
    fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not " + util::excerpt(text));
  // Read without a check, so fail must not return.
  return *value;
}

[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "%s\n%s\n", within_line(what).c_str(), usage);
  std::exit(1);
}

// Options by their long names; each of a single letter is no option.
enum Option {
  // The order carries meaning: main records the options from codepage to size, 1 to 7, as those
  // that shape the conversion, so a new one of that kind belongs inside that run. The values stay
  // below 63, the '?' that getopt_long returns for an option it rejects.
  codepage = 1,
  baseline,
  crop,
  fit,
  no_fit,
  strike,
  size,
  yaff,
  check_option,
  list_option,
  help_option,
  version
};

// With a null flag, the third field, getopt_long returns the value in the fourth. The row of nulls
// marks the end of the table for it.
constexpr struct option options_table[] = {
    {"codepage", required_argument, nullptr, codepage},
    {"baseline", required_argument, nullptr, baseline},
    {"crop", no_argument, nullptr, crop},
    {"fit", no_argument, nullptr, fit},
    {"no-fit", no_argument, nullptr, no_fit},
    {"strike", required_argument, nullptr, strike},
    {"size", required_argument, nullptr, size},
    {"yaff", no_argument, nullptr, yaff},
    {"check", no_argument, nullptr, check_option},
    {"list", required_argument, nullptr, list_option},
    {"help", no_argument, nullptr, help_option},
    {"version", no_argument, nullptr, version},
    {nullptr, 0, nullptr, 0},
};

// An option's name as typed in full, "--crop".
std::string long_name(int option) {
  // An abbreviation such as --cr comes out as --crop. The search result is used unchecked, so the
  // option must be one of the table's.
  return std::string("--") + std::ranges::find(options_table, option, &option::val)->name;
}

}  // namespace

// Runs in three stages: the options are parsed into `given`, --check branches off and returns its
// own status, and otherwise the source is converted whole in memory before the output is written.
int main(int argc, char* argv[]) {
  // Has to come before anything opens a file, or that file could take the number of a closed
  // standard descriptor.
  hold_standard_descriptors();
  // Past a file size limit a write fails, rather than the run.
  std::signal(SIGXFSZ, SIG_IGN);
  fontprep::Conversion given;
  // Refers into `given`, so that --check receives the parsed options together with the text they
  // were typed as.
  fontprep::Options& options = given.options;
  bool checking = false;
  bool as_yaff = false;
  // What is done with glyphs larger than the cell, where an option says.
  std::optional<std::string> larger_glyphs;
  std::optional<std::string> list;  // the character list --check judges, if not vfon.txt
  opterr = 0;                       // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    // Options typed as --cr --size 12 are recorded as "--crop --size 12 ", each followed by a
    // space. The upper bound also keeps '?' away from long_name, which could not find it.
    if (option >= codepage && option <= size)
      given.typed += long_name(option) + " " + (optarg ? util::shell_word(optarg) + " " : "");
    if (option == crop || option == fit || option == no_fit) {
      const std::string typed = long_name(option);
      // Repeating one option is allowed; only two different ones clash, so --crop --crop passes
      // and --crop --fit is refused.
      if (larger_glyphs && *larger_glyphs != typed)
        usage_error(*larger_glyphs + " and " + typed +
                    " go one at a time: glyphs larger than the cell are fitted (--fit, the "
                    "default), cropped (--crop) or refused (--no-fit)");
      larger_glyphs = typed;
    }
    switch (option) {
      case codepage:
        if (*optarg == '\0') fail("Unknown code page ''");
        options.codepage = optarg;
        break;
      case baseline:
        options.baseline = number(optarg, fnt::first_kept_row, fnt::last_kept_row, "--baseline");
        break;
      case crop:
        options.crop = true;
        break;
      case fit:
        // Fitting is the default, so there is nothing to set. The option still counts above, in
        // the clash with --crop and --no-fit and in the recorded text.
        break;
      case no_fit:
        options.fit = false;
        break;
      case strike:
        // Fonts and sizes count from 1. The upper bound is only a first sieve: how many the source
        // holds is known once it is opened, and the number is judged again there.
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
      case list_option:
        list = optarg;
        break;
      case help_option:
        // Acts as soon as it is met: a wrong option typed earlier fails first, and later ones are
        // not looked at.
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
  // getopt_long moves operands behind the options, unless POSIXLY_CORRECT is set, so SOURCE NAME
  // --crop works as well as --crop SOURCE NAME.
  const std::vector<std::string> operands(argv + optind, argv + argc);
  for (const std::string& operand : operands) {
    names_shown().push_back(util::shown_name(operand));
    names_shown().push_back(util::shown_name(formats::font_file(operand)));
  }
  if (checking) {
    if (operands.size() != 1) usage_error("--check takes one font");
    if (as_yaff) usage_error("--check writes no font: it takes no --yaff");
    return fontprep::check(operands[0], given, list);
  }
  if (list) usage_error("--list names the characters --check judges: it goes with --check");
  if (operands.size() != 2) usage_error("fontprep takes a SOURCE and a NAME");
  const std::string suffix = as_yaff ? ".yaff" : ".fnt";
  const std::string& source = operands[0];
  // NAME as typed, or with its suffix: "vga8" and "vga8.fnt" write vga8.fnt.
  std::string name = operands[1];
  // "fonts/vga8.fnt" becomes "fonts/vga8", but ".fnt" and "fonts/.fnt" stay whole, as nothing
  // would be left of the file's name. The size test must come before the index, which would wrap
  // round for a bare suffix. With --yaff only .yaff is taken off, so "vga8.fnt" gives
  // "vga8.fnt.yaff".
  if (name.ends_with(suffix) && name.size() > suffix.size() &&
      name[name.size() - suffix.size() - 1] != '/')
    name.resize(name.size() - suffix.size());
  // A NAME such as "fonts/" would otherwise write a file called just ".fnt" in that directory.
  if (name.empty() || name.ends_with('/'))
    usage_error("NAME \"" + shown(operands[1]) + "\" names no file: fontprep writes NAME" + suffix);
  const std::string output = name + suffix;
  const std::string source_name = shown(source);

  fontprep::Prepared prepared;
  try {
    // Nothing has been written yet, so a source that cannot be read or converted leaves an earlier
    // output file as it was.
    prepared = fontprep::convert(fontprep::read_file(source, "source font"), source_name, options);
  } catch (const fontprep::Failure& failure) {
    fail(failure.what());
  } catch (const std::bad_alloc&) {
    fail(source_name + " needs more memory than there is to convert it");
  }
  fontprep::keep_other_files(output, source, as_yaff);
  if (as_yaff) {
    const std::string text = fontprep::write_yaff(prepared.cells, prepared.facts, name);
    // The span only points into `text`, which must live until write_font returns.
    fontprep::write_font(
        output, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } else {
    fontprep::write_font(output, prepared.fnt);
  }
  // Notes come after the font is written and go to standard error; they do not change the exit
  // status, which stays 0.
  for (const std::string& note : prepared.notes)
    std::fprintf(stderr, "%s\n", within_line(note).c_str());
  return 0;
}
