#include "check.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "bytes.h"
#include "codepage.h"
#include "convert.h"
#include "cpu.h"
#include "few_codes.h"
#include "fnt.h"
#include "formats.h"
#include "glyph_file.h"
#include "io.h"
#include "marks.h"
#include "messages.h"
#include "notes.h"
#include "utf8.h"
#include "writing.h"

namespace fontprep {
namespace {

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
    return fontprep::few(some, listed_width,
                         [&](std::uint8_t code) { return letters::shown_byte(written, code); });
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

}  // namespace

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
        "Pixels outside the " + kept_rows_named() +
        " and columns 0 to 7 that glyphpick keeps, in " + std::to_string(cut.size()) +
        (cut.size() == 1 ? " glyph: " : " glyphs: ") + few(cut) +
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

}  // namespace fontprep
