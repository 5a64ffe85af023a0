// End-to-end tests: the real skiphead between pipes and files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <random>
#include <sstream>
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
  kit::Scratch dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Between pipes the kernel moves the bytes; between files skiphead
    // reads and writes them.
    EXPECT_EQ(skip({.input = input.substr(0, test.length)}), copied(test.out));
    dir.write("input", input.substr(0, test.length));
    dir.write("output", "");
    EXPECT_EQ(
        skip({.stdin_path = (dir / "input").string(), .stdout_path = (dir / "output").string()}),
        copied(""));
    EXPECT_EQ(dir.read("output"), test.out);
  }
}

// Every way the bytes may go, chosen by what the two sides are, gives the
// same bytes: the kernel's own copies where it has them, reading and
// writing elsewhere.
TEST(Skiphead, EveryKindOfInputAndOutputGetsTheSameBytes) {
  std::string input(5'000'000, '\0');
  std::mt19937 random(20261216);
  for (char& byte : input) byte = static_cast<char>(random());
  kit::Scratch dir;
  dir.write("input", input);
  const std::string file = (dir / "input").string();
  struct Case {
    const char* what;
    bool from_file;
    long offset;  // where the input stands when skiphead starts
    bool to_file;
  };
  const Case cases[] = {
      {"pipe to pipe", false, 0, false},
      {"file to pipe", true, 0, false},
      {"file past its start to pipe", true, 1000, false},
      {"pipe to file", false, 0, true},
      {"file to file", true, 0, true},
      {"file past its start to file", true, 1000, true},
  };
  const std::string output = (dir / "output").string();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("output", "");
    kit::Command command{.input = test.from_file ? "" : input, .stdin_offset = test.offset};
    if (test.from_file) command.stdin_path = file;
    if (test.to_file) command.stdout_path = output;
    const kit::Outcome outcome = skip(command);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
    const std::string expected = input.substr(static_cast<std::size_t>(test.offset) + 128);
    const std::string got = test.to_file ? kit::slurp(output) : outcome.out;
    EXPECT_TRUE(got == expected) << "the copy differs";
  }
  // A file of the kernel's own says it is empty, yet has bytes to copy.
  dir.write("output", "");
  EXPECT_EQ(skip({.stdin_path = "/proc/filesystems", .stdout_path = (dir / "output").string()}),
            copied(""));
  EXPECT_EQ(kit::slurp(dir / "output"), kit::slurp("/proc/filesystems").substr(128));
}

// A producer that writes 200 bytes and keeps its end open sees the 72 past
// the head come out at once, whether the kernel moves them to a pipe or
// skiphead reads and writes them to a terminal. The wait is long, so that
// only nothing at all fails the test.
TEST(Skiphead, PassesALiveStreamOnAtOnce) {
  const std::string input = all_byte_values(200);
  for (const bool to_terminal : {false, true}) {
    SCOPED_TRACE(to_terminal ? "to a terminal" : "to a pipe");
    std::array<int, 2> in{}, out{};  // read end, write end
    ASSERT_EQ(pipe2(in.data(), O_CLOEXEC), 0);
    if (to_terminal) {
      out[0] = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(out[0], 0);
      ASSERT_EQ(grantpt(out[0]) | unlockpt(out[0]), 0);
      out[1] = open(ptsname(out[0]), O_RDWR | O_NOCTTY | O_CLOEXEC);
      termios raw{};
      ASSERT_EQ(tcgetattr(out[1], &raw), 0);
      cfmakeraw(&raw);  // every byte as it is
      ASSERT_EQ(tcsetattr(out[1], TCSANOW, &raw), 0);
    } else {
      ASSERT_EQ(pipe2(out.data(), O_CLOEXEC), 0);
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
      execl(SKIPHEAD, SKIPHEAD, nullptr);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    ASSERT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    std::string got;
    std::array<char, 256> buffer;
    for (pollfd ready{out[0], POLLIN, 0}; got.size() < 72 && poll(&ready, 1, 60'000) == 1;) {
      const ssize_t n = read(out[0], buffer.data(), buffer.size());
      if (n <= 0) break;
      got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, input.substr(128));
    close(in[1]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    close(out[0]);
  }
}

TEST(Skiphead, UnreadableInputFails) {
  kit::Scratch dir;
  EXPECT_EQ(skip({.stdin_path = dir.path().string()}),
            (kit::Outcome{.err = "Failed to read standard input\n", .status = 1}));
}

TEST(Skiphead, FirstReadErrorEndsTheRunHeadNeverWritten) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  const std::string input = all_byte_values(5'000'000);  // several calls' worth
  dir.write("input", input);
  // The head is read, not moved: only its first read fails.
  const kit::Outcome outcome = skip({.stdin_path = (dir / "input").string(),
                                     .failing_read_path = (dir / "input").string(),
                                     .failing_read = 1,
                                     .failing_calls = "read"});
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

// The bytes skiphead gave standard output, as strace's log of its writes
// and splices shows them: a device keeps none of them to be read back.
std::size_t bytes_put_out(const std::string& log) {
  std::size_t total = 0;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const bool to_output =
        line.starts_with("write(1,") ||
        (line.starts_with("splice(") && line.find(", 1, NULL,") != std::string::npos);
    const std::size_t result = line.rfind(" = ");
    if (!to_output || result == std::string::npos) continue;
    const long moved = std::stol(line.substr(result + 3));  // -1 where the call failed
    if (moved > 0) total += static_cast<std::size_t>(moved);
  }
  return total;
}

// A device the kernel cannot splice a file into, such as a null device, is
// given every byte past the head by reading and writing; one it can splice a
// pipe into by splicing.
TEST(Skiphead, ADeviceIsGivenEveryBytePastTheHead) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full"); !why.empty())
    GTEST_SKIP() << why;
  const std::string input(1'000'000, 'x');
  dir.write("input", input);
  for (const bool from_file : {true, false}) {
    SCOPED_TRACE(from_file ? "from a file" : "from a pipe");
    kit::Command command{
        .program = "strace",
        .args = {"-qq", "-o", "trace", "-e", "trace=write,splice", "-e", "signal=none", "-s", "0",
                 "-E", "ASAN_OPTIONS=detect_leaks=0", "--", SKIPHEAD},
        .input = from_file ? "" : input,
        .stdout_path = (dir / "null").string()};
    if (from_file) command.stdin_path = (dir / "input").string();
    EXPECT_EQ(kit::run(command, dir.path()), copied(""));
    EXPECT_EQ(bytes_put_out(dir.read("trace").value_or("")), input.size() - 128);
  }
}

// An endless input shows that a failed write stops the copy at once.
TEST(Skiphead, UnwritableOutputStopsTheCopy) {
  kit::Scratch dir;
  if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full", dir / "zero");
      !why.empty())
    GTEST_SKIP() << why;
  const std::string zero = (dir / "zero").string();
  EXPECT_EQ(skip({.stdin_path = zero, .stdout_path = (dir / "full").string()}),
            (kit::Outcome{.err = "Failed to write standard output\n", .status = 1}));
  EXPECT_EQ(skip({.stdin_path = zero, .stdout_closed = true}), (kit::Outcome{.signal = SIGPIPE}));
}

}  // namespace
