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

TEST_F(Glyphview, LabelsWithTheListedBytesWhereThereIsAList) {
  dir.write("vfon.txt", "A\n");
  dir.write("vexol.fon", diagonal + diagonal + diagonal);
  const kit::Outcome outcome = view();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(
      outcome.out.starts_with("A 65      0x0A 10   2\n"
                              "#.......  #.......  #.......\n"))
      << outcome.out;  // the third record is past the list: its number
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

TEST_F(Glyphview, FailuresAndTheEmptyFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    kit::Outcome outcome;
  };
  std::filesystem::create_directory(dir / "folder");
  dir.write("empty", "");
  const Case cases[] = {
      {"missing", {}, {.err = "Failed to open glyph file vexol.fon\n", .status = 1}},
      {"missing named", {"nothing"}, {.err = "Failed to open glyph file nothing\n", .status = 1}},
      {"a folder", {"folder"}, {.err = "Failed to read glyph file folder\n", .status = 1}},
      {"two arguments", {"a", "b"}, {.err = "Usage: glyphview [glyph file]\n", .status = 1}},
      {"empty", {"empty"}, {.status = 0}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(view(test.args), test.outcome);
  }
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

TEST_F(Glyphview, UnwritableStandardOutputFails) {
  dir.write("vexol.fon", diagonal);
  EXPECT_EQ(kit::run({.program = GLYPHVIEW, .stdout_path = "/dev/full"}, dir.path()),
            (kit::Outcome{.err = "Failed to write standard output\n", .status = 1}));
}

}  // namespace
