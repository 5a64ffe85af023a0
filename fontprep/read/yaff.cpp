// yaff text fonts, written and read: the form in which a person fixes a
// glyph by hand. Reading keeps to what places glyphs on a baseline (labels,
// rows of ink, shift-up and left-bearing, the encoding) and ignores any other
// property.
#include "yaff.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <deque>
#include <map>
#include <tuple>

#include "bytes.h"
#include "codepage.h"
#include "reader.h"
#include "utf8.h"
#include "yaff_grammar.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr char ink = formats::yaff_ink;
constexpr char paper = formats::yaff_paper;
constexpr std::string_view empty_glyph = formats::yaff_empty_glyph;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string hex(const char* format, std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, format, static_cast<unsigned>(value));
  return text;
}

Bytes bytes_of(std::string_view text) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The length of the character at `at`, or 0 where it is no plain text: not
// UTF-8, or a control character.
std::size_t plain_character(std::string_view text, std::size_t at) {
  std::size_t end = at;
  const std::optional<std::uint32_t> code_point = util::next_utf8(bytes_of(text), end);
  return !code_point || *code_point < 0x20 || *code_point == 0x7F ? 0 : end - at;
}

// A value as the reader gives it back, byte for byte: as it stands where
// it can, else in quotes (the reader drops the outer two), with \\ for a
// backslash and \xHH for each byte that is no plain text.
std::string property_value(std::string_view value) {
  bool plain = !value.empty() && value.front() != ' ' && value.front() != '\t' &&
               value.back() != ' ' && value.back() != '\t' && value.front() != '"';
  for (std::size_t at = 0, length; plain && at < value.size(); at += length)
    plain = (length = plain_character(value, at)) != 0;
  if (plain) return std::string(value);
  std::string quoted = "\"";
  for (std::size_t at = 0; at < value.size();) {
    const std::size_t length = plain_character(value, at);
    if (length == 0)
      quoted += hex("\\x%02x", static_cast<std::uint8_t>(value[at]));
    else if (value[at] == '\\')
      quoted += "\\\\";
    else
      quoted += value.substr(at, length);
    at += std::max<std::size_t>(length, 1);
  }
  return quoted + '"';
}

// `text` for a comment, each byte that is no plain text written as "?".
std::string commented(std::string_view text) {
  std::string comment;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = plain_character(text, at);
    comment += length == 0 ? std::string("?") : std::string(text.substr(at, length));
    at += std::max<std::size_t>(length, 1);
  }
  return comment;
}

}  // namespace

std::string write_yaff(const fnt::Cells& cells, const fnt::Facts& facts, const std::string& name) {
  const std::optional<letters::Codepage> page = letters::codepage(facts.codepage);
  const int shift_up = facts.ascent - fnt::cell_height;
  const std::string shown = commented(name);
  std::string text =
      "# " + shown + ".yaff: the font fontprep makes as " + shown +
      ".fnt, as text. Draw a glyph anew\n"
      "# in @ (ink) and . (paper), keeping its " +
      std::to_string(fnt::cell_width) + " columns and " + std::to_string(fnt::cell_height) +
      " rows; glyphpick keeps\n# rows " + std::to_string(fnt::first_kept_row) + " to " +
      std::to_string(fnt::last_kept_row) +
      ". Then make the font of it with:\n"
      "#   fontprep --codepage " +
      commented(facts.codepage) + " " + shown + ".yaff " + shown + "\n\n" +
      (facts.face.empty() ? "" : "family: " + property_value(facts.face) + "\n") +
      "encoding: " + property_value(facts.codepage) +
      "\ncell-size: " + std::to_string(fnt::cell_width) + "x" + std::to_string(fnt::cell_height) +
      "\nshift-up: " + std::to_string(shift_up) + "\nconverter: fontprep\n";
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    text += "\n" + hex("0x%02X", static_cast<std::uint32_t>(code)) + ":\n";
    if (page && page->characters[code]) text += hex("u+%04X", *page->characters[code]) + ":\n";
    for (const std::uint8_t row : cells[code - fnt::first_code]) {
      text += "    ";
      for (int column = 0; column < fnt::cell_width; ++column)
        text += util::ink(std::span(&row, 1), static_cast<std::size_t>(column)) ? ink : paper;
      text += '\n';
    }
  }
  return text;
}

namespace {

// A defect of the source, at its line.
[[noreturn]] void defect(const std::string& name, std::size_t line, const std::string& what) {
  throw Failure(name + " line " + std::to_string(line) + ": " + what);
}

// The grammar's words, as formats/yaff_grammar.h has them for recognising
// a yaff too.
constexpr auto& is_blank = formats::yaff_blank;
constexpr auto& trimmed = formats::yaff_trimmed;
constexpr auto& glyph_row = formats::yaff_glyph_row;
constexpr auto& key_like = formats::yaff_key_like;
constexpr auto& normal_key = formats::yaff_normal_key;

bool blank(std::string_view text) { return std::ranges::all_of(text, is_blank); }
bool indented(std::string_view text) { return !text.empty() && is_blank(text.front()); }

struct Line {
  std::size_t number;
  std::string_view text;
  // The lines it stands for: a run of blank lines, or of comments, is kept
  // as its first, so that a file of them costs nothing.
  std::size_t count = 1;
};

// Lines of one kind stand for each other: empty, blank, or a comment.
int kind(std::string_view line) {
  if (line.empty()) return 1;
  if (blank(line)) return 2;
  return line.front() == '#' ? 3 : 0;
}

// Whether a line is text: UTF-8 without NUL.
bool text_line(std::string_view line) {
  const Bytes bytes = bytes_of(line);
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] != 0 && bytes[at] < 0x80) {
      ++at;
      continue;
    }
    const std::optional<std::uint32_t> code_point = util::next_utf8(bytes, at);
    if (!code_point || *code_point == 0) return false;
  }
  return true;
}

// The file's lines, split and checked to be text as they are asked for, so
// that a file refused early is read no further.
class Lines {
 public:
  Lines(Bytes bytes, const std::string& name)
      : rest_(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name_(name) {
    if (rest_.starts_with(byte_order_mark)) rest_.remove_prefix(byte_order_mark.size());
  }

  // Whether the file has a line `index`.
  bool has(std::size_t index) {
    while (index >= first_ + lines_.size() && !rest_.empty()) {
      lines_.push_back({number_, next()});
      // The run of lines of its kind, if it starts one.
      Line& line = lines_.back();
      const int run = kind(line.text);
      if (run == 0) continue;
      for (; !rest_.empty(); ++line.count) {
        if (run == 1 && (rest_.front() == '\n' || rest_.front() == '\r')) {
          rest_.remove_prefix(rest_.starts_with("\r\n") ? 2 : 1);  // an empty line, at once
          ++number_;
        } else if (kind(rest_.substr(0, rest_.find_first_of("\r\n"))) == run) {
          next();
        } else {
          break;
        }
      }
    }
    return index < first_ + lines_.size();
  }
  // Line `index`, which has() found and release() kept. References stay
  // valid as more lines are read.
  const Line& operator[](std::size_t index) const { return lines_[index - first_]; }
  // Forgets the lines before `index`, which are not asked for again: the
  // lines kept are those of one glyph or property at most.
  void release(std::size_t index) {
    for (; first_ < index && !lines_.empty(); ++first_) lines_.pop_front();
  }

 private:
  // The next line, checked to be text.
  std::string_view next() {
    const std::size_t end = std::min(rest_.find_first_of("\r\n"), rest_.size());
    const std::string_view line = rest_.substr(0, end);
    if (!text_line(line)) defect(name_, number_, "this is not text (UTF-8)");
    rest_.remove_prefix(std::min(rest_.size(), end + (rest_.substr(end, 2) == "\r\n" ? 2 : 1)));
    ++number_;
    return line;
  }

  std::string_view rest_;
  const std::string& name_;
  std::size_t number_ = 1;
  std::size_t first_ = 0;  // the index of lines_.front()
  std::deque<Line> lines_;
};

// What a label names: a code, a character, or neither (a tag, or a sequence
// of several, which no single code can show).
struct Label {
  std::optional<std::uint32_t> code{};
  std::optional<std::uint32_t> character{};
};

std::optional<std::uint32_t> number(std::string_view text, int base) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0x10FFFF)
    return std::nullopt;
  return value;
}

// The code points of UTF-8 text known to be valid.
std::vector<std::uint32_t> code_points(std::string_view text) {
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::vector<std::uint32_t> points;
  for (std::size_t at = 0; at < bytes.size();) points.push_back(*util::next_utf8(bytes, at));
  return points;
}

Label read_label(std::string_view label, const std::string& name, std::size_t line) {
  const auto bad = [&] { defect(name, line, util::excerpt(label) + " is not a label"); };
  const bool several = label.find(',') != std::string_view::npos;
  const char first = label.front();
  if (first == '\'' || first == '"') {
    if (label.size() < 2 || label.back() != first)
      defect(name, line, "the quote of label " + util::excerpt(label) + " is not closed");
    if (first == '"') return {};
    const std::vector<std::uint32_t> points = code_points(label.substr(1, label.size() - 2));
    if (points.size() != 1) return {};
    return {.character = points[0]};
  }
  if (first >= '0' && first <= '9') {
    if (several) return {};
    std::optional<std::uint32_t> code;
    if (label.starts_with("0x") || label.starts_with("0X"))
      code = number(label.substr(2), 16);
    else if (label.starts_with("0o") || label.starts_with("0O"))
      code = number(label.substr(2), 8);
    else
      code = number(label, 10);
    if (!code) bad();
    return {.code = code};
  }
  if (label.starts_with("u+") || label.starts_with("U+")) {
    if (several) return {};
    const std::optional<std::uint32_t> character = number(label.substr(2), 16);
    if (!character || (*character >= 0xD800 && *character <= 0xDFFF)) bad();
    return {.character = character};
  }
  if (key_like(label)) return {};  // a tag
  const std::vector<std::uint32_t> points = code_points(label);
  if (points.size() != 1) return {};
  return {.character = points[0]};
}

// A glyph as drawn in the file: where its rows stand, read again when it is
// drawn, and its own metrics. A source of at most source_limit bytes, and
// glyphs and metrics of at most glyph_limit, fit these fields, so that
// millions of glyphs cost a few times the bytes that draw them.
struct Drawn {
  std::uint32_t line;         // of its first label
  std::uint32_t rows_at = 0;  // the offset of its first row's line in the file
  std::uint16_t width = 0, height = 0;
  std::int16_t left_bearing = 0, shift_up = 0;
};
static_assert(source_limit <= UINT32_MAX && glyph_limit <= INT16_MAX);

// A label of a glyph that names a code or a character.
struct Labelled {
  std::uint32_t key;  // the code or the character
  std::uint32_t glyph : 31;
  std::uint32_t character : 1;
};

struct Parsed {
  std::map<std::string, std::string> properties;  // by normal key
  std::vector<Drawn> glyphs;
  std::vector<Labelled> labels;        // in the file's order
  bool grey = false;                   // a pixel is neither paper nor full ink
  int left_bearing = 0, shift_up = 0;  // of every glyph
  int levels = 2;                      // ink and paper, or grey levels between
};

int metric(std::string_view value, const std::string& key, const std::string& name,
           std::size_t line) {
  const std::optional<int> number = util::whole_number(value, -glyph_limit, glyph_limit);
  if (!number)
    defect(name, line,
           key + " takes a whole number from " + std::to_string(-glyph_limit) + " to " +
               std::to_string(glyph_limit) + ", not " + util::excerpt(value));
  return *number;
}

// Reads the metrics among `key` and `value` into `left` and `up`; one
// given again replaces the earlier.
void read_metric(const std::string& key, std::string_view value, int& left, int& up,
                 const std::string& name, std::size_t line) {
  if (key == "left-bearing") left = metric(value, key, name, line);
  if (key == "shift-up") up = metric(value, key, name, line);
  if (key == "offset") {
    const std::size_t space = value.find_first_of(" \t");
    if (space == std::string_view::npos) defect(name, line, "offset takes two numbers");
    left = metric(trimmed(value.substr(0, space)), key, name, line);
    up = metric(trimmed(value.substr(space)), key, name, line);
  }
}

// A quoted value's text: \\ and \xHH as the writer writes them, any
// other backslash as it stands.
std::string unquoted(std::string_view text) {
  const auto hex_digit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string value;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\\\\")) {
      value += text[++at];
    } else if (rest.size() >= 4 && rest.starts_with("\\x") && hex_digit(rest[2]) &&
               hex_digit(rest[3])) {
      std::uint8_t byte = 0;
      std::from_chars(rest.data() + 2, rest.data() + 4, byte, 16);
      value += static_cast<char>(byte);
      at += 3;
    } else {
      value += text[at];
    }
  }
  return value;
}

class Parser {
 public:
  Parser(Bytes bytes, const std::string& name)
      : lines_(bytes, name), name_(name), file_(reinterpret_cast<const char*>(bytes.data())) {}

  Parsed parse() {
    for (; skip_to_content(); lines_.release(at_)) {
      const Line& line = lines_[at_];
      if (indented(line.text))
        defect(name_, line.number, "an indented line that belongs to no label or property");
      const std::string_view text = trimmed(line.text);
      const std::size_t colon = text.find(':');
      const std::string_view key = text.substr(0, colon);
      if (colon != std::string_view::npos && key_like(key)) {
        const std::string_view value = trimmed(text.substr(colon + 1));
        if (!value.empty()) {
          property(key, value);
          ++at_;
          continue;
        }
        // A key alone: a property whose value follows on indented lines, or
        // a tag over a glyph, or over the next label.
        const bool indented_next = lines_.has(at_ + 1) && indented(lines_[at_ + 1].text);
        if (indented_next && !glyph_row(lines_[at_ + 1].text, parsed_.levels)) {
          multi_line_property(key);
          continue;
        }
        if (!indented_next && !label_follows(at_ + 1))
          defect(name_, line.number, "property " + util::excerpt(key) + " has no value");
      }
      glyph();
    }
    return std::move(parsed_);
  }

 private:
  // Moves past blank lines and comments; false at the end.
  bool skip_to_content() {
    for (; lines_.has(at_) && (blank(lines_[at_].text) || lines_[at_].text.front() == '#'); ++at_)
      lines_.release(at_);
    return lines_.has(at_);
  }

  // Whether line `index` is a label: at the start of the line, ending in a
  // colon with nothing after it.
  bool label_follows(std::size_t index) {
    if (!lines_.has(index) || indented(lines_[index].text)) return false;
    const std::string_view text = trimmed(lines_[index].text);
    return text.size() > 1 && text.back() == ':' && text.front() != '#';
  }

  // A property given again replaces the earlier, whatever its key.
  void property(std::string_view key, std::string_view value) {
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    parsed_.properties.insert_or_assign(
        normal_key(key), quoted ? unquoted(value.substr(1, value.size() - 2)) : std::string(value));
    if (normal_key(key) == "levels") read_levels(value);
    read_metric(normal_key(key), value, parsed_.left_bearing, parsed_.shift_up, name_,
                lines_[at_].number);
  }

  // Rows are read as the levels given before them say, so levels: comes
  // before the first glyph.
  void read_levels(std::string_view value) {
    if (!parsed_.glyphs.empty())
      defect(name_, lines_[at_].number,
             "levels: comes after a glyph; give it before the first glyph (line " +
                 std::to_string(parsed_.glyphs.front().line) + ")");
    const std::optional<int> levels = util::whole_number(value, 2, 256);
    if (!levels || !formats::yaff_levels(*levels))
      defect(name_, lines_[at_].number,
             "levels takes 2, 4, 16 or 256, not " + util::excerpt(value));
    parsed_.levels = *levels;
  }

  void multi_line_property(std::string_view key) {
    std::string value;
    for (++at_; lines_.has(at_) && indented(lines_[at_].text); lines_.release(++at_))
      for (std::size_t n = 0; n < lines_[at_].count; ++n)
        value += (value.empty() ? "" : "\n") + std::string(trimmed(lines_[at_].text));
    parsed_.properties.insert_or_assign(normal_key(key), value);
  }

  // Labels, then the rows of their glyph, then the glyph's own properties.
  void glyph() {
    Drawn drawn{.line = static_cast<std::uint32_t>(lines_[at_].number)};
    const auto glyph = static_cast<std::uint32_t>(parsed_.glyphs.size());
    std::size_t last_label = at_;
    while (label_follows(at_)) {
      const std::string_view text = trimmed(lines_[at_].text);
      const Label label =
          read_label(trimmed(text.substr(0, text.size() - 1)), name_, lines_[at_].number);
      if (label.code) parsed_.labels.push_back({*label.code, glyph, 0});
      if (label.character) parsed_.labels.push_back({*label.character, glyph, 1});
      last_label = at_++;
      while (lines_.has(at_) && !lines_[at_].text.empty() && lines_[at_].text.front() == '#') ++at_;
    }
    if (at_ == last_label) {
      const std::string_view text = trimmed(lines_[at_].text);
      defect(name_, lines_[at_].number,
             text.find(':') == std::string_view::npos
                 ? "neither a label nor a property: " + util::excerpt(text)
                 : "a label must end its line: " + util::excerpt(text));
    }
    if (!lines_.has(at_) || !indented(lines_[at_].text)) {
      const std::string_view label = trimmed(lines_[last_label].text);
      defect(name_, lines_[last_label].number,
             "label " + util::excerpt(label.substr(0, label.size() - 1)) + " has no glyph");
    }
    read_rows(drawn);
    read_glyph_properties(drawn);
    parsed_.glyphs.push_back(drawn);
  }

  void read_rows(Drawn& drawn) {
    const std::string_view first = lines_[at_].text;
    const std::string_view indent = first.substr(0, first.find_first_not_of(" \t"));
    drawn.rows_at = static_cast<std::uint32_t>(first.data() - file_);
    for (; lines_.has(at_) && indented(lines_[at_].text) && !blank(lines_[at_].text); ++at_) {
      const Line& line = lines_[at_];
      const std::string_view row = trimmed(line.text);
      if (!line.text.starts_with(indent) || is_blank(line.text[indent.size()]))
        defect(name_, line.number, "a glyph row indented unlike the row above it");
      if (row == empty_glyph && drawn.height == 0) {
        ++at_;
        break;
      }
      if (drawn.height == glyph_limit)
        defect(name_, line.number,
               "a glyph more than " + std::to_string(glyph_limit) + " pixels high");
      const int levels = parsed_.levels;
      const std::size_t size = formats::yaff_pixel_size(levels);
      const std::size_t width = row.size() / size;
      if (width > glyph_limit)
        defect(name_, line.number,
               "a glyph row " + std::to_string(width) + " pixels wide, more than " +
                   std::to_string(glyph_limit));
      if (row.size() % size != 0)
        defect(name_, line.number,
               "a glyph row of " + std::to_string(row.size()) +
                   " characters, where a pixel of 256 levels takes 2");
      for (std::size_t stray = 0; stray < row.size(); stray += size) {
        if (formats::yaff_level(row.substr(stray, size), levels)) continue;
        // The whole character, however many bytes it takes.
        std::size_t end = stray + size - 1;
        util::next_utf8(Bytes(reinterpret_cast<const std::uint8_t*>(row.data()), row.size()), end);
        const std::string held =
            "a glyph row holds '" + std::string(row.substr(stray, end - stray));
        if (levels == 2) defect(name_, line.number, held + "', neither ink (@) nor paper (.)");
        defect(name_, line.number,
               held + "', neither ink (@), paper (.) nor a grey level from " +
                   (levels == 256  ? "01 to FE"
                    : levels == 16 ? "1 to E"
                                   : "1 to 2"));
      }
      if (drawn.height != 0 && width != drawn.width)
        defect(name_, line.number,
               "a glyph row " + std::to_string(width) + " pixels wide among rows " +
                   std::to_string(drawn.width) + " wide");
      drawn.width = static_cast<std::uint16_t>(width);
      ++drawn.height;
      for (std::size_t at = 0; levels != 2 && at < row.size(); at += size) {
        const int level = *formats::yaff_level(row.substr(at, size), levels);
        parsed_.grey |= level != 0 && level + 1 != levels;
      }
    }
  }

  // After a blank line, indented "key: value" lines of the glyph's own.
  void read_glyph_properties(Drawn& drawn) {
    std::size_t next = at_;
    while (lines_.has(next) && blank(lines_[next].text) && !lines_[next].text.empty()) ++next;
    while (lines_.has(next) && lines_[next].text.empty()) ++next;
    if (next == at_ || !lines_.has(next) || !indented(lines_[next].text)) return;
    for (at_ = next; lines_.has(at_) && (indented(lines_[at_].text) || blank(lines_[at_].text));
         ++at_) {
      const std::string_view text = trimmed(lines_[at_].text);
      const std::size_t colon = text.find(':');
      if (colon == std::string_view::npos || !key_like(text.substr(0, colon))) {
        if (glyph_row(text, parsed_.levels))
          defect(name_, lines_[at_].number, "a glyph row after the glyph's blank line");
        continue;  // a line of a longer value
      }
      int left = drawn.left_bearing, up = drawn.shift_up;
      read_metric(normal_key(text.substr(0, colon)), trimmed(text.substr(colon + 1)), left, up,
                  name_, lines_[at_].number);
      drawn.left_bearing = static_cast<std::int16_t>(left);
      drawn.shift_up = static_cast<std::int16_t>(up);
    }
  }

  Lines lines_;
  const std::string& name_;
  const char* file_;  // the file's first byte, that rows_at counts from
  std::size_t at_ = 0;
  Parsed parsed_;
};

// The glyph drawn in `file`, moved as its own metrics and the font's say:
// the raster's bottom row lies shift-up rows above the baseline. A grey
// glyph's pixels are ink from half intensity up, as a grey BDF's are.
Glyph drawn_glyph(const Drawn& drawn, std::string_view file, int left_bearing, int shift_up,
                  int levels) {
  Glyph glyph(drawn.left_bearing + left_bearing, drawn.height + drawn.shift_up + shift_up,
              drawn.width, drawn.height);
  const std::size_t size = formats::yaff_pixel_size(levels);
  const auto inked = [&](std::string_view pixel) {
    return half_intensity_or_more(static_cast<unsigned>(*formats::yaff_level(pixel, levels)),
                                  static_cast<unsigned>(levels));
  };
  formats::TextLines lines(file.substr(drawn.rows_at));
  for (std::size_t row = 0; row < drawn.height; ++row) {
    const std::string_view text = trimmed(lines.next().value());
    for (std::size_t column = 0; column < drawn.width; ++column)
      if (inked(text.substr(column * size, size)))
        util::put_ink(std::span(glyph.bits).subspan(row * glyph.pitch()), column);
  }
  return glyph;
}

class YaffFont : public SourceFont {
 public:
  std::optional<Glyph> glyph(std::uint32_t code) const override {
    std::optional<std::uint32_t> index;
    if (encoding == Encoding::unicode) {
      index = find(by_character(), code);
    } else {
      index = find(by_code(), code);
      // A byte of a code page may be labelled by its character instead.
      if (!index && encoding == Encoding::codepage && page->at(code))
        index = find(by_character(), *page->at(code));
    }
    if (!index) return std::nullopt;
    const std::string_view file(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return drawn_glyph(glyphs[*index], file, left_bearing, shift_up, levels);
  }

  std::vector<std::string> reading_notes() const override {
    if (!grey) return {};
    return {grey_note(name)};
  }

  std::span<const Labelled> by_code() const { return std::span(labels).first(code_labels); }
  std::span<const Labelled> by_character() const { return std::span(labels).subspan(code_labels); }

  std::string name;
  SourceBytes bytes;
  bool grey = false;
  int left_bearing = 0, shift_up = 0, levels = 2;
  std::vector<Drawn> glyphs;
  // The labels looked up by code, then those by character, each sorted by
  // key, one for each key: the first glyph's.
  std::vector<Labelled> labels;
  std::size_t code_labels = 0;
  std::optional<letters::CodepageTable> page;

 private:
  static std::optional<std::uint32_t> find(std::span<const Labelled> sorted, std::uint32_t key) {
    const auto found = std::ranges::lower_bound(sorted, key, {}, &Labelled::key);
    if (found == sorted.end() || found->key != key) return std::nullopt;
    return found->glyph;
  }
};

// Whether an encoding's name says its codes are Unicode code points.
bool unicode_encoding(std::string encoding) {
  std::ranges::transform(encoding, encoding.begin(),
                         [](unsigned char c) { return std::tolower(c); });
  return encoding.starts_with("unicode") || encoding.starts_with("iso10646") ||
         encoding.starts_with("ucs") || encoding.starts_with("utf");
}

std::unique_ptr<SourceFont> open(SourceBytes bytes, const std::string& name,
                                 std::optional<int> strike) {
  refuse_other_strikes(name, strike);
  Parsed parsed = Parser(*bytes, name).parse();
  auto font = std::make_unique<YaffFont>();
  font->name = name;
  const auto property = [&](const std::string& key) {
    const auto found = parsed.properties.find(key);
    return found == parsed.properties.end() ? std::string() : found->second;
  };
  font->family = property("family");
  const std::string encoding = property("encoding");
  const bool unicode = unicode_encoding(encoding);
  std::optional<letters::Codepage> page;
  if (!encoding.empty() && !unicode) page = letters::codepage(encoding);
  if (page && !page->one_byte) page.reset();
  const bool characters = std::ranges::any_of(
      parsed.labels, [](const Labelled& label) { return label.character != 0; });
  if (page) {
    font->encoding = Encoding::codepage;
    font->codepage = encoding;
    font->own_codepage = encoding;
    font->page = page->characters;
  } else if (unicode || characters) {
    font->encoding = Encoding::unicode;
  }
  // Each glyph's labels, in the file's order: its codes must fit the code
  // page, and a glyph among glyphs labelled by character needs one too.
  std::vector<Labelled>& labels = parsed.labels;
  for (std::size_t at = 0; at < labels.size();) {
    const std::uint32_t glyph = labels[at].glyph;
    bool coded = false, named = false;
    for (; at < labels.size() && labels[at].glyph == glyph; ++at) {
      named |= labels[at].character != 0;
      coded |= labels[at].character == 0;
      if (page && labels[at].character == 0 && labels[at].key > 255)
        defect(name, parsed.glyphs[glyph].line,
               "code " + hex("0x%X", labels[at].key) + " is past 255, the last of encoding " +
                   util::excerpt(encoding));
    }
    if (!page && !unicode && characters && !named && coded)
      defect(name, parsed.glyphs[glyph].line,
             "a glyph labelled by its code alone among glyphs labelled by character: say what "
             "the codes are with encoding: (CP1252, say)");
  }
  // Codes of a Unicode encoding are characters. The first glyph of a key
  // counts: sorted by key, then by glyph, the first of each key is kept.
  const auto by_character = [&](const Labelled& label) { return label.character != 0 || unicode; };
  std::ranges::sort(labels, [&](const Labelled& a, const Labelled& b) {
    return std::tuple(by_character(a), a.key, a.glyph) <
           std::tuple(by_character(b), b.key, b.glyph);
  });
  const auto repeated =
      std::unique(labels.begin(), labels.end(), [&](const Labelled& a, const Labelled& b) {
        return by_character(a) == by_character(b) && a.key == b.key;
      });
  labels.erase(repeated, labels.end());
  labels.shrink_to_fit();
  font->code_labels =
      static_cast<std::size_t>(std::ranges::find_if(labels, by_character) - labels.begin());
  font->labels = std::move(labels);
  font->glyphs = std::move(parsed.glyphs);
  font->bytes = std::move(bytes);
  font->grey = parsed.grey;
  font->levels = parsed.levels;
  font->left_bearing = parsed.left_bearing;
  font->shift_up = parsed.shift_up;
  // Cells of the FNT's own size keep the baseline row they have.
  const std::string cell = property("cell-size");
  const std::string width = std::to_string(fnt::cell_width);
  const std::string height = std::to_string(fnt::cell_height);
  const int row = fnt::cell_height - 1 + parsed.shift_up;
  if ((cell == width + "x" + height || cell == width + " " + height) && row >= 0 &&
      row < fnt::cell_height)
    font->baseline_row = row;
  return font;
}

constexpr std::array yaff_formats = {Format::yaff};
const Reader reader = {"yaff", yaff_formats, nullptr, open};
const Registration registration(reader);

}  // namespace
}  // namespace fontprep
