// End-to-end tests: the real namecodes in a scratch folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "run.h"

namespace {

using namespace std::string_literals;

// Runs namecodes with the scratch folder as its working directory, because it opens the list by a
// bare relative name. Whatever the test has put in the folder, or left out, is what the program
// finds.
kit::Outcome number(const kit::Scratch& dir, std::vector<std::string> args = {}) {
  return kit::run({.program = NAMECODES, .args = std::move(args)}, dir.path());
}

kit::Outcome number(const std::string& list) {
  kit::Scratch dir;
  dir.write("vexol.v", list);
  return number(dir);
}

// Each case gets a fresh folder, so numbering starts again at 0xB1 every time. The cases fix where
// a name ends: at its line feed or at an earlier zero byte, with nothing trimmed. The two lists
// holding zero bytes carry the s suffix, since a plain literal converted to a string would stop at
// the first one.
TEST(Namecodes, NumbersEveryLineFeedTerminatedLine) {
  const std::string long_name(10000, 'n');
  struct Case {
    const char* what;
    std::string list;
    std::string out;
  };
  const Case cases[] = {
      {"empty list", "", ""},
      {"two names", "alpha\nbeta\n", "#define alpha 0xB1\n#define beta 0xB2\n"},
      {"unterminated last line uses no code", "alpha\nbeta", "#define alpha 0xB1\n"},
      {"unterminated line alone", "alpha", ""},
      {"empty line is an empty name", "\nx\n", "#define  0xB1\n#define x 0xB2\n"},
      {"carriage return stays", "a\r\nb\r\n", "#define a\r 0xB1\n#define b\r 0xB2\n"},
      {"blanks stay", "  a b \t\n", "#define   a b \t 0xB1\n"},
      {"78 characters", std::string(78, 'm') + "\n", "#define " + std::string(78, 'm') + " 0xB1\n"},
      {"long line is one name", long_name + "\nnext\n",
       "#define " + long_name + " 0xB1\n#define next 0xB2\n"},
      {"long unterminated last line", "a\n" + long_name, "#define a 0xB1\n"},
      {"zero byte ends the name", "ab\0cd\nef\n"s, "#define ab 0xB1\n#define ef 0xB2\n"},
      {"zero byte first", "\0x\ny\n"s, "#define  0xB1\n#define y 0xB2\n"},
      {"other bytes pass", "\xB1\xFF\x01\n", "#define \xB1\xFF\x01 0xB1\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(number(test.list), (kit::Outcome{.out = test.out, .status = 0}));
  }
}

TEST(Namecodes, CodesWrapFromFFTo00) {
  std::string list;
  // One name more than there are codes, so the last name comes round to the first code again.
  for (int n = 1; n <= 257; ++n) list += "n" + std::to_string(n) + "\n";
  // Names 1 to 79 get 0xB1 to 0xFF, then 0x00 on: counted here with a digit
  // table, and the turning points checked against codes written out.
  std::string expected;
  const char* const hex = "0123456789ABCDEF";
  for (int n = 1; n <= 257; ++n) {
    // Name 1 gets 0xB0 + 1 = 0xB1. For n = 79 the sum is 255, or 0xFF; for n = 80 it is 256, which
    // wraps to 0x00; for n = 257 it is 433, and 433 - 256 = 177, or 0xB1 again.
    const int code = (0xB0 + n) % 256;
    expected += "#define n" + std::to_string(n) + " 0x" + hex[code / 16] + hex[code % 16] + "\n";
  }
  ASSERT_TRUE(expected.starts_with("#define n1 0xB1\n"));
  ASSERT_NE(expected.find("#define n79 0xFF\n#define n80 0x00\n"), std::string::npos);
  ASSERT_TRUE(expected.ends_with("#define n256 0xB0\n#define n257 0xB1\n"));
  EXPECT_EQ(number(list), (kit::Outcome{.out = expected, .status = 0}));
}

TEST(Namecodes, MissingListEndsSilentlyWithStatus1) {
  kit::Scratch dir;
  // With no list to open, main returns 1 before it numbers anything, so both output and error text
  // are expected empty.
  EXPECT_EQ(number(dir), (kit::Outcome{.status = 1}));
}

TEST(Namecodes, UnreadableListFails) {
  kit::Scratch dir;
  // A folder in the list's place can be opened for reading but not read, which gets past the check
  // on fopen and makes the first getline fail.
  std::filesystem::create_directory(dir / "vexol.v");
  EXPECT_EQ(number(dir), (kit::Outcome{.err = "Failed to read name list VEXOL.V\n", .status = 1}));
}

TEST(Namecodes, ReadErrorMidListKeepsTheNamesBefore) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  // Longer than one buffer of the stream, so that the list takes two reads.
  std::string list;
  // The lines come to 60 + 630 + 7200 = 7890 bytes, for the names with one, two and three digits.
  for (int n = 0; n < 1000; ++n) list += "name" + std::to_string(n) + "\n";
  dir.write("vexol.v", list);
  const kit::Outcome outcome = kit::run(
      {.program = NAMECODES, .failing_read_path = (dir / "vexol.v").string(), .failing_read = 2},
      dir.path());
  EXPECT_EQ(outcome.err, "Failed to read name list VEXOL.V\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.out.starts_with("#define name0 0xB1\n")) << outcome.out;
  // An undisturbed run on the same list serves as the reference: the interrupted output must be a
  // beginning of it, and the next check requires it to be strictly shorter.
  EXPECT_TRUE(number(dir).out.starts_with(outcome.out)) << "the lines before stay";
  EXPECT_LT(outcome.out.size(), number(dir).out.size()) << "nothing after the error";
}

// AddressSanitizer reserves terabytes of address space, so a limit on it
// cannot be set under that sanitizer.
#ifndef __SANITIZE_ADDRESS__
TEST(Namecodes, RunningOutOfMemoryIsAReadFailure) {
  kit::Scratch dir;
  // A line of 256 MiB of zero bytes, more than getline can hold under the limit.
  dir.write("vexol.v", "FIRST\n");
  // Growing the file fills it with zero bytes after FIRST and its line feed, so they form one line
  // without 256 MiB being written here.
  std::filesystem::resize_file(dir / "vexol.v", 256 << 20);
  // Appending keeps what is there. The leading line feed ends the long line, and AFTER would show
  // up in the output if numbering went on past the failure.
  std::ofstream(dir / "vexol.v", std::ios::app) << "\nAFTER\n";
  // The 64 MiB limit on address space stops getline's buffer from growing to hold the line.
  // getline then fails without the end of the list being reached, which number reports as a failed
  // read.
  EXPECT_EQ(kit::run({.program = NAMECODES, .limits = {{RLIMIT_AS, 64 << 20}}}, dir.path()),
            (kit::Outcome{.out = "#define FIRST 0xB1\n",
                          .err = "Failed to read name list VEXOL.V\n",
                          .status = 1}));
}
#endif

TEST(Namecodes, OutputIsCThatGivesTheCodes) {
  kit::Scratch dir;
  std::string list = "alpha\nbeta\n";
  // Counting starts at 3 because alpha and beta take the first two places, so each number in a
  // name is also its place in the list: name81 is the 81st, and 0xB0 + 81 = 257 wraps to 0x01.
  for (int n = 3; n <= 81; ++n) list += "name" + std::to_string(n) + "\n";
  dir.write("vexol.v", list);
  const kit::Outcome outcome = number(dir);
  ASSERT_EQ(outcome.status, 0);
  dir.write("codes.h", outcome.out);
  dir.write("check.cpp",
            "#include \"codes.h\"\n"
            "static_assert(alpha == 0xB1);\n"
            "static_assert(beta == 0xB2);\n"
            "static_assert(name79 == 0xFF);\n"
            "static_assert(name80 == 0x00);\n"
            "static_assert(name81 == 0x01);\n");
  // Checking syntax alone is enough, as the compiler evaluates static_assert without producing a
  // program; a wrong code or a malformed define makes it exit with another status.
  EXPECT_EQ(
      kit::run({.program = CXX_COMPILER, .args = {"-std=c++20", "-fsyntax-only", "check.cpp"}},
               dir.path()),
      (kit::Outcome{.status = 0}));
}

}  // namespace
