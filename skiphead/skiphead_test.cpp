// End-to-end tests: the real skiphead between pipes and files.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>

#include "run.h"

namespace {

std::string all_byte_values(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 % 256);
  return bytes;
}

kit::Outcome skip(kit::Command command) {
  kit::Scratch dir;
  command.program = SKIPHEAD;
  return kit::run(command, dir.path());
}

kit::Outcome copied(const std::string& tail) { return {.out = tail, .status = 0}; }

TEST(Skiphead, DropsTheFirst128Bytes) {
  const std::string input = all_byte_values(1000);
  struct Case {
    const char* what;
    std::size_t length;
    std::string out;
  };
  const Case cases[] = {
      {"empty", 0, ""},
      {"shorter than the head", 1, ""},
      {"one short of the head", 127, ""},
      {"the head alone", 128, ""},
      {"one byte past the head", 129, input.substr(128, 1)},
      // Every byte value, 0x0A, 0x0D, 0x1A and 0xFF among them, passes unchanged.
      {"all values", 1000, input.substr(128)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(skip({.input = input.substr(0, test.length)}), copied(test.out));
  }
}

TEST(Skiphead, LargeInputFromPipeAndFileAlike) {
  std::string input(5'000'000, '\0');
  std::mt19937 random(20261216);
  for (char& byte : input) byte = static_cast<char>(random());
  const std::string expected = input.substr(128);

  EXPECT_EQ(skip({.input = input}), copied(expected)) << "from a pipe";
  kit::Scratch dir;
  dir.write("input", input);
  EXPECT_EQ(skip({.stdin_path = (dir / "input").string()}), copied(expected)) << "from a file";
  EXPECT_EQ(skip({.stdin_path = (dir / "input").string(), .stdin_offset = 1000}),
            copied(input.substr(1128)))
      << "the head counts from where the input stands";
}

TEST(Skiphead, ArgumentsChangeNothing) {
  const std::string input = all_byte_values(300);
  EXPECT_EQ(skip({.args = {"-c", "+5", "file"}, .input = input}), copied(input.substr(128)));
}

TEST(Skiphead, UnreadableInputFails) {
  kit::Scratch dir;
  EXPECT_EQ(skip({.stdin_path = dir.path().string()}),
            (kit::Outcome{.err = "Failed to read standard input\n", .status = 1}));
}

TEST(Skiphead, FirstReadErrorEndsTheRunHeadNeverWritten) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  const std::string input = all_byte_values(200'000);
  dir.write("input", input);
  const kit::Outcome outcome = skip({.stdin_path = (dir / "input").string(),
                                     .failing_read_path = (dir / "input").string(),
                                     .failing_read = 1});
  EXPECT_EQ(outcome, (kit::Outcome{.err = "Failed to read standard input\n", .status = 1}))
      << "an error while the head is dropped";

  // An error later: what came before it is copied, nothing after it.
  const kit::Outcome later = skip({.stdin_path = (dir / "input").string(),
                                   .failing_read_path = (dir / "input").string(),
                                   .failing_read = 3});
  EXPECT_EQ(later.err, "Failed to read standard input\n");
  EXPECT_EQ(later.status, 1);
  EXPECT_GT(later.out.size(), 0u);
  EXPECT_LT(later.out.size(), input.size() - 128);
  EXPECT_EQ(later.out, input.substr(128, later.out.size()));
}

// An endless input shows that a failed write stops the copy at once.
TEST(Skiphead, UnwritableOutputStopsTheCopy) {
  EXPECT_EQ(skip({.stdin_path = "/dev/zero", .stdout_path = "/dev/full"}),
            (kit::Outcome{.err = "Failed to write standard output\n", .status = 1}));
  EXPECT_EQ(skip({.stdin_path = "/dev/zero", .stdout_closed = true}),
            (kit::Outcome{.signal = SIGPIPE}));
}

}  // namespace
