// What every program of the kit must do whoever starts it: end-to-end tests
// of each real program when its output cannot be written or is not read,
// when it is given arguments it does not take, when standard descriptors are
// left closed, and under a small stack.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "fnt.h"
#include "font_builder.h"
#include "run.h"

namespace {

// Codes 32 to 255 with 10-row glyphs; glyph c's rows are c, c + 1...
const std::string font = kit::build(kit::Fnt::numbered(32, 255, 10));
// Rows 2 to 10 of glyphs A and Z, rows 4, 6 and 7 twice; row 10 is the next
// glyph's row 0.
const std::string records =
    "\x43\x44\x45\x45\x46\x47\x47\x48\x48\x49\x4A\x42"
    "\x5C\x5D\x5E\x5E\x5F\x60\x60\x61\x61\x62\x63\x5B";

struct Program {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  std::string input;
  kit::Outcome normal;         // with every standard descriptor open
  const char* without_input;   // the message when standard input is closed, if it reads it
  const char* without_output;  // the message when standard output is closed
  bool ignores_arguments = false;
};

const std::vector<Program> programs = {
    {"glyphpick",
     GLYPHPICK,
     {"font"},
     "",
     {.out = "A,65,0545/0545\nZ,90,063F/063F\n", .err = "AZ\nFirst:32, Last:255\n", .status = 0},
     nullptr,
     "Failed to write standard output\n"},
    {"glyphview",
     GLYPHVIEW,
     {"glyphs"},
     "",
     {.out = "A 0x41    Z 0x5A\n"
             ".#....##  .#.###..\n"
             ".#...#..  .#.###.#\n"
             ".#...#.#  .#.####.\n"
             ".#...#.#  .#.####.\n"
             ".#...##.  .#.#####\n"
             ".#...###  .##.....\n"
             ".#...###  .##.....\n"
             ".#..#...  .##....#\n"
             ".#..#...  .##....#\n"
             ".#..#..#  .##...#.\n"
             ".#..#.#.  .##...##\n"
             ".#....#.  .#.##.##\n",
      .status = 0},
     nullptr,
     "Failed to write standard output\n"},
    {"namecodes",
     NAMECODES,
     {},
     "",
     {.out = "#define ALPHA 0xB1\n#define OMEGA 0xB2\n", .status = 0},
     nullptr,
     "Failed to write standard output\n",
     true},
    // The chart as it is written down beside highchart.
    {"highchart",
     HIGHCHART,
     {},
     "",
     {.out = kit::slurp(HIGHCHART_EXPECTED), .status = 0},
     nullptr,
     "Failed to write standard output\n",
     true},
    {"skiphead",
     SKIPHEAD,
     {},
     std::string(128, 'h') + "tail",
     {.out = "tail", .status = 0},
     "Failed to read standard input\n",
     "Failed to write standard output\n",
     true},
#ifdef FONTPREP
    {"fontprep",
     FONTPREP,
     {"--check", "ready"},
     "",
     {.out = "ready.fnt is ready for glyphpick\n", .status = 0},
     nullptr,
     "Failed to write standard output\n"},
#endif
};

// A folder with every program's input: the list, the font, a glyph file
// named "glyphs", the name list and a font fontprep finds ready, for the
// list too: its A and Z are inked, each its own.
void prepare(const kit::Scratch& dir) {
  dir.write("vfon.txt", "AZ");
  dir.write("font.fnt", font);
  fnt::Cells inked{};
  inked['A' - fnt::first_code][2] = 0x80;
  inked['Z' - fnt::first_code][3] = 0x80;
  const std::vector<std::uint8_t> ready =
      fnt::write(inked, {.face = "Dot", .codepage = "CP1252", .ascent = 9});
  dir.write("ready.fnt", std::string(ready.begin(), ready.end()));
  dir.write("glyphs", records);
  dir.write("vexol.v", "ALPHA\nOMEGA\n");
}

kit::Outcome run(const Program& program, kit::Command command, const kit::Scratch& dir) {
  command.program = program.path;
  command.args.insert(command.args.begin(), program.args.begin(), program.args.end());
  command.argv0 = program.name;
  command.input = program.input;
  return kit::run(command, dir.path());
}

// The glyph file holds exactly the records, whatever became of the output.
void expect_only_records(const kit::Scratch& dir, const Program& program) {
  EXPECT_EQ(dir.read("vexol.fon"), program.path == std::string(GLYPHPICK)
                                       ? std::optional<std::string>(records)
                                       : std::nullopt);
}

TEST(Kit, UnwritableOutputFailsAndAGoneReaderEndsTheRun) {
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const kit::Outcome normal = program.normal;
    const kit::Scratch dir;
    prepare(dir);
    if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full"); !why.empty())
      GTEST_SKIP() << why;
    EXPECT_EQ(run(program, {.stdout_path = (dir / "full").string()}, dir),
              (kit::Outcome{.err = normal.err + program.without_output, .status = 1}));
    expect_only_records(dir, program);
    // A reader that goes away ends it quietly, as it does any filter.
    EXPECT_EQ(run(program, {.stdout_closed = true}, dir),
              (kit::Outcome{.err = normal.err, .signal = SIGPIPE}));
  }
}

TEST(Kit, ArgumentsAndInputNotTakenChangeNothing) {
  for (const Program& program : programs) {
    if (!program.ignores_arguments) continue;
    SCOPED_TRACE(program.name);
    const kit::Scratch dir;
    prepare(dir);
    kit::Command command{.args = {"-x", "vexol.v", "255"}};
    EXPECT_EQ(run(program, command, dir), program.normal);
  }
  // Standard input is no input of highchart's.
  const Program& highchart = *std::ranges::find(programs, std::string("highchart"), &Program::name);
  const kit::Scratch dir;
  EXPECT_EQ(kit::run({.program = HIGHCHART, .input = "some input"}, dir.path()), highchart.normal);
}

TEST(Kit, ClosedStandardDescriptorsStayUnusable) {
  const std::vector<std::vector<int>> closed_sets = {{0}, {1}, {2}, {1, 2}, {0, 1, 2}};
  for (const Program& program : programs) {
    const kit::Outcome normal = program.normal;
    ASSERT_EQ(normal.status, 0) << program.name;
    for (const std::vector<int>& closed : closed_sets) {
      const auto is_closed = [&](int fd) { return std::ranges::count(closed, fd) > 0; };
      SCOPED_TRACE(std::string(program.name) + " without " + ::testing::PrintToString(closed));
      // A closed input fails a program that reads it before it writes
      // anything; a closed output fails one that writes to it.
      kit::Outcome expected = normal;
      if (is_closed(0) && program.without_input != nullptr) {
        expected = {.err = program.without_input, .status = 1};
      } else if (is_closed(1)) {
        expected.err += program.without_output;
        expected.status = 1;
      }
      if (is_closed(1)) expected.out.clear();
      if (is_closed(2)) expected.err.clear();

      const kit::Scratch dir;
      prepare(dir);
      EXPECT_EQ(run(program, {.closed = closed}, dir), expected);
      // No file a program opens, above all the glyph file, takes a closed
      // descriptor's place: the inputs stay, and the records are all there is.
      EXPECT_EQ(dir.read("vfon.txt"), "AZ");
      EXPECT_EQ(dir.read("vexol.v"), "ALPHA\nOMEGA\n");
      EXPECT_EQ(dir.read("glyphs"), records);
      expect_only_records(dir, program);
    }
  }
}

// No program keeps a large buffer on the stack, so a small one is enough.
TEST(Kit, RunsUnderA64KiBStack) {
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const kit::Scratch dir;
    prepare(dir);
    EXPECT_EQ(run(program, {.limits = {{RLIMIT_STACK, 64 * 1024}}}, dir), program.normal);
  }
}

}  // namespace
