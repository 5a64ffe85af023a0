// End-to-end tests: the real glyphview in a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run.h"

namespace {

using namespace std::string_literals;

// Bit order and row order: a diagonal from the top left, then a full row.
const std::string diagonal = "\x80\x40\x20\x10\x08\x04\x02\x01\xFF\x00\x81\x00"s;
const std::string diagonal_rows =
    "#.......\n"
    ".#......\n"
    "..#.....\n"
    "...#....\n"
    "....#...\n"
    ".....#..\n"
    "......#.\n"
    ".......#\n"
    "########\n"
    "........\n"
    "#......#\n"
    "........\n";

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

// Each record is labelled with its listed byte, printable ASCII as itself,
// any other byte as 0xNN, and its code; a record past the list with its
// number.
TEST_F(Glyphview, LabelsWithTheListedBytesWhereThereIsAList) {
  std::string full_list;
  for (int n = 0; n < 257; ++n) full_list += static_cast<char>(n % 256);
  struct Case {
    const char* what;
    std::string list;
    std::size_t record;
    std::string label;
  };
  const Case cases[] = {
      {"a letter", "A", 0, "A 65"},
      {"the first printable", "!", 0, "! 33"},
      {"the last printable", "~", 0, "~ 126"},
      {"the space", " ", 0, "0x20 32"},
      {"DEL", "\x7F", 0, "0x7F 127"},
      {"a line feed", "\n", 0, "0x0A 10"},
      {"a high byte", "\xE9", 0, "0xE9 233"},
      {"past the list", "A", 1, "1"},
      {"the 256th listed byte", full_list, 255, "0xFF 255"},
      // glyphpick lists 256 bytes at most: a longer list labels nothing more.
      {"past 256 bytes of a longer list", full_list, 256, "256"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("vfon.txt", test.list);
    std::string file;
    for (std::size_t n = 0; n <= test.record; ++n) file += diagonal;
    dir.write("vexol.fon", file);
    const kit::Outcome outcome = view();
    EXPECT_EQ(outcome.status, 0);
    // The label line of the record's row of glyphs: 13 lines and a blank
    // one each; its field of 8 columns, with a gap of 2.
    std::size_t at = 0;
    for (std::size_t line = 0; line < test.record / 8 * 14; ++line)
      at = outcome.out.find('\n', at) + 1;
    const std::string line = outcome.out.substr(at, outcome.out.find('\n', at) - at);
    std::string field = line.substr(std::min(line.size(), test.record % 8 * 10), 8);
    field.erase(field.find_last_not_of(' ') + 1);
    EXPECT_EQ(field, test.label) << line;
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
  EXPECT_EQ(view(), (kit::Outcome{.out = "0         1\n"
                                         "#.......  #.......\n"
                                         ".#......  .#......\n"
                                         "..#.....  ..#.....\n"
                                         "...#....\n"
                                         "....#...\n"
                                         ".....#..\n"
                                         "......#.\n"
                                         ".......#\n"
                                         "########\n"
                                         "........\n"
                                         "#......#\n"
                                         "........\n",
                                  .err = "vexol.fon: the last record has only 3 of its 12 bytes\n",
                                  .status = 0}));
}

TEST_F(Glyphview, PartialRecordsOfAnyLength) {
  std::string nine;
  for (int n = 0; n < 9; ++n) nine += diagonal;
  const std::string eleven_blank_lines(11, '\n');
  struct Case {
    std::size_t length;
    std::string out_end;  // how the drawing ends
  };
  const Case cases[] = {
      {1, "0\n#.......\n" + eleven_blank_lines},
      {5, "0\n#.......\n.#......\n..#.....\n...#....\n....#...\n" + std::string(7, '\n')},
      // Eight whole records in the first row of glyphs, one byte of a ninth.
      {97, "........\n\n8\n#.......\n" + eleven_blank_lines},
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
  const std::string usage = "Usage: glyphview [--png FILE] [--scale N] [file]\n";
  const Case cases[] = {
      {"missing", {}, {.err = "Failed to open glyph file vexol.fon\n", .status = 1}},
      {"missing named", {"nothing"}, {.err = "Failed to open glyph file nothing\n", .status = 1}},
      {"a folder", {"folder"}, {.err = "Failed to read glyph file folder\n", .status = 1}},
      {"two files",
       {"a", "b"},
       {.err = "glyphview takes one file at most\n" + usage,
        .status = 1}},
      {"unknown option",
       {"--bold"},
       {.err = "Unknown option --bold\n" + usage, .status = 1}},
      {"a value to an option without one",
       {"--help=yes"},
       {.err = "Option --help=yes takes no value\n" + usage, .status = 1}},
      {"after --, a file",
       {"--", "--help"},
       {.err = "Failed to open glyph file --help\n", .status = 1}},
      {"version", {"--version"}, {.out = "glyphview " KIT_VERSION "\n", .status = 0}},
      {"--png without its file", {"--png"}, {.err = "--png needs a value\n" + usage, .status = 1}},
      {"scale 0", {"--scale", "0"}, {.err = "--scale takes a whole number from 1 to 64, not 0\n", .status = 1}},
      {"scale too large",
       {"--scale=1000000"},
       {.err = "--scale takes a whole number from 1 to 64, not 1000000\n", .status = 1}},
      {"scale not a number", {"--scale", "4x"}, {.err = "--scale takes a whole number from 1 to 64, not 4x\n", .status = 1}},
      {"empty", {"empty"}, {.status = 0}},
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
  for (const char* option : {"--png FILE", "--scale N", "--help", "--version"})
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
    EXPECT_EQ(outcome.err, "Failed to read glyph file vexol.fon\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_LT(outcome.out.size(), whole.size());
    EXPECT_TRUE(whole.starts_with(outcome.out)) << "what is drawn is drawn in its place";
  }
}

}  // namespace
