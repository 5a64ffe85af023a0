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
#include "cpu.h"
#include "fit.h"
#include "fnt.h"
#include "formats.h"
#include "glyph_file.h"
#include "io.h"
#include "marks.h"
#include "options.h"
#include "output.h"
#include "prepare.h"
#include "utf8.h"
#include "writing.h"
#include "yaff.h"

namespace {

constexpr char usage[] =
    "Usage: fontprep [--codepage NAME] [--baseline ROW] [--crop | --fit | --no-fit] [--strike N]"
    " [--size PX] [--yaff] SOURCE NAME"
    " | fontprep --check [--list FILE] [OPTION]... FONT";

constexpr char help[] =
    "Usage: fontprep [OPTION]... SOURCE NAME\n"
    "       fontprep --check [--list FILE] [OPTION]... FONT\n"
    "Turns the font SOURCE (PSF, BDF, PCF, FNT, .fon, TrueType, OpenType, yaff, .hex; gzipped\n"
    "or not) into NAME.fnt, an FNT 2.0 font of codes 32 to 255 that glyphpick reads right:\n"
    "a font larger than its cell is fitted, unless --crop or --no-fit is given.\n"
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

// No line fontprep writes is longer: a name in one is shown whole to
// longest_name bytes, and shortened further, to shortest_name at least,
// where the line would be longer still.
constexpr std::size_t longest_line = 200;
constexpr std::size_t longest_name = 100;
constexpr std::size_t shortest_name = 24;

// The names of files, as shown, that the lines written may hold.
std::vector<std::string>& names_shown() {
  static std::vector<std::string> names;
  return names;
}

// `line` with each name in it shortened alike where it passes longest_line.
std::string within_line(std::string line) {
  for (const std::string& name : names_shown()) {
    if (line.size() <= longest_line) break;
    std::vector<std::size_t> found;
    for (std::size_t at = 0; (at = line.find(name, at)) != std::string::npos; at += name.size())
      found.push_back(at);
    if (found.empty() || name.size() <= shortest_name) continue;
    const std::size_t over = (line.size() - longest_line + found.size() - 1) / found.size();
    const std::string shorter =
        util::shortened(name, std::max(shortest_name, name.size() - std::min(over, name.size())));
    for (auto at = found.rbegin(); at != found.rend(); ++at)
      line.replace(*at, name.size(), shorter);
  }
  return line;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", within_line(message).c_str());
  std::exit(1);
}

// A line of --check's on standard output.
void say(const std::string& line) { std::printf("%s\n", within_line(line).c_str()); }

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

std::string system_reason() { return std::strerror(errno); }

// An operand as a message names it: "-" as standard input, any other name
// with what a terminal would act on escaped, a long one shortened.
std::string shown(const std::string& operand) {
  if (operand == util::standard_input) return "standard input";
  return names_shown().emplace_back(util::shortened(util::shown_name(operand), longest_name));
}

// Fails where `file`, `what` named `shown`, could not be opened or read.
void fail_unread(const util::FileBytes& file, const char* what, const std::string& shown) {
  if (file.error == 0) return;
  errno = file.error;
  fail("Failed to " + std::string(file.opened ? "read " : "open ") + what + " " + shown + ": " +
       system_reason());
}

// The whole file, or standard input for "-", or a failure naming it as `what`.
std::vector<std::uint8_t> read_file(const std::string& name, const char* what) {
  util::FileBytes file = util::read_operand(name.c_str(), fontprep::source_limit);
  fail_unread(file, what, shown(name));
  if (file.too_long) fail(shown(name) + " is larger than " + util::whole_file_limit_text());
  if (name == util::standard_input && file.bytes.empty()) fail("standard input is empty");
  return std::move(file.bytes);
}

// Writes the font as util::Output writes any output: a file whole or not
// at all, a FIFO or device as it stands.
void write_font(const std::string& path, std::span<const std::uint8_t> font) {
  if (const int error = util::write_output(path, font); error != 0)
    fail("Failed to write " + shown(path) + ": " + std::strerror(error));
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
  const std::string failure = "Failed to write " + shown(path) + ": it is ";
  if (found && status.st_dev == replaced->device && status.st_ino == replaced->inode)
    fail(failure + "the source font, which it would replace; name another");
  if (!replaced->read)
    fail("Failed to write " + shown(path) +
         ": it cannot be read, to see that it is a font; remove it or name another");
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
};

// How the font in `bytes` converts with the options given, as --check
// advises: the command that makes it, or why it does not.
struct Advice {
  std::string command{};  // "fontprep --fit x.ttf NAME", where it converts
  std::string failure{};  // else why not, after the file's description
  bool converts() const { return !command.empty(); }
  // After the file's description.
  std::string text() const { return converts() ? ": " + command + " converts it" : failure; }
};
Advice conversion(const std::vector<std::uint8_t>& bytes, const std::string& name,
                  const std::string& operand, const Conversion& given) {
  try {
    fontprep::convert(bytes, name, given.options);
    return {.command = "fontprep " + given.typed + operand + " NAME"};
  } catch (const fontprep::Failure& failure) {
    return {.failure = ", and fontprep cannot convert it: " + std::string(failure.what())};
  } catch (const std::bad_alloc&) {
    return {.failure = ", and there is not the memory to convert it"};
  }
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
      return (advice.converts() ? "+" : "-") + advice.text();
    });
    if (result.finished && result.output.starts_with('+')) {
      say(name + " is " + description.what + ", not an FNT 2.0 font: fontprep " + given.typed +
          "--strike N " + operand + " NAME converts " + description.each + " N");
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
  say(name + " is " + description.what + ", not an FNT 2.0 font" + *first + bound);
}

// The character list --check judges the font for: `named`, or else
// vfon.txt where there is one; nullopt where there is none.
std::optional<std::vector<std::uint8_t>> character_list(const std::string& path, bool named) {
  util::FileBytes file = util::read_file(path.c_str(), glyph_file::list_capacity);
  if (!named && !file.opened && file.error == ENOENT) return std::nullopt;
  fail_unread(file, "character list", util::shown_name(path));
  return std::move(file.bytes);
}

// What glyphpick makes of the characters of `list` with the FNT 2.0 font
// `font`, in `codepage`: a line for each kind of trouble, none where
// every listed character comes out as itself.
std::vector<std::string> judge_list(const std::vector<std::uint8_t>& font, const std::string& name,
                                    const std::vector<std::uint8_t>& list,
                                    const std::string& list_path, const std::string& codepage) {
  const letters::OneByteCodepage found = letters::one_byte_codepage(codepage);
  if (!found.page) fail(found.refusal);
  const letters::CodepageTable& page = found.page->characters;
  const std::string listed = util::shown_name(list_path) + ": ";
  std::vector<std::string> lines;
  if (list.size() > glyph_file::list_capacity)
    return {listed + "more than the " + std::to_string(glyph_file::list_capacity) +
            " bytes glyphpick takes"};
  // The codes of the characters listed, each once, in order; a UTF-8 list
  // is read as it was meant, and its characters found in the code page.
  std::vector<int> codes;
  std::string absent;  // UTF-8 characters the code page lacks
  const auto add = [&](int code) {
    if (code != '\n' && std::ranges::find(codes, code) == codes.end()) codes.push_back(code);
  };
  if (const std::optional<std::string> utf8 = letters::utf8_list(list, list_path, codepage)) {
    lines.push_back(*utf8);
    for (std::size_t at = 0; at < list.size();) {
      const std::size_t start = at;
      const std::uint32_t character = *util::next_utf8(list, at);
      const auto code = std::ranges::find(page, std::optional(character));
      if (code != page.end())
        add(static_cast<int>(code - page.begin()));
      else if (absent.find(reinterpret_cast<const char*>(&list[start]), 0, at - start) ==
               std::string::npos)
        absent += (absent.empty() ? "" : " ") +
                  std::string(reinterpret_cast<const char*>(&list[start]), at - start);
    }
    if (!absent.empty())
      lines.push_back(listed + "not in " + util::shown_name(codepage) +
                      ", so iconv cannot write: " + util::excerpt(absent));
  } else {
    for (const std::uint8_t byte : list) add(byte);
  }
  const letters::Written written = letters::written_in(page, letters::terminal_charset());
  const auto few = [&](const std::vector<int>& some) {
    return fontprep::fit::few(some, fontprep::fit::listed_width, [&](std::uint8_t code) {
      return letters::shown_byte(written, code);
    });
  };
  const fnt::RecordCutter cutter(font);
  const std::vector<int> cut = fnt::cut_glyphs(font);
  const int first = static_cast<int>(fnt::read_header(font)->first);
  const fnt::Cells cells = fnt::cells_as_read(font);
  const letters::MarkJudgement marks = letters::judge_marks(page, cells);
  const auto is_listed = [&](int code) { return std::ranges::find(codes, code) != codes.end(); };
  std::vector<int> blank, cut_listed, lost, alike;
  for (auto code = codes.begin(); code != codes.end(); ++code) {
    const auto byte = static_cast<std::uint8_t>(*code);
    const fnt::Record record = cutter.record(byte);
    const bool inkless = std::ranges::all_of(record, [](std::uint8_t row) { return row == 0; });
    const bool blank_by_nature = page[byte] == 0x20 || page[byte] == 0xA0;
    if (inkless && !blank_by_nature) blank.push_back(*code);
    // glyphpick takes the glyph of byte c from the slot of code c - 32.
    if (std::ranges::find(cut, first + *code - fnt::first_code) != cut.end())
      cut_listed.push_back(*code);
    if (std::ranges::find(marks.lost, *code) != marks.lost.end()) lost.push_back(*code);
    // Each with the first listed before it of the same record, if any.
    const auto earlier = std::find_if(codes.begin(), code, [&](int other) {
      return cutter.record(static_cast<std::uint8_t>(other)) == record;
    });
    if (!inkless && earlier != code) alike.insert(alike.end(), {*earlier, *code});
  }
  for (const auto& [first, second] : marks.alike)
    if ((is_listed(first) || is_listed(second)) &&
        !(is_listed(first) && is_listed(second) &&
          cutter.record(static_cast<std::uint8_t>(first)) ==
              cutter.record(static_cast<std::uint8_t>(second))))
      alike.insert(alike.end(), {first, second});
  if (!blank.empty()) lines.push_back(listed + "no glyph in " + name + ", a blank: " + few(blank));
  if (!cut_listed.empty())
    lines.push_back(listed + "pixels that glyphpick drops, in " + few(cut_listed));
  if (!lost.empty())
    lines.push_back(listed + "accented letters drawn as their base letter: " + few(lost));
  if (!alike.empty()) lines.push_back(listed + "alike on the device, in pairs: " + few(alike));
  return lines;
}

// Says what in `font`, a file or else the font NAME.fnt, would make
// glyphpick's records wrong, and those of the characters of `list` or
// vfon.txt; or what the file is if it is no FNT 2.0 font and how it
// converts with the options given.
int check(const std::string& font, const Conversion& given,
          const std::optional<std::string>& list) {
  const std::string path = formats::font_file(font);
  const std::string name = shown(path);
  const std::vector<std::uint8_t> bytes = read_file(path, "font");
  const std::optional<fnt::Header> header = fnt::read_header(bytes);
  // The name as typed again, so that the shell reads it back as the name.
  const std::string operand =
      path == util::standard_input ? path : names_shown().emplace_back(util::shell_word(path));
  if (!header || header->version != fnt::version_2) {
    const fontprep::Description description = fontprep::describe(bytes, name);
    if (!description.convertible)
      say(name + " is " + description.what);
    else if (description.fonts > 1 && !given.options.strike)
      several(bytes, name, operand, given, description);
    else
      say(name + " is " + description.what + ", not an FNT 2.0 font" +
          conversion(bytes, name, operand, given).text());
    flush_standard_output();
    return 1;
  }
  std::vector<std::string> problems = fnt::check(bytes);
  if (const std::vector<int> cut = fnt::cut_glyphs(bytes); !cut.empty()) {
    const Advice advice = conversion(bytes, name, operand, given);
    problems.push_back(
        "Pixels outside the rows " + std::to_string(glyph_file::font_rows.front()) + " to " +
        std::to_string(glyph_file::font_rows.back()) +
        " and columns 0 to 7 that glyphpick keeps, in " + std::to_string(cut.size()) +
        (cut.size() == 1 ? " glyph: " : " glyphs: ") + fontprep::fit::few(cut) +
        (advice.converts() ? "; " + advice.command + " fits them in" : advice.failure));
  }
  const std::string list_path = list.value_or(glyph_file::list_name);
  std::vector<std::string> list_lines;
  if (const auto characters = character_list(list_path, list.has_value()))
    list_lines = judge_list(bytes, name, *characters, list_path,
                            given.options.codepage.empty() ? "CP1252" : given.options.codepage);
  for (const std::string& problem : problems) say(name + ": " + problem);
  for (const std::string& line : list_lines) say(line);
  const bool ready = problems.empty() && list_lines.empty();
  if (ready) say(name + " is ready for glyphpick");
  flush_standard_output();
  return ready ? 0 : 1;
}

// A whole number from `low` to `high`, or a failure naming the option.
int number(std::string_view text, int low, int high, const char* option) {
  const std::optional<int> value = util::whole_number(text, low, high);
  if (!value)
    fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not " + util::excerpt(text));
  return *value;
}

[[noreturn]] void usage_error(const std::string& what) {
  std::fprintf(stderr, "%s\n%s\n", within_line(what).c_str(), usage);
  std::exit(1);
}

// Options by their long names; each of a single letter is no option.
enum Option {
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
  return std::string("--") + std::ranges::find(options_table, option, &option::val)->name;
}

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  // Past a file size limit a write fails, rather than the run.
  std::signal(SIGXFSZ, SIG_IGN);
  Conversion given;
  fontprep::Options& options = given.options;
  bool checking = false;
  bool as_yaff = false;
  // What is done with glyphs larger than the cell, where an option says.
  std::optional<std::string> larger_glyphs;
  std::optional<std::string> list;  // the character list --check judges, if not vfon.txt
  opterr = 0;                       // the failures are said here, in one line each
  for (int option; (option = getopt_long(argc, argv, "", options_table, nullptr)) != -1;) {
    if (option >= codepage && option <= size)
      given.typed += long_name(option) + " " + (optarg ? util::shell_word(optarg) + " " : "");
    if (option == crop || option == fit || option == no_fit) {
      const std::string typed = long_name(option);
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
        options.baseline =
            number(optarg, fontprep::first_kept_row, fontprep::last_kept_row, "--baseline");
        break;
      case crop:
        options.crop = true;
        break;
      case fit:
        break;
      case no_fit:
        options.fit = false;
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
      case list_option:
        list = optarg;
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
    names_shown().push_back(util::shown_name(operand));
    names_shown().push_back(util::shown_name(formats::font_file(operand)));
  }
  if (checking) {
    if (operands.size() != 1) usage_error("--check takes one font");
    if (as_yaff) usage_error("--check writes no font: it takes no --yaff");
    return check(operands[0], given, list);
  }
  if (list) usage_error("--list names the characters --check judges: it goes with --check");
  if (operands.size() != 2) usage_error("fontprep takes a SOURCE and a NAME");
  const std::string suffix = as_yaff ? ".yaff" : ".fnt";
  const std::string& source = operands[0];
  // NAME as typed, or with its suffix: "vga8" and "vga8.fnt" write vga8.fnt.
  std::string name = operands[1];
  if (name.ends_with(suffix) && name.size() > suffix.size() &&
      name[name.size() - suffix.size() - 1] != '/')
    name.resize(name.size() - suffix.size());
  if (name.empty() || name.ends_with('/'))
    usage_error("NAME \"" + shown(operands[1]) + "\" names no file: fontprep writes NAME" + suffix);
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
  for (const std::string& note : prepared.notes)
    std::fprintf(stderr, "%s\n", within_line(note).c_str());
  return 0;
}
