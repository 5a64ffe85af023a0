// Tests of the helpers the kit's programs share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "bytes.h"
#include "io.h"
#include "run.h"
#include "utf8.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Bytes, LittleEndianFieldsOfAnyWidth) {
  const Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0xFF};
  EXPECT_EQ(util::little_endian(bytes, 0, 1), 0x01u);
  EXPECT_EQ(util::little_endian(bytes, 0, 2), 0x0201u);
  EXPECT_EQ(util::little_endian(bytes, 1, 4), 0xFF040302u);
  EXPECT_EQ(util::little_endian(bytes, 4, 0), 0u);
  Bytes written(6, 0xEE);
  util::put_little_endian(written, 1, 4, 0x0A0B0C0D);
  EXPECT_EQ(written, (Bytes{0xEE, 0x0D, 0x0C, 0x0B, 0x0A, 0xEE}));
  util::put_little_endian(written, 0, 2, 0x12345);  // the bits past its width are dropped
  EXPECT_EQ(written, (Bytes{0x45, 0x23, 0x0C, 0x0B, 0x0A, 0xEE}));
}

TEST(Bytes, InkMostSignificantBitLeftmostAcrossBytes) {
  const Bytes row = {0x81, 0x40};  // #......# .#......
  std::string drawn;
  for (std::size_t column = 0; column < 16; ++column) drawn += util::ink(row, column) ? '#' : '.';
  EXPECT_EQ(drawn, "#......#.#......");
}

TEST(Bytes, ByteLabels) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {'A', "A"},     {'!', "!"},     {'~', "~"},     {' ', "0x20"},  {0x7F, "0x7F"},
      {0x00, "0x00"}, {0x0A, "0x0A"}, {0xE9, "0xE9"}, {0xFF, "0xFF"},
  };
  for (const auto& [byte, label] : cases)
    EXPECT_EQ(util::byte_label(byte).view(), label) << int{byte};
}

TEST(Bytes, StartsWith) {
  const Bytes bytes = {'O', 'T', 'T', 'O', 0};
  EXPECT_TRUE(util::starts_with(bytes, "OTTO"));
  EXPECT_TRUE(util::starts_with(bytes, std::string_view("OTTO\0", 5)));
  EXPECT_FALSE(util::starts_with(bytes, "OTTOX"));
  EXPECT_FALSE(util::starts_with(bytes, "true"));
  EXPECT_TRUE(util::starts_with(bytes, ""));
}

TEST(Bytes, WholeNumbersWithinBounds) {
  const std::tuple<const char*, std::optional<int>> cases[] = {
      {"1", 1},                       // the lowest
      {"64", 64},                     // the highest
      {"0", std::nullopt},            // below
      {"65", std::nullopt},           // above
      {"4x", std::nullopt},           // more than a number
      {"", std::nullopt},             // nothing
      {"-1", std::nullopt},           // a sign, below
      {" 4", std::nullopt},           // a blank first
      {"99999999999", std::nullopt},  // past int
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(util::whole_number(text, 1, 64), value) << text;
}

TEST(Utf8, ReadsStrictUtf8) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::optional<std::uint32_t> code_point;  // of the first character; nullopt: not UTF-8
    std::size_t length;                       // bytes it takes, where it is UTF-8
  };
  const std::vector<Case> cases = {
      {"ASCII", {'A', 'B'}, 'A', 1},
      {"the first of two bytes", {0xC2, 0x80}, 0x80, 2},
      {"the last of two bytes", {0xDF, 0xBF}, 0x7FF, 2},
      {"the first of three bytes", {0xE0, 0xA0, 0x80}, 0x800, 3},
      {"the last before the surrogates", {0xED, 0x9F, 0xBF}, 0xD7FF, 3},
      {"the first of four bytes", {0xF0, 0x90, 0x80, 0x80}, 0x10000, 4},
      {"the last code point", {0xF4, 0x8F, 0xBF, 0xBF}, 0x10FFFF, 4},
      // Overlong: a character in more bytes than it needs.
      {"overlong in two", {0xC1, 0x81}, std::nullopt, 0},
      {"overlong in three", {0xE0, 0x9F, 0xBF}, std::nullopt, 0},
      {"overlong in four", {0xF0, 0x8F, 0xBF, 0xBF}, std::nullopt, 0},
      {"a surrogate", {0xED, 0xA0, 0x80}, std::nullopt, 0},
      {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, std::nullopt, 0},
      {"a lead byte of five", {0xF8, 0x88, 0x80, 0x80, 0x80}, std::nullopt, 0},
      {"a stray continuation byte", {0x80}, std::nullopt, 0},
      {"a missing continuation byte", {0xE2, 0x82, 'A'}, std::nullopt, 0},
      {"cut short", {0xE2, 0x82}, std::nullopt, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    std::size_t at = 0;
    EXPECT_EQ(util::next_utf8(test.bytes, at), test.code_point);
    if (test.code_point) {
      EXPECT_EQ(at, test.length);
    }
  }
}

TEST(Io, ReadsWholeFilesUpToALimit) {
  const kit::Scratch dir;
  const std::string big(200 * 1024 + 7, 'b');
  dir.write("big", big);
  dir.write("empty", "");
  std::filesystem::create_directory(dir / "folder");
  const auto read = [&](const char* name, std::size_t limit) {
    return util::read_file((dir / name).c_str(), limit);
  };
  const util::FileBytes whole = read("big", big.size());
  EXPECT_TRUE(whole.opened);
  EXPECT_EQ(whole.error, 0);
  EXPECT_FALSE(whole.too_long);
  EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.end()), big);
  const util::FileBytes over = read("big", big.size() - 1);
  EXPECT_TRUE(over.too_long);
  EXPECT_EQ(over.error, 0);
  EXPECT_EQ(read("empty", 0).bytes.size(), 0u);
  EXPECT_FALSE(read("empty", 0).too_long);
  const util::FileBytes missing = read("none", 10);
  EXPECT_FALSE(missing.opened);
  EXPECT_EQ(missing.error, ENOENT);
  const util::FileBytes folder = read("folder", 10);
  EXPECT_TRUE(folder.opened);
  EXPECT_EQ(folder.error, EISDIR);
}

// Writes cut short by a signal go on from where they stopped.
TEST(Io, WriteAllGoesOnAfterPartialWrites) {
  Bytes data(8 << 20);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  Bytes received;
  std::thread reader([&] {
    std::uint8_t block[4096];
    for (ssize_t got; (got = read(ends[0], block, sizeof block)) != 0;)
      if (got > 0) received.insert(received.end(), block, block + got);
  });
  // A timer's signal, without SA_RESTART, cuts blocking writes short.
  struct sigaction action {};
  action.sa_handler = [](int) {};
  struct sigaction old_action {};
  sigaction(SIGALRM, &action, &old_action);
  const itimerval every_100us{{0, 100}, {0, 100}};
  setitimer(ITIMER_REAL, &every_100us, nullptr);
  const bool written = util::write_all(ends[1], data);
  const itimerval off{};
  setitimer(ITIMER_REAL, &off, nullptr);
  sigaction(SIGALRM, &old_action, nullptr);
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == data) << received.size() << " bytes received of " << data.size();
}

TEST(Io, WriteAllFailsOnAFullDevice) {
  const int fd = open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(util::write_all(fd, Bytes(10, 1)));
  EXPECT_EQ(errno, ENOSPC);
  close(fd);
}

}  // namespace
