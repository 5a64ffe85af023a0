// End-to-end tests: the real glyphview in a scratch folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "font_builder.h"
#include "glyphpick_records.h"
#include "run.h"
#ifdef KIT_PNG
#include <png.h>
#endif

namespace {

using namespace std::string_literals;

// Bit order and row order: a diagonal from the top left, then a full row.
const std::string diagonal = "\x80\x40\x20\x10\x08\x04\x02\x01\xFF\x00\x81\x00"s;
const std::array<std::string, 12> diagonal_lines = {
    "#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..",
    "......#.", ".......#", "########", "........", "#......#", "........",
};

// The diagonal's twelve text lines as a record drawn alone shows them, or as
// a partial one of its first `filled` rows does, the others blank; a partial
// record of its first `beside` rows beside it.
std::string diagonal_text(std::size_t filled = 12, std::size_t beside = 0) {
  std::string text;
  for (std::size_t row = 0; row < diagonal_lines.size(); ++row) {
    if (row < filled) text += diagonal_lines[row];
    if (row < beside) text += "  " + diagonal_lines[row];
    text += '\n';
  }
  return text;
}
const std::string diagonal_rows = diagonal_text();

// A picture of another run, that a picture named alike replaces.
const std::string older_picture = "\x89PNG\r\n\x1A\nan older picture"s;

class Glyphview : public ::testing::Test {
 protected:
  kit::Scratch dir;
  kit::Outcome view(std::vector<std::string> args = {}) {
    return kit::run({.program = GLYPHVIEW, .args = std::move(args), .argv0 = "glyphview"},
                    dir.path());
  }
};

TEST_F(Glyphview, DrawsARecordMostSignificantBitLeft) {
  dir.write("vexol.fon", diagonal);
  EXPECT_EQ(view(), (kit::Outcome{.out = "0\n" + diagonal_rows, .status = 0}));
}

// Each record is labelled with its listed byte's character in the code page
// (CP1252 unless --codepage names another), as the terminal's character set
// writes it, and its code in hexadecimal; a byte of no character the
// terminal shows, with 0xNN and its code in decimal; a record past the list
// with its number.
TEST_F(Glyphview, LabelsWithTheListedBytesWhereThereIsAList) {
  std::string full_list;
  for (int n = 0; n < 257; ++n) full_list += static_cast<char>(n % 256);
  const std::string ascii = "LC_ALL=C", utf8 = "LC_ALL=C.UTF-8";
  struct Case {
    const char* what;
    std::string list;
    std::size_t record;
    std::string label;
    std::string locale;
    std::vector<std::string> args = {};
  };
  const Case cases[] = {
      {"a letter", "A", 0, "A 0x41", ascii},
      {"the first printable", "!", 0, "! 0x21", ascii},
      {"the last printable", "~", 0, "~ 0x7E", ascii},
      {"the space", " ", 0, "0x20 32", utf8},
      {"DEL", "\x7F", 0, "0x7F 127", utf8},
      {"a line feed", "\n", 0, "0x0A 10", utf8},
      {"a letter of CP1252 in UTF-8", "\xE9", 0, "\u00e9 0xE9", utf8},
      {"a letter of CP1252 in ASCII", "\xE9", 0, "0xE9 233", ascii},
      {"a sign of CP1252 in UTF-8", "\x80", 0, "\u20ac 0x80", utf8},
      {"a byte CP1252 leaves undefined", "\x81", 0, "0x81 129", utf8},
      {"the no-break space", "\xA0", 0, "0xA0 160", utf8},
      {"a letter of CP1251", "\xE9", 0, "\u0439 0xE9", utf8, {"--codepage", "CP1251"}},
      {"past the list", "A", 1, "1", utf8},
      {"the 256th listed byte", full_list, 255, "\u00ff 0xFF", utf8},
      // glyphpick lists 256 bytes at most: a longer list labels nothing more.
      {"past 256 bytes of a longer list", full_list, 256, "256", utf8},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("vfon.txt", test.list);
    std::string file;
    for (std::size_t n = 0; n <= test.record; ++n) file += diagonal;
    dir.write("vexol.fon", file);
    const kit::Outcome outcome = kit::run(
        {.program = GLYPHVIEW, .args = test.args, .environment = {test.locale}}, dir.path());
    EXPECT_EQ(outcome.status, 0);
    // The label line of the record's row of glyphs: 13 lines and a blank
    // one each.
    std::size_t at = 0;
    for (std::size_t line = 0; line < test.record / 8 * 14; ++line)
      at = outcome.out.find('\n', at) + 1;
    const std::string line = outcome.out.substr(at, outcome.out.find('\n', at) - at);
    // Its labels, apart by two blanks or more.
    std::vector<std::string> labels(1);
    for (std::size_t n = 0; n < line.size(); ++n) {
      const bool gap = line[n] == ' ' && ((n + 1 < line.size() && line[n + 1] == ' ') ||
                                          (n > 0 && line[n - 1] == ' '));
      if (!gap)
        labels.back() += line[n];
      else if (!labels.back().empty())
        labels.emplace_back();
    }
    EXPECT_EQ(labels.at(test.record % 8), test.label) << line;
  }
}

// The records of a glyph file are labelled from the vfon.txt beside it, and
// a list written in UTF-8 is said to be one, with the iconv line that
// writes it in the code page.
TEST_F(Glyphview, LabelsFromTheListBesideTheGlyphFile) {
  std::filesystem::create_directory(dir / "sub");
  dir.write("vfon.txt", "Z");
  dir.write("sub/vfon.txt", "A");
  dir.write("sub/vexol.fon", diagonal + diagonal);
  EXPECT_EQ(view({"sub/vexol.fon"}),
            (kit::Outcome{.out = "A 0x41    1\n" + diagonal_text(12, 12),
                          .err = "sub/vexol.fon: record 1 is left from an earlier, longer run "
                                 "(sub/vfon.txt lists 1 bytes)\n",
                          .status = 0}));
  dir.write("sub/vfon.txt", "\xC3\xA9");
  EXPECT_EQ(
      kit::run({.program = GLYPHVIEW, .args = {"sub/vexol.fon"}, .environment = {"LC_ALL=C.UTF-8"}},
               dir.path()),
      (kit::Outcome{.out = "\u00c3 0xC3    \u00a9 0xA9\n" + diagonal_text(12, 12),
                    .err = "sub/vfon.txt is UTF-8 text, where \u00e9 takes 2 bytes and so 2 "
                           "records; iconv -f UTF-8 -t CP1252 sub/vfon.txt > sub/vfon.txt.new && "
                           "mv sub/vfon.txt.new sub/vfon.txt writes it in CP1252\n",
                    .status = 0}));
}

// --line shows the records as the device shows the text of the list: side
// by side, a line feed starting a new line, wrapped at --width glyphs; cut
// from a font where one is shown, as glyphpick would cut them.
TEST_F(Glyphview, ShowsTheListedTextAsTheDeviceWill) {
  const std::string list = "AB\nC";
  const std::array<std::uint8_t, 4> patterns = {0xF0, 0x0F, 0xFF, 0x81};
  std::string records;
  for (const std::uint8_t pattern : patterns)
    records += std::string(12, static_cast<char>(pattern));
  dir.write("vfon.txt", list);
  dir.write("vexol.fon", records);
  fnt::Cells cells{};
  for (int n = 0; n < 4; ++n)
    if (list[n] != '\n')
      for (int row = 2; row <= 10; ++row) cells[list[n] - 32][row] = patterns[n];
  const std::vector<std::uint8_t> font =
      fnt::write(cells, {.face = "Lines", .codepage = "CP1252", .ascent = 9});
  dir.write("font.fnt", std::string(font.begin(), font.end()));
  const auto rows = [](const std::string& row) {
    std::string text;
    for (int n = 0; n < 12; ++n) text += row + "\n";
    return text;
  };
  const std::string a = rows("####"), b = rows("    ####"), c = rows("#      #");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"a line feed starts a line", {"--line"}, rows("####        ####") + "\n" + c},
      {"lines wrap", {"--line", "--width", "1"}, a + "\n" + b + "\n" + c},
      {"cut from a font", {"--line", "font.fnt"}, rows("####        ####") + "\n" + c},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(view(test.args), (kit::Outcome{.out = test.out, .status = 0}));
  }
  // An empty list has no line feed: one line, of every record.
  dir.write("vfon.txt", "");
  EXPECT_EQ(view({"--line"}),
            (kit::Outcome{.out = rows("####        #############      #"), .status = 0}));
  std::filesystem::remove(dir / "vfon.txt");
  EXPECT_EQ(view({"--line", "font.fnt"}),
            (kit::Outcome{.err = "font.fnt: --line shows the text of vfon.txt as its records, and "
                                 "there is none\n",
                          .status = 1}));
  // A list that cannot be read is said, not shown as no text.
  std::filesystem::create_directory(dir / "vfon.txt");
  for (const auto& args : {std::vector<std::string>{"--line"}, {"--line", "font.fnt"}, {}}) {
    SCOPED_TRACE(args.size());
    EXPECT_EQ(view(args),
              (kit::Outcome{.err = "Failed to read vfon.txt: Is a directory\n", .status = 1}));
  }
}

TEST_F(Glyphview, PutsEightGlyphsInARowAndBlankLinesBetweenRows) {
  std::string file;
  for (int n = 0; n < 9; ++n) file += diagonal;
  dir.write("other.fon", file);
  const kit::Outcome outcome = view({"other.fon"});
  const std::string first_row =
      "0         1         2         3         4         5         6         7\n"
      "#.......  #.......  #.......  #.......  #.......  #.......  #.......  #.......\n";
  EXPECT_TRUE(outcome.out.starts_with(first_row)) << outcome.out;
  EXPECT_TRUE(outcome.out.ends_with("........\n\n8\n" + diagonal_rows)) << outcome.out;
}

TEST_F(Glyphview, ShowsAPartialLastRecordAndSaysSo) {
  dir.write("vexol.fon", diagonal + diagonal.substr(0, 3));
  EXPECT_EQ(view(), (kit::Outcome{.out = "0         1\n" + diagonal_text(12, 3),
                                  .err = "vexol.fon: the last record has only 3 of its 12 bytes\n",
                                  .status = 0}));
}

TEST_F(Glyphview, PartialRecordsOfAnyLength) {
  std::string nine;
  for (int n = 0; n < 9; ++n) nine += diagonal;
  struct Case {
    std::size_t length;
    std::string out_end;  // how the drawing ends
  };
  const Case cases[] = {
      {1, "0\n" + diagonal_text(1)},
      {5, "0\n" + diagonal_text(5)},
      // Eight whole records in the first row of glyphs, one byte of a ninth.
      {97, "........\n\n8\n" + diagonal_text(1)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.length);
    dir.write("part.fon", nine.substr(0, test.length));
    const kit::Outcome outcome = view({"part.fon"});
    if (test.length < 12) {
      EXPECT_EQ(outcome.out, test.out_end);
    } else {
      EXPECT_TRUE(outcome.out.ends_with(test.out_end)) << outcome.out;
    }
    EXPECT_EQ(outcome.err, "part.fon: the last record has only " +
                               std::to_string(test.length % 12) + " of its 12 bytes\n");
    EXPECT_EQ(outcome.status, 0);
  }
}

TEST_F(Glyphview, FailuresAndTheEmptyFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    kit::Outcome outcome;
  };
  std::filesystem::create_directory(dir / "folder");
  dir.write("empty", "");
  const std::string usage =
      "Usage: glyphview [--png FILE] [--scale N] [--codepage NAME] [--line [--width N]] [file]\n";
  const Case cases[] = {
      {"missing",
       {},
       {.err =
            "Failed to open glyph file vexol.fon: glyphpick <font name> makes it; run it first\n",
        .status = 1}},
      {"missing named",
       {"nothing"},
       {.err = "Failed to open glyph file nothing: No such file or directory\n", .status = 1}},
      {"a folder",
       {"folder"},
       {.err = "Failed to read glyph file folder: Is a directory\n", .status = 1}},
      {"two files", {"a", "b"}, {.err = "glyphview takes one file at most\n" + usage, .status = 1}},
      {"unknown option", {"--bold"}, {.err = "Unknown option --bold\n" + usage, .status = 1}},
      // Named as typed, wherever it stands.
      {"an option of one dash",
       {"-png", "x.png", "font.fnt"},
       {.err = "Unknown option -png; did you mean --png?\n" + usage, .status = 1}},
      {"a value to an option without one",
       {"--help=yes"},
       {.err = "Option --help=yes takes no value\n" + usage, .status = 1}},
      {"after --, a file",
       {"--", "--help"},
       {.err = "Failed to open glyph file --help: No such file or directory\n", .status = 1}},
      {"version", {"--version"}, {.out = "glyphview " KIT_VERSION "\n", .status = 0}},
      {"--png without its file",
       {"--png"},
       {.err = "Option --png needs a value\n" + usage, .status = 1}},
      {"scale 0",
       {"--scale", "0"},
       {.err = "--scale takes a whole number from 1 to 64, not 0\n", .status = 1}},
      {"scale too large",
       {"--scale=1000000"},
       {.err = "--scale takes a whole number from 1 to 64, not 1000000\n", .status = 1}},
      {"scale not a number",
       {"--scale", "4x"},
       {.err = "--scale takes a whole number from 1 to 64, not 4x\n", .status = 1}},
      {"width 0",
       {"--line", "--width", "0"},
       {.err = "--width takes a whole number from 1 to 256, not 0\n", .status = 1}},
      {"width past a list's length",
       {"--width=257"},
       {.err = "--width takes a whole number from 1 to 256, not 257\n", .status = 1}},
      {"an unknown code page",
       {"--codepage", "NO-SUCH-PAGE"},
       {.err = "Unknown code page NO-SUCH-PAGE\n", .status = 1}},
      {"a code page of more than a byte",
       {"--codepage", "UTF-16"},
       {.err = "UTF-16 is not a one-byte code page (iconv -l lists the code pages)\n",
        .status = 1}},
      {"empty", {"empty"}, {.status = 0}},
      // Names and values are shown on one line, without what a terminal acts
      // on, and a value is quoted 60 bytes at most.
      {"a name with a line feed and ESC",
       {"a\nb\x1B[2J"},
       {.err = "Failed to open glyph file a\\x0Ab\\x1B[2J: No such file or directory\n",
        .status = 1}},
      {"a scale of 5000 bytes",
       {"--scale", std::string(5000, '9')},
       {.err = "--scale takes a whole number from 1 to 64, not " + std::string(60, '9') + "...\n",
        .status = 1}},
      {"an unknown option with a vertical tab",
       {"--bo\vld"},
       {.err = "Unknown option --bo\\x0Bld\n" + usage, .status = 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(view(test.args), test.outcome);
  }
}

TEST_F(Glyphview, HelpOnStandardOutput) {
  const kit::Outcome help = view({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: glyphview [OPTION]... [file]\n")) << help.out;
  for (const char* option :
       {"--png FILE", "--scale N", "--codepage NAME", "--line", "--width N", "--help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  EXPECT_NE(help.out.find("\nExample: "), std::string::npos) << help.out;
  EXPECT_EQ(view({"--he"}), help) << "an abbreviation";
}

TEST_F(Glyphview, NothingIsDrawnAfterAReadError) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  std::string file;
  for (int n = 0; n < 2000; ++n) file += diagonal;
  dir.write("vexol.fon", file);
  const std::string whole = view().out;
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    const kit::Outcome outcome = kit::run({.program = GLYPHVIEW,
                                           .failing_read_path = (dir / "vexol.fon").string(),
                                           .failing_read = failing},
                                          dir.path());
    EXPECT_EQ(outcome.err, "Failed to read glyph file vexol.fon: Input/output error\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_LT(outcome.out.size(), whole.size());
    EXPECT_TRUE(whole.starts_with(outcome.out)) << "what is drawn is drawn in its place";
  }
}

// A font is read at its start three times: for its format, its header and
// the bytes glyphpick reads. Each read that fails fails the run, before
// anything is drawn, and so does a font that ends before the size it had:
// it is drawn neither as a font nor as records.
TEST_F(Glyphview, AFontThatCannotBeReadIsNotDrawn) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  struct Case {
    int failing;            // the read that fails
    const char* with;       // and what it returns instead
    const char* complaint;  // what glyphview says of it
  };
  const Case cases[] = {
      {1, "error=EIO", "Input/output error"},
      {2, "error=EIO", "Input/output error"},
      {3, "error=EIO", "Input/output error"},
      {2, "retval=0", "it changed as it was read"},  // the end, at every read from then on
      {3, "retval=0", "it changed as it was read"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.failing) + " " + test.with);
    const kit::Outcome outcome = kit::run({.program = GLYPHVIEW,
                                           .args = {"font.fnt"},
                                           .failing_read_path = (dir / "font.fnt").string(),
                                           .failing_read = test.failing,
                                           .failing_calls = "pread64",
                                           .failing_with = test.with,
                                           .failing_onwards = true},
                                          dir.path());
    EXPECT_EQ(outcome, (kit::Outcome{.err = "Failed to read glyph file font.fnt: " +
                                            std::string(test.complaint) + "\n",
                                     .status = 1}));
  }
}

// A font is told from a glyph file by its header, and drawn as the records
// glyphpick would cut from it for codes 32 to 255, each under its code,
// without touching the glyph file.
TEST_F(Glyphview, DrawsAFontAsGlyphpickCutsIt) {
  std::string codes;
  for (int code = 32; code <= 255; ++code) codes += static_cast<char>(code);
  const kit::Fnt numbered = kit::Fnt::numbered(32, 255, 11);
  kit::Fnt short_rows = kit::Fnt::numbered(32, 255, 10);
  std::string cut = kit::build(numbered);
  cut.resize(2000);  // glyphs past the end read as zeros
  std::string last_below_first = kit::build(numbered);
  last_below_first[96] = 31;
  std::string vector = kit::build(numbered);
  vector[66] = 1;
  std::string past_the_end = kit::build(numbered);
  past_the_end[118 + 2] = past_the_end[118 + 3] = '\xFF';  // the space's glyph at 0xFFFF
  struct Case {
    const char* what;
    std::string font;
    std::string warning;
  };
  const Case cases[] = {
      {"a font glyphpick reads right", kit::build(numbered), ""},
      {"10 rows high", kit::build(short_rows),
       "font.fnt: glyphpick reads this font wrong: Glyphs 10 rows high, fewer than 11: glyphpick "
       "reads into the next glyph\n"},
      {"last code below the first", last_below_first,
       "font.fnt: glyphpick reads this font wrong: Last code 31 below the first: glyphpick's "
       "records would all be zero\n"},
      {"a glyph offset past the end", past_the_end,
       "font.fnt: glyphpick reads this font wrong: Glyph bytes past the end of the file, codes "
       "32\n"},
      {"a vector font", vector,
       "font.fnt: glyphpick reads this font wrong: A vector font, not a raster font\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(dir / "vexol.fon");
    std::filesystem::remove(dir / "vfon.txt");
    dir.write("font.fnt", test.font);
    const kit::Outcome drawn = view({"font.fnt"});
    EXPECT_EQ(drawn.err, test.warning);
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(dir.read("vexol.fon"), std::nullopt);
    // The records of every code, cut here from the layout's description,
    // are the ones glyphpick writes, and drawn as the font is, labelled by
    // the list.
    const std::string cut_here = kit::glyphpick_records(test.font);
    dir.write("vfon.txt", codes);
    ASSERT_EQ(kit::run({.program = GLYPHPICK, .args = {"font"}}, dir.path()).status, 0);
    EXPECT_EQ(dir.read("vexol.fon"), cut_here);
    dir.write("vexol.fon", cut_here);
    const kit::Outcome records = view();
    EXPECT_EQ(records.status, 0);
    EXPECT_EQ(drawn.out, records.out);
    EXPECT_EQ(view({"font.fnt"}).out, drawn.out) << "whatever vfon.txt holds";
  }
  // A font cut short is no font: its size is not the one its header says.
  dir.write("cut.fnt", cut);
  EXPECT_EQ(view({"cut.fnt"}).err,
            "cut.fnt: the last record has only 8 of its 12 bytes\n"
            "")
      << "drawn as a glyph file";
  // A font longer than glyphpick reads is told by its own size, as
  // fontprep --check tells it: here a sparse one of 20000000 bytes.
  std::string long_font = kit::build(numbered);
  const std::uint32_t long_size = 20000000;
  for (std::size_t n = 0; n < 4; ++n) long_font[2 + n] = static_cast<char>(long_size >> (8 * n));
  dir.write("long.fnt", long_font);
  std::filesystem::resize_file(dir / "long.fnt", long_size);
  const kit::Outcome long_drawn = view({"long.fnt"});
  EXPECT_EQ(
      long_drawn.err,
      "long.fnt: glyphpick reads this font wrong: Longer than 64 KiB (20000000 bytes): 16-bit "
      "glyph offsets cannot reach past that\n");
  dir.write("plain.fnt", kit::build(numbered));
  EXPECT_EQ(long_drawn.out, view({"plain.fnt"}).out);
}

// A font of a format fontprep reads, named, is said in one line with the
// commands that make it a font glyphview shows; glyphpick's own vexol.fon is
// records whatever its first bytes look like.
TEST_F(Glyphview, NamesFontsOfOtherFormatsAndHowToShowThem) {
  const std::string how = " NAME makes the FNT font glyphpick reads; glyphview NAME.fnt shows it\n";
  // A console font of two glyphs of 8 x 8, and a TrueType font of one table
  // of 4 bytes.
  const std::string psf2 = "\x72\xB5\x4A\x86\0\0\0\0\x20\0\0\0\0\0\0\0\x02\0\0\0"s +
                           "\x08\0\0\0\x08\0\0\0\x08\0\0\0"s + std::string(16, '\x18');
  const std::string truetype = "\x00\x01\x00\x00\x00\x01"s + std::string(6, '\0') + "cmap" +
                               std::string(7, '\0') + "\x1C" + std::string(3, '\0') + "\x04" +
                               std::string(4, '\0');
  const struct {
    const char* what;
    std::string file, bytes, is;
  } cases[] = {
      {"a console font", "vga8.psf", psf2, "a console font"},
      {"gzip data of a font", "vga8.psf.gz", kit::stored_gzip(psf2), "gzip-compressed data"},
      {"a TrueType font", "DejaVuSans.ttf", truetype, "a TrueType font"},
      {"a BDF font", "x.bdf", "STARTFONT 2.1\nFONT x\n", "an X11 BDF font"},
      {"a yaff font", "x.yaff", "family: x\n\n'A':\n    @@\n", "a yaff text font"},
      // Told as fontprep tells it, by a glyph within its first 64 KiB.
      {"a yaff font whose first glyph ends its first 64 KiB", "far.yaff",
       "family: x\n" + std::string((64 << 10) - 22, '\n') + "'A':\n    @@\n", "a yaff text font"},
      // And by its name, however far its first glyph is.
      {"a .yaff whose first glyph is past its first 64 KiB", "farther.yaff",
       "family: x\n" + std::string(64 << 10, '\n') + "'A':\n    @@\n", "a yaff text font"},
      {"a .hex font", "x.hex", "0041:" + std::string(32, '0') + "\n", "a Unifont .hex font"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write(test.file, test.bytes);
    EXPECT_EQ(view({test.file}),
              (kit::Outcome{.err = test.file + " is " + test.is + ": fontprep " + test.file + how,
                            .status = 1}));
    dir.write("vexol.fon", test.bytes);
    EXPECT_EQ(view().status, 0);
  }
#ifdef KIT_ZLIB
  // gzip data of no font, or of gzip data, or broken, is no font: drawn.
  for (const std::string& data :
       {kit::stored_gzip("milk\neggs\n"), kit::stored_gzip(kit::stored_gzip(psf2)),
        kit::stored_gzip(psf2).substr(0, 40)}) {
    dir.write("data.gz", data);
    const kit::Outcome drawn = view({"data.gz"});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
  }
#endif
  // Records that start as a font's signature does, but whose header does
  // not hold together, are drawn, named or not.
  for (const std::string& records :
       {"\x00\x01\x00\x00\x00\x01\x18\x3C\x66\x7E\x66\x00"s + std::string(12, '\x18'),
        "\x36\x04\x00\x08"s + std::string(20, '\x18'), "MZ"s + std::string(22, '\x18'),
        "wOFFOTTO"s + std::string(16, '\x18'), "\x72\xB5\x4A\x86"s + std::string(20, '\0')}) {
    SCOPED_TRACE(records.substr(0, 4));
    dir.write("vexol.fon", records);
    const kit::Outcome drawn = view();
    EXPECT_EQ(drawn.status, 0);
    EXPECT_EQ(view({"vexol.fon"}), drawn);
  }
  // Text of keys and values alone is no yaff font: it is drawn as records.
  for (const std::string text : {"Copyright: 2001 A. Person\nLicense: ISC\n Words.\n .\n",
                                 "services:\n  web:\n    image: nginx\n"}) {
    SCOPED_TRACE(text);
    dir.write("notes", text);
    const kit::Outcome shown = view({"notes"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err.find("yaff"), std::string::npos) << shown.err;
  }
  // A name is quoted as the shell needs it, and a source that may hold
  // several fonts is given --strike.
  const std::string bdf = "STARTFONT 2.1\nFONT x\n";
  const struct {
    const char* what;
    std::string file, bytes, line;
  } commands[] = {
      {"a name that starts with a dash", "-c.bdf", bdf,
       "-c.bdf is an X11 BDF font: fontprep ./-c.bdf" + how},
      {"a name with a blank", "my font.bdf", bdf,
       "my font.bdf is an X11 BDF font: fontprep 'my font.bdf'" + how},
      {"a .fon file", "coure.fon",
       "MZ"s + std::string(58, '\0') + "\x40\0\0\0NE"s + std::string(20, '\0'),
       "coure.fon is a .fon file: fontprep --strike N coure.fon NAME makes the FNT font "
       "glyphpick "
       "reads of its font N (fontprep --check counts them); glyphview NAME.fnt shows it\n"},
      {"a TrueType font of bitmaps alone", "terminus.otb",
       "\x00\x01\x00\x00\x00\x02"s + std::string(6, '\0') + "EBDT" + std::string(12, '\0') +
           "EBLC" + std::string(12, '\0'),
       "terminus.otb is a TrueType font: fontprep --strike N terminus.otb NAME makes the FNT "
       "font glyphpick reads of its size N (fontprep --check counts them); glyphview NAME.fnt "
       "shows it\n"},
      {"a collection", "fonts.ttc", "ttcf\x00\x01\x00\x00\0\0\0\x01\0\0\0\x10"s + truetype,
       "fonts.ttc is a font collection: fontprep --strike N fonts.ttc NAME makes the FNT "
       "font "
       "glyphpick reads of its font N (fontprep --check counts them); glyphview NAME.fnt shows "
       "it\n"},
  };
  for (const auto& test : commands) {
    SCOPED_TRACE(test.what);
    dir.write(test.file, test.bytes);
    EXPECT_EQ(view({"--", test.file}), (kit::Outcome{.err = test.line, .status = 1}));
  }
  // From standard input alike.
  EXPECT_EQ(
      kit::run({.program = GLYPHVIEW, .args = {"-"}, .input = "STARTFONT 2.1\n"}, dir.path()),
      (kit::Outcome{.err = "standard input is an X11 BDF font: fontprep -" + how, .status = 1}));
}

// A name of 400 bytes is cut in a message as far as keeps each line within
// 200 bytes, to "..." and its end; the words around it stay whole.
TEST_F(Glyphview, LongNamesAreCutToFitALine) {
  const std::string folder = std::string(200, 'd') + "/" + std::string(200, 'e');
  std::filesystem::create_directories(dir / folder);
  dir.write(folder + "/x.yaff", "'A':\n    @@\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string line_end;
  } cases[] = {
      {"a missing file", {folder + "/none"}, "e/none: No such file or directory"},
      {"a font of another format, named twice",
       {folder + "/x.yaff"},
       "e/x.yaff NAME makes the FNT font glyphpick reads; glyphview NAME.fnt shows it"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const kit::Outcome outcome = view(test.args);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
    EXPECT_LE(outcome.err.size(), 201u) << outcome.err;
    EXPECT_TRUE(outcome.err.ends_with(test.line_end + "\n")) << outcome.err;
    EXPECT_NE(outcome.err.find("...eeee"), std::string::npos) << outcome.err;
  }
}

// "-" is standard input, read whole and shown as a file is: a glyph file or
// an FNT font.
TEST_F(Glyphview, ReadsStandardInputAsAFile) {
  dir.write("vexol.fon", diagonal);
  const std::string font = kit::build(kit::Fnt::numbered(32, 255, 11));
  dir.write("font.fnt", font);
  const struct {
    const char* what;
    std::string input;
    std::vector<std::string> file;
  } cases[] = {
      {"records", diagonal + diagonal.substr(0, 5), {"vexol.fon"}},
      {"a font", font, {"font.fnt"}},
      {"nothing", "", {"empty"}},
  };
  dir.write("empty", "");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("file", test.input);
    kit::Outcome from_file = view({"file"});
    const std::size_t name = from_file.err.find("file");
    if (name != std::string::npos) from_file.err.replace(name, 4, "standard input");
    EXPECT_EQ(kit::run({.program = GLYPHVIEW, .args = {"-"}, .input = test.input}, dir.path()),
              from_file);
  }
  // A FIFO, as a shell's <(...) gives, is read whole as standard input is.
  const std::string fifo = (dir / "fifo").string();
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string("a FIFO of ") + test.what);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd >= 0) {
        EXPECT_EQ(write(fd, test.input.data(), test.input.size()),
                  static_cast<ssize_t>(test.input.size()));
        close(fd);
      }
    });
    kit::Outcome from_fifo = view({"fifo"});
    writer.join();
    std::filesystem::remove(fifo);
    dir.write("file", test.input);
    kit::Outcome from_file = view({"file"});
    const std::size_t name = from_file.err.find("file");
    if (name != std::string::npos) from_file.err.replace(name, 4, "fifo");
    EXPECT_EQ(from_fifo, from_file);
  }
  // As fontprep reads a source, 64 MiB at most.
  EXPECT_EQ(
      kit::run({.program = GLYPHVIEW, .args = {"-"}, .input = std::string((64 << 20) + 1, 'x')},
               dir.path()),
      (kit::Outcome{.err = "standard input holds more than 64 MiB\n", .status = 1}));
}

// A name of no file is the name of a font, as glyphpick takes it; with no
// glyph file, glyphview says what makes one.
TEST_F(Glyphview, FindsAFontByItsNameAndSaysWhatMakesAGlyphFile) {
  const std::string font = kit::build(kit::Fnt::numbered(32, 255, 11));
  dir.write("vga8.fnt", font);
  const kit::Outcome by_file = view({"vga8.fnt"});
  ASSERT_EQ(by_file.status, 0);
  EXPECT_EQ(view({"vga8"}), by_file);
  // A folder of that name is no file to show, as glyphpick and fontprep
  // take it.
  std::filesystem::create_directory(dir / "vga8");
  EXPECT_EQ(view({"vga8"}), by_file);
  std::filesystem::remove(dir / "vga8");
  // A file of the very name comes first.
  dir.write("vga8", diagonal);
  EXPECT_EQ(view({"vga8"}), (kit::Outcome{.out = "0\n" + diagonal_rows, .status = 0}));
  EXPECT_EQ(view(), (kit::Outcome{.err = "Failed to open glyph file vexol.fon: glyphpick <font "
                                         "name> makes it; run it first\n",
                                  .status = 1}));
}

#ifdef KIT_PNG
// A picture is not written to a terminal: here a terminal of the test's own.
TEST_F(Glyphview, WritesNoPictureToATerminal) {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  dir.write("vexol.fon", diagonal);
  EXPECT_EQ(
      kit::run({.program = GLYPHVIEW, .args = {"--png", "-"}, .stdout_path = ptsname(terminal)},
               dir.path()),
      (kit::Outcome{.err = "glyphview writes no picture to a terminal: give --png a file, or "
                           "redirect its output\n",
                    .status = 1}));
  close(terminal);
}
#endif

// The help goes to a terminal a line at a time: a line that does not reach
// it fails the run, though the lines after it and the last flush go through.
TEST_F(Glyphview, AHelpLineLostOnATerminalFailsTheRun) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string name = ptsname(terminal);
  EXPECT_EQ(kit::run({.program = GLYPHVIEW,
                      .args = {"--help"},
                      .stdout_path = name,
                      .failing_read_path = name,
                      .failing_calls = "write"},
                     dir.path()),
            (kit::Outcome{.err = "Failed to write standard output\n", .status = 1}));
  close(terminal);
}

// Records past the character list are drawn, and a note says which are left
// from an earlier, longer run.
TEST_F(Glyphview, SaysWhichRecordsAreLeftFromALongerList) {
  struct Case {
    const char* what;
    std::optional<std::string> list;
    std::size_t records;
    std::string err;
  };
  const Case cases[] = {
      {"as many records as listed bytes", "AB", 2, ""},
      {"one more", "AB", 3,
       "vexol.fon: record 2 is left from an earlier, longer run (vfon.txt lists 2 bytes)\n"},
      {"three more", "AB", 5,
       "vexol.fon: records 2 to 4 are left from an earlier, longer run (vfon.txt lists 2 "
       "bytes)\n"},
      {"an empty list", "", 1,
       "vexol.fon: record 0 is left from an earlier, longer run (vfon.txt lists 0 bytes)\n"},
      {"no list", std::nullopt, 5, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(dir / "vfon.txt");
    if (test.list) dir.write("vfon.txt", *test.list);
    std::string file;
    for (std::size_t n = 0; n < test.records; ++n) file += diagonal;
    dir.write("vexol.fon", file);
    const kit::Outcome outcome = view();
    EXPECT_EQ(outcome.err, test.err);
    EXPECT_EQ(outcome.status, 0);
  }
}

#ifdef KIT_PNG
// A picture read back: its grey levels, row by row.
struct Picture {
  std::size_t width = 0, height = 0;
  std::vector<std::uint8_t> grey;
  std::uint8_t at(std::size_t x, std::size_t y) const { return grey[y * width + x]; }
};

std::optional<Picture> read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_GRAY;
  Picture picture{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.grey.data(), 0, nullptr)) return std::nullopt;
  return picture;
}

// --line draws the same lines as a picture: each pixel of the text a
// square of --scale pixels, the blank row between lines of glyphs paper.
TEST_F(Glyphview, DrawsTheListedTextAsAPicture) {
  dir.write("vfon.txt", "AB\nCA");
  std::string records;
  for (const char pattern : {'\xF0', '\x0F', '\xFF', '\x81', '\x3C'})
    records += std::string(12, pattern);
  dir.write("vexol.fon", records);
  const kit::Outcome text = view({"--line"});
  ASSERT_EQ(text.status, 0);
  std::vector<std::string> grid;
  for (std::size_t at = 0; at < text.out.size(); at = text.out.find('\n', at) + 1)
    grid.push_back(text.out.substr(at, text.out.find('\n', at) - at));
  ASSERT_EQ(grid.size(), 25u);
  for (const int scale : {1, 3}) {
    SCOPED_TRACE(scale);
    ASSERT_EQ(view({"--line", "--png", "line.png", "--scale", std::to_string(scale)}).status, 0);
    const std::optional<Picture> picture = read_png(dir / "line.png");
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 16u * scale);
    ASSERT_EQ(picture->height, 25u * scale);
    for (std::size_t y = 0; y < picture->height; ++y)
      for (std::size_t x = 0; x < picture->width; ++x) {
        const std::string& row = grid[y / scale];
        const bool ink = x / scale < row.size() && row[x / scale] == '#';
        ASSERT_EQ(picture->at(x, y), ink ? 0 : 255) << x << ", " << y;
      }
  }
}

// The glyphs of a text sheet, each twelve rows of "#" and ".".
std::vector<std::vector<std::string>> glyphs_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<std::vector<std::string>> glyphs;
  for (std::size_t block = 0; block * 14 < lines.size(); ++block)
    for (std::size_t n = 0; n < 8; ++n) {
      std::vector<std::string> glyph;
      for (std::size_t row = 0; row < 12; ++row) {
        const std::string& line = lines.at(block * 14 + 1 + row);
        glyph.push_back(line.size() > n * 10 ? line.substr(n * 10, 8) : "");
      }
      if (std::ranges::any_of(glyph, [](const std::string& row) { return !row.empty(); }))
        glyphs.push_back(glyph);
    }
  return glyphs;
}

constexpr std::uint8_t paper = 255, ink = 0, grid = 176;

struct Corner {
  std::size_t left, top;
};
// The grid's top left corner: its first line, then the first grid pixel in it.
Corner grid_corner(const Picture& picture) {
  std::size_t top = 0;
  while (top < picture.height && picture.at(picture.width - 1, top) != grid) ++top;
  std::size_t left = 0;
  while (left < picture.width && picture.at(left, top + 1) != grid) ++left;
  return {left, top};
}

// The picture shows the text sheet's glyphs pixel for pixel, each pixel a
// square of `scale`, 16 cells to a row inside a grid one pixel wide.
void expect_picture_of(const Picture& picture, const std::string& text, int scale) {
  const auto glyphs = glyphs_of(text);
  const auto [left, top] = grid_corner(picture);
  const std::size_t cell_width = 8 * scale + 1, cell_height = 12 * scale + 1;
  ASSERT_EQ(picture.width, left + 16 * cell_width + 1);
  ASSERT_EQ(picture.height, top + (glyphs.size() + 15) / 16 * cell_height + 1);
  for (std::size_t n = 0; n < glyphs.size(); ++n)
    for (std::size_t row = 0; row < 12; ++row)
      for (std::size_t x = 0; x < 8; ++x) {
        const std::string& line = glyphs[n][row];
        const std::uint8_t wanted = x < line.size() && line[x] == '#' ? ink : paper;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) {
            const std::size_t px = left + n % 16 * cell_width + 1 + x * scale + dx;
            const std::size_t py = top + n / 16 * cell_height + 1 + row * scale + dy;
            if (picture.at(px, py) != wanted)
              FAIL() << "glyph " << n << " row " << row << " pixel " << x << " at " << px << ","
                     << py;
          }
      }
  // Grid lines between the cells.
  for (std::size_t y = top; y < picture.height; y += cell_height)
    EXPECT_EQ(picture.at(left + 1, y), grid) << y;
}

// The headers' digits, 3 pixels wide and 5 high, top row first.
const std::map<char, std::array<std::string, 5>> digit_shapes = {
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", "..#", "..#", "..#"}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "###", "#..", "###"}}, {'F', {"###", "#..", "###", "#..", "#.."}},
};

// `number` as a header draws it: its digits a column apart, each pixel a
// square of `size`, a line a row.
std::string drawn_number(const std::string& number, std::size_t size) {
  std::string drawing;
  for (std::size_t row = 0; row < 5; ++row) {
    std::string line;
    for (std::size_t n = 0; n < number.size(); ++n) {
      if (n > 0) line += std::string(size, '.');
      for (const char pixel : digit_shapes.at(number[n])[row]) line += std::string(size, pixel);
    }
    for (std::size_t copy = 0; copy < size; ++copy) drawing += line + "\n";
  }
  return drawing;
}

// The ink in the box from (left, top) up to (right, bottom) of the picture,
// cut to the least box that holds it, drawn as drawn_number() draws.
std::string ink_in(const Picture& picture, std::size_t left, std::size_t top, std::size_t right,
                   std::size_t bottom) {
  std::size_t x0 = right, y0 = bottom, x1 = left, y1 = top;
  for (std::size_t y = top; y < bottom; ++y)
    for (std::size_t x = left; x < right; ++x)
      if (picture.at(x, y) == ink)
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
        y1 = std::max(y1, y + 1);
  std::string drawing;
  for (std::size_t y = y0; y < y1; ++y) {
    for (std::size_t x = x0; x < x1; ++x) drawing += picture.at(x, y) == ink ? '#' : '.';
    drawing += '\n';
  }
  return drawing;
}

// A font's picture has the low hexadecimal digit of the codes above each
// column and the high one beside each row; a glyph file's, the number of
// each row's first record beside it. A digit's pixel is half a glyph pixel,
// one at least.
TEST_F(Glyphview, PictureHeadersNameTheCodesAndTheRecords) {
  std::string records;
  for (int n = 0; n < 37; ++n) records += diagonal;
  dir.write("glyphs.fon", records);
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  constexpr char hex[] = "0123456789ABCDEF";
  for (const int scale : {1, 4}) {
    SCOPED_TRACE(scale);
    const std::size_t size = scale == 1 ? 1 : 2;
    const std::size_t cell_width = 8 * scale + 1, cell_height = 12 * scale + 1;
    ASSERT_EQ(view({"--png", "font.png", "--scale", std::to_string(scale), "font.fnt"}).status, 0);
    const std::optional<Picture> font = read_png(dir / "font.png");
    ASSERT_TRUE(font);
    const Corner font_grid = grid_corner(*font);
    for (std::size_t column = 0; column < 16; ++column)
      EXPECT_EQ(ink_in(*font, font_grid.left + column * cell_width, 0,
                       font_grid.left + (column + 1) * cell_width, font_grid.top),
                drawn_number(std::string(1, hex[column]), size))
          << "column " << column;
    for (std::size_t row = 0; row < 14; ++row)
      EXPECT_EQ(ink_in(*font, 0, font_grid.top + row * cell_height, font_grid.left,
                       font_grid.top + (row + 1) * cell_height),
                drawn_number(std::string(1, hex[2 + row]), size))
          << "row " << row;

    ASSERT_EQ(view({"--png", "glyphs.png", "--scale", std::to_string(scale), "glyphs.fon"}).status,
              0);
    const std::optional<Picture> glyphs = read_png(dir / "glyphs.png");
    ASSERT_TRUE(glyphs);
    const Corner glyphs_grid = grid_corner(*glyphs);
    EXPECT_EQ(glyphs_grid.top, 0u) << "no header above the columns";
    for (std::size_t row = 0; row < 3; ++row)
      EXPECT_EQ(ink_in(*glyphs, 0, row * cell_height, glyphs_grid.left, (row + 1) * cell_height),
                drawn_number(std::to_string(16 * row), size))
          << "row " << row;
  }
}

TEST_F(Glyphview, PicturesShowWhatTheTextShows) {
  std::string file;
  for (int n = 0; n < 37; ++n) file += diagonal.substr(n % 12) + diagonal.substr(0, n % 12);
  dir.write("glyphs.fon", file + "\xFF\x81");  // and a partial last record
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  for (const char* name : {"glyphs.fon", "font.fnt"})
    for (const int scale : {1, 4}) {
      SCOPED_TRACE(std::string(name) + " at scale " + std::to_string(scale));
      const kit::Outcome made =
          view({"--png", "sheet.png", "--scale", std::to_string(scale), name});
      EXPECT_EQ(made.status, 0) << made.err;
      EXPECT_EQ(made.out, "");
      const std::optional<Picture> picture = read_png(dir / "sheet.png");
      ASSERT_TRUE(picture);
      expect_picture_of(*picture, view({name}).out, scale);
    }
  // Standard output takes the same picture.
  const kit::Outcome piped = view({"--png=-", "font.fnt"});
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out, dir.read("sheet.png"));
  // Two bits a pixel, of a palette (colour type 3) of paper white, ink black
  // and the grid's grey, and no more colours: the palette chunk follows the
  // header chunk.
  ASSERT_GT(piped.out.size(), 51u);
  EXPECT_EQ(piped.out.substr(24, 2), "\x02\x03"s);
  EXPECT_EQ(piped.out.substr(33, 17), "\0\0\0\x09PLTE\xFF\xFF\xFF\0\0\0\xB0\xB0\xB0"s);
}

// A glyph file's row headers are as wide as the number beside its last
// row needs, the widest: that number starts two digit pixels (half a glyph
// pixel, one at least) from the picture's left edge, whatever its digits.
TEST_F(Glyphview, RowHeadersAreAsWideAsTheLastNumber) {
  const struct {
    std::size_t records;
    const char* last_number;  // beside the last row
  } cases[] = {
      {16, "0"}, {17, "16"}, {112, "96"}, {161, "160"}, {1024, "1008"},
  };
  for (const auto& test : cases)
    for (const int scale : {1, 4}) {
      SCOPED_TRACE(test.last_number + " at scale "s + std::to_string(scale));
      dir.write("glyphs.fon", std::string(test.records * 12, '\0'));
      ASSERT_EQ(view({"--png", "glyphs.png", "--scale", std::to_string(scale), "glyphs.fon"}),
                (kit::Outcome{.status = 0}));
      const std::optional<Picture> picture = read_png(dir / "glyphs.png");
      ASSERT_TRUE(picture);
      constexpr std::uint8_t ink = 0, grid = 176;
      std::size_t grid_left = 0;  // the grid's top line starts where the headers end
      while (grid_left < picture->width && picture->at(grid_left, 0) != grid) ++grid_left;
      std::size_t first_ink = grid_left;
      for (std::size_t y = 0; y < picture->height; ++y)
        for (std::size_t x = 0; x < grid_left; ++x)
          if (picture->at(x, y) == ink) first_ink = std::min(first_ink, x);
      EXPECT_EQ(first_ink, scale == 1 ? 2u : 4u);
    }
}

// A picture is written whole or not at all.
TEST_F(Glyphview, PictureFailuresLeaveNoPicture) {
  std::string file;
  for (int n = 0; n < 300; ++n) file += diagonal;
  dir.write("vexol.fon", file);
  dir.write("old.png", older_picture);
  std::filesystem::create_directory(dir / "folder");
  // A sparse glyph file of a mebibyte would be a picture millions of pixels
  // high at scale 64.
  {
    std::FILE* huge = std::fopen((dir / "huge.fon").c_str(), "wb");
    ASSERT_NE(huge, nullptr);
    std::fseek(huge, 1 << 20, SEEK_SET);
    std::fputc(0, huge);
    std::fclose(huge);
  }
  // Refused before memory is taken for it: under a limit of 256 MiB.
  // AddressSanitizer reserves terabytes of address space, so no such limit
  // can be set under it.
  std::vector<std::pair<int, rlim_t>> memory_limit;
#ifndef __SANITIZE_ADDRESS__
  memory_limit = {{RLIMIT_AS, 1 << 28}};
#endif
  // A full disk is a device node of the test's own, where one can be made.
  const std::string no_devices = kit::make_device_nodes(dir / "null", dir / "full");
  struct Case {
    const char* what;
    kit::Command command;
    kit::Outcome outcome;
  };
  const Case cases[] = {
      {"into a missing folder",
       {.args = {"--png", "none/x.png"}},
       {.err = "Failed to write none/x.png: No such file or directory\n", .status = 1}},
      // Named on one line, without what a terminal would act on.
      {"into a missing folder named with a paragraph separator",
       {.args = {"--png", "none/\xE2\x80\xA9.png"}},
       {.err = "Failed to write none/\\u2029.png: No such file or directory\n", .status = 1}},
      {"over a folder",
       {.args = {"--png", "folder"}},
       {.err = "Failed to write folder: Is a directory\n", .status = 1}},
      {"a full disk, on standard output",
       {.args = {"--png", "-"}, .stdout_path = (dir / "full").string()},
       {.err = "Failed to write standard output\n", .status = 1}},
      {"past a file size limit",
       {.args = {"--png", "old.png", "--scale", "8"}, .limits = {{RLIMIT_FSIZE, 4096}}},
       {.err = "Failed to write old.png: File too large\n", .status = 1}},
      {"too large a picture",
       {.args = {"--png", "old.png", "--scale", "64", "huge.fon"}, .limits = memory_limit},
       // 2^20 + 1 bytes: 87382 records, 5462 rows of 12 x 64 + 1 pixels, and a line.
       {.err = "huge.fon: the picture would be 4200279 pixels high, more than 1000000 (a "
               "smaller --scale helps)\n",
        .status = 1}},
  };
  for (const Case& test : cases) {
    if (test.command.stdout_path && !no_devices.empty()) continue;
    SCOPED_TRACE(test.what);
    kit::Command command = test.command;
    command.program = GLYPHVIEW;
    EXPECT_EQ(kit::run(command, dir.path()), test.outcome);
    EXPECT_EQ(dir.read("old.png"), older_picture);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_FALSE(entry.path().filename().string().find(".png.") != std::string::npos)
          << entry.path();
  }
  if (!no_devices.empty()) GTEST_SKIP() << "the full disk: " << no_devices;
}
// A picture goes into a FIFO or a device as it stands, which stays what it
// is; a link is followed and the file it names replaced; any name a file
// may have will do.
TEST_F(Glyphview, PicturesIntoWhatIsNotAFile) {
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  ASSERT_EQ(view({"--png", "file.png", "font.fnt"}).status, 0);
  const std::string picture = *dir.read("file.png");
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = kit::slurp(dir / "fifo.png"); });
  const kit::Outcome into_fifo = view({"--png", "fifo.png", "font.fnt"});
  reader.join();
  EXPECT_EQ(into_fifo, (kit::Outcome{.status = 0}));
  EXPECT_EQ(received, picture);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));

  // A Unix socket is connected to, and the picture written into it.
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  const std::string socket_path = (dir / "socket.png").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  std::string through_socket;
  std::thread server([&] {
    const int peer = accept(listening, nullptr, nullptr);
    char buffer[4096];
    for (ssize_t got; peer >= 0 && (got = read(peer, buffer, sizeof buffer)) > 0;)
      through_socket.append(buffer, static_cast<std::size_t>(got));
    close(peer);
  });
  const kit::Outcome into_socket = view({"--png", "socket.png", "font.fnt"});
  server.join();
  close(listening);
  EXPECT_EQ(into_socket, (kit::Outcome{.status = 0}));
  EXPECT_EQ(through_socket, picture);
  EXPECT_TRUE(std::filesystem::is_socket(dir / "socket.png"));
  // With nobody listening, the system's reason.
  EXPECT_EQ(view({"--png", "socket.png", "font.fnt"}),
            (kit::Outcome{.err = "Failed to write socket.png: Connection refused\n", .status = 1}));
  std::filesystem::remove(dir / "socket.png");

  std::filesystem::create_symlink("file.png", dir / "link.png");
  dir.write("file.png", older_picture);
  EXPECT_EQ(view({"--png", "link.png", "font.fnt"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
  EXPECT_EQ(dir.read("file.png"), picture);

  const std::string longest = std::string(251, 'n') + ".png";
  EXPECT_EQ(view({"--png", longest, "font.fnt"}), (kit::Outcome{.status = 0}));
  EXPECT_EQ(dir.read(longest), picture);
  EXPECT_EQ(
      view({"--png", "", "font.fnt"}),
      (kit::Outcome{.err = "Failed to write \"\": No such file or directory\n", .status = 1}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5);

  // Nodes made here of the kinds of /dev/null and /dev/full.
  if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full"); !why.empty())
    GTEST_SKIP() << why;
  EXPECT_EQ(view({"--png", "null", "font.fnt"}), (kit::Outcome{.status = 0}));
  EXPECT_EQ(view({"--png", "full", "font.fnt"}),
            (kit::Outcome{.err = "Failed to write full: No space left on device\n", .status = 1}));
  for (const char* device : {"null", "full"})
    EXPECT_TRUE(std::filesystem::is_character_file(dir / device)) << device;
}

// A picture that would be the file shown, by its name, a link or standard
// output, is refused in one line, and the file stays as it was.
TEST_F(Glyphview, APictureIsNeverTheFileShown) {
  const std::string font = kit::build(kit::Fnt::numbered(32, 255, 11));
  dir.write("keep.fnt", font);
  std::filesystem::create_symlink("keep.fnt", dir / "link.png");
  std::filesystem::create_hard_link(dir / "keep.fnt", dir / "hard.png");
  const struct {
    const char* what;
    kit::Command command;
    std::string err;
  } cases[] = {
      {"the font by its name",
       {.args = {"--png", "keep.fnt", "keep"}},
       "Failed to write keep.fnt: it is keep.fnt, the file shown\n"},
      {"a link to it",
       {.args = {"--png", "link.png", "keep.fnt"}},
       "Failed to write link.png: it is keep.fnt, the file shown\n"},
      {"a hard link to it",
       {.args = {"--png", "./hard.png", "keep.fnt"}},
       "Failed to write ./hard.png: it is keep.fnt, the file shown\n"},
      {"standard output appending to it",
       {.args = {"--png", "-", "keep.fnt"},
        .stdout_path = (dir / "keep.fnt").string(),
        .stdout_append = true},
       "Failed to write standard output: it is keep.fnt, the file shown\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    kit::Command command = test.command;
    command.program = GLYPHVIEW;
    EXPECT_EQ(kit::run(command, dir.path()), (kit::Outcome{.err = test.err, .status = 1}));
    EXPECT_EQ(dir.read("keep.fnt"), font);
  }
  // A file of its own beside it is written.
  EXPECT_EQ(view({"--png", "keep.png", "keep"}), (kit::Outcome{.status = 0}));
}

// A picture replaces an earlier picture, or an empty file, and nothing
// else: a font named where the picture's name was forgotten is kept.
TEST_F(Glyphview, APictureReplacesNoFileOfAnotherKind) {
  const std::string font = kit::build(kit::Fnt::numbered(32, 255, 11));
  dir.write("vexol.fon", diagonal);
  dir.write("term.fnt", font);
  dir.write("notes.txt", "a shopping list\n");
  dir.write("empty.png", "");
  dir.write("old.png", older_picture);
  dir.write("vfon.txt", "A");
  dir.write("locked.png", "no picture");
  std::filesystem::create_symlink("term.fnt", dir / "link.png");
  // Another process's descriptor of the text, this test's.
  const int text = open((dir / "notes.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(text, 0);
  const std::string descriptor =
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(text);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir / "locked.png", std::filesystem::perms::owner_write |
                                                       std::filesystem::perms::others_write);
  const struct {
    const char* what;
    kit::Command command;
    std::string err;  // "" where the picture is written
  } cases[] = {
      {"a font",
       {.args = {"--png", "term.fnt"}},
       "Failed to write term.fnt: it is an FNT 2.0 font, not a PNG picture; remove it or name "
       "another\n"},
      {"a link to a font",
       {.args = {"--png", "link.png"}},
       "Failed to write link.png: it is an FNT 2.0 font, not a PNG picture; remove it or name "
       "another\n"},
      {"a text",
       {.args = {"--png", "notes.txt", "term.fnt"}},
       "Failed to write notes.txt: it is not a PNG picture; remove it or name another\n"},
      {"a glyph file",
       {.args = {"--png", "vexol.fon", "term.fnt"}},
       "Failed to write vexol.fon: it is not a PNG picture; remove it or name another\n"},
      {"a text, for a line of the list",
       {.args = {"--line", "--png", "notes.txt", "term.fnt"}},
       "Failed to write notes.txt: it is not a PNG picture; remove it or name another\n"},
      {"the font shown, for a line of the list",
       {.args = {"--line", "--png", "term.fnt", "term.fnt"}},
       "Failed to write term.fnt: it is term.fnt, the file shown\n"},
      {"the file on standard input",
       {.args = {"--png", "old.png", "-"}, .stdin_path = (dir / "old.png").string()},
       "Failed to write old.png: it is standard input, the file shown\n"},
      {"a text, by another process's descriptor",
       {.args = {"--png", descriptor, "term.fnt"}},
       "Failed to write " + descriptor + ": it is not a PNG picture; remove it or name another\n"},
      {"a file that cannot be read",
       {.args = {"--png", "locked.png", "term.fnt"}, .unprivileged = true},
       "Failed to write locked.png: it cannot be read, to see that it is a picture; remove it "
       "or name another\n"},
      {"an empty file", {.args = {"--png", "empty.png"}}, ""},
      {"an earlier picture", {.args = {"--png", "old.png"}}, ""},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    kit::Command command = test.command;
    command.program = GLYPHVIEW;
    command.argv0 = "glyphview";
    const kit::Outcome outcome = kit::run(command, dir.path());
    EXPECT_EQ(outcome, (kit::Outcome{.err = test.err, .status = test.err.empty() ? 0 : 1}));
    EXPECT_EQ(dir.read("term.fnt"), font);
    EXPECT_EQ(dir.read("notes.txt"), "a shopping list\n");
    EXPECT_EQ(dir.read("vfon.txt"), "A");
    EXPECT_EQ(dir.read("vexol.fon"), diagonal);
  }
  close(text);
  EXPECT_TRUE(dir.read("empty.png")->starts_with("\x89PNG"));
  EXPECT_NE(dir.read("old.png"), older_picture);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.png"));
  std::filesystem::permissions(dir / "locked.png", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(dir.read("locked.png"), "no picture");
}

// A name of one of the run's open descriptors is written into, as standard
// output is for "-": never replaced, and a file opened to append is
// appended to.
// The machine's own names are given to glyphview run as nobody, or in a
// mount namespace of its own, so that a glyphview that wrongly replaced what
// they name could harm nothing of the machine's.
TEST_F(Glyphview, PicturesIntoNamesOfOpenDescriptors) {
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
      std::filesystem::perm_options::add);
  const auto view_as_nobody = [&](std::vector<std::string> args) {
    return kit::run({.program = GLYPHVIEW, .args = std::move(args), .unprivileged = true},
                    dir.path());
  };
  const std::string picture = view({"--png", "-", "font.fnt"}).out;
  ASSERT_FALSE(picture.empty());
  std::filesystem::create_symlink("/dev/stdout", dir / "out.png");
  // As nobody: a fault that took these names for files to replace would
  // otherwise replace the machine's own /dev/stdout.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
      std::filesystem::perm_options::add);
  for (const char* name : {
           "/dev/stdout",                // a link to /proc/self/fd/1
           "/dev/fd/1",                  // in a folder that is a link
           "/proc/self/fd/1",            // the magic link itself
           "/proc/self/../self/fd/./1",  // the same, spelt longer
           "out.png",                    // a chain of links that reaches one
       }) {
    SCOPED_TRACE(name);
    EXPECT_EQ(view_as_nobody({"--png", name, "font.fnt"}),
              (kit::Outcome{.out = picture, .status = 0}));
    dir.write("appended.png", "older bytes");
    EXPECT_EQ(kit::run({.program = GLYPHVIEW,
                        .args = {"--png", name, "font.fnt"},
                        .stdout_path = (dir / "appended.png").string(),
                        .stdout_append = true,
                        .unprivileged = true},
                       dir.path()),
              (kit::Outcome{.status = 0}));
    EXPECT_EQ(dir.read("appended.png"), "older bytes" + picture);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "out.png"));
  EXPECT_EQ(
      view_as_nobody({"--png", "/dev/fd/99", "font.fnt"}),
      (kit::Outcome{.err = "Failed to write /dev/fd/99: Bad file descriptor\n", .status = 1}));

  // Another process's descriptor, one glyphview does not have, names the
  // file it is open on, which is written as it stands.
  const int held = open((dir / "held.png").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(held, 0);
  const std::string other = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(held);
  EXPECT_EQ(view({"--png", other, "font.fnt"}), (kit::Outcome{.status = 0}));
  close(held);
  EXPECT_EQ(dir.read("held.png"), picture);

  // Run as process 1, as the first program of a container is, glyphview
  // still knows its own descriptors by their names: here by a link of the
  // test's own to /dev/stdout, which a fault could replace unharmed.
  if (std::system("unshare --pid --fork --mount-proc true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no PID namespace can be made here: unshare of util-linux, run as root, makes "
                    "one";
  // Its /dev is a folder of the namespace's own, holding only the link.
  const std::string own_dev =
      "mount -t tmpfs none /dev && ln -s /proc/self/fd/1 /dev/stdout && "
      "exec \"$0\" --png /dev/stdout font.fnt";
  EXPECT_EQ(kit::run({.program = "/usr/bin/unshare",
                      .args = {"--pid", "--fork", "--mount-proc", "sh", "-c", own_dev, GLYPHVIEW}},
                     dir.path()),
            (kit::Outcome{.out = picture, .status = 0}));
}

// A picture that cannot be written says why; an interrupt while it is
// written leaves the older picture and no temporary file, and the run ends
// of the signal.
TEST_F(Glyphview, APictureCutShortLeavesNothing) {
  dir.write("font.fnt", kit::build(kit::Fnt::numbered(32, 255, 11)));
  dir.write("old.png", older_picture);
  // A folder no one but root may write in, whoever runs the tests.
  std::filesystem::create_directory(dir / "locked");
  using std::filesystem::perms;
  std::filesystem::permissions(dir / "locked", perms::owner_read | perms::owner_exec |
                                                   perms::others_read | perms::others_exec);
  std::filesystem::permissions(dir.path(), perms::others_read | perms::others_exec,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(
      kit::run({.program = GLYPHVIEW,
                .args = {"--png", "locked/x.png", "font.fnt"},
                .unprivileged = true},
               dir.path()),
      (kit::Outcome{.err = "Failed to write locked/x.png: Permission denied\n", .status = 1}));
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  // A CPU limit's signal among them; those that dump core leave none.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGXCPU}) {
    SCOPED_TRACE(signal);
    const kit::Outcome outcome =
        kit::run(kit::signalled_at({.program = GLYPHVIEW,
                                    .args = {"--png", "old.png", "font.fnt"},
                                    .limits = {{RLIMIT_CORE, 0}}},
                                   "write", signal),
                 dir.path());
    EXPECT_EQ(outcome, (kit::Outcome{.signal = signal}));
    EXPECT_EQ(dir.read("old.png"), older_picture);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
  }
}

#else
TEST_F(Glyphview, Pictures) {
  GTEST_SKIP() << "glyphview is built without PNG pictures: apt-get install libpng-dev";
}
#endif

}  // namespace
