// Tests of the helpers the kit's programs share.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "bytes.h"
#include "first_few.h"
#include "io.h"
#include "options.h"
#include "output.h"
#include "run.h"
#include "utf8.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A list cut short names its first items as far as the bound allows, the
// first even past it where the bound says so, and counts the rest, of the
// items it has or of more it was told of.
TEST(FirstFew, NamesTheFirstItemsAndCountsTheRest) {
  const std::vector<std::string> items = {"one", "two", "three", "four"};
  const auto item = [&](std::size_t n) { return items[n]; };
  const auto within = [](std::size_t width) {
    return [width](const std::string& text, std::size_t) { return text.size() <= width; };
  };
  const struct {
    const char* what;
    std::size_t available, total, width;
    const char* noun;
    std::string text;
  } cases[] = {
      {"all fit", 4, 4, 100, "", "one, two, three, four"},
      {"the bound reached exactly", 4, 4, 8, "", "one, two and 2 more"},
      {"a byte short of the next", 4, 4, 14, "", "one, two and 2 more"},
      {"none fits", 4, 4, 2, "", ""},
      {"none to name", 0, 0, 100, "", ""},
      {"more than are given", 2, 10, 100, "", "one, two and 8 more"},
      {"a noun for the rest", 4, 4, 3, "glyphs", "one and 3 more glyphs"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(
        util::first_few(test.available, test.total, ", ", item, within(test.width), test.noun),
        test.text);
  }
  // The bound is asked of each text with the count it names.
  std::vector<std::size_t> asked;
  util::first_few(4, 4, " ", item, [&](const std::string&, std::size_t shown) {
    asked.push_back(shown);
    return shown < 3;
  });
  EXPECT_EQ(asked, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(util::more(0), "");
  EXPECT_EQ(util::more(1, "glyphs"), " and 1 more glyphs");
}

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

// A big-endian field of each width, most significant byte first, written
// between bytes it leaves alone and read back; the bits past its width are
// dropped.
TEST(Bytes, BigEndianFieldsOfEachWidth) {
  const struct {
    std::size_t width;
    Bytes written;        // 0x12345678 at byte 1
    std::uint32_t field;  // as read back
  } cases[] = {
      {1, {0xEE, 0x78, 0xEE}, 0x78},
      {2, {0xEE, 0x56, 0x78, 0xEE}, 0x5678},
      {3, {0xEE, 0x34, 0x56, 0x78, 0xEE}, 0x345678},
      {4, {0xEE, 0x12, 0x34, 0x56, 0x78, 0xEE}, 0x12345678},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.width);
    Bytes written(test.width + 2, 0xEE);
    util::put_big_endian(written, 1, test.width, 0x12345678);
    EXPECT_EQ(written, test.written);
    EXPECT_EQ(util::big_endian(written, 1, test.width), test.field);
  }
}

TEST(Bytes, InkMostSignificantBitLeftmostAcrossBytes) {
  const Bytes row = {0x81, 0x40};  // #......# .#......
  std::string drawn;
  for (std::size_t column = 0; column < 16; ++column) drawn += util::ink(row, column) ? '#' : '.';
  EXPECT_EQ(drawn, "#......#.#......");
  // Setting pixels makes the same row, leaving the others as they are.
  Bytes set = {0x00, 0x00};
  for (const std::size_t column : {0, 7, 9, 9}) util::put_ink(set, column);
  EXPECT_EQ(set, row);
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

// A message shows what a terminal would act on as an escape, and quotes at
// most 60 bytes of input, cut where a character starts.
TEST(Utf8, MessagesShowControlsAsEscapes) {
  const struct {
    const char* what;
    std::string text, name, excerpt;  // as given, by shown_name, by excerpt
  } cases[] = {
      {"plain text and letters beyond ASCII", "Caf\xC3\xA9 Mono", "Caf\xC3\xA9 Mono",
       "Caf\xC3\xA9 Mono"},
      {"a line feed and a tab", "a\nb\tc", "a\\x0Ab\\x09c", "a\\x0Ab\\x09c"},
      {"ESC, VT and DEL", "\x1B[2J\x0B\x7F", "\\x1B[2J\\x0B\\x7F", "\\x1B[2J\\x0B\\x7F"},
      {"C1 controls, the first and the last among them", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F",
       "\\u0080\\u0085\\u009B\\u009F", "\\u0080\\u0085\\u009B\\u009F"},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\u2028b\\u2029", "a\\u2028b\\u2029"},
      {"bytes that are not UTF-8", "na\xFFme\x9B", "na\\xFFme\\x9B", "na\\xFFme\\x9B"},
      // So that no name reads as the escape of another's line feed.
      {"a backslash", "n\\x0Al", "n\\\\x0Al", "n\\\\x0Al"},
      {"a text of exactly 60 bytes, quoted whole", std::string(60, 'x'), std::string(60, 'x'),
       std::string(60, 'x')},
      {"a long text, cut before a character", std::string(59, 'x') + "\xC3\xA9" + "tail",
       std::string(59, 'x') + "\xC3\xA9" + "tail", std::string(59, 'x') + "..."},
      {"a long text of controls: 60 bytes quoted", std::string(100, '\n'),
       [] {
         std::string escaped;
         for (int n = 0; n < 100; ++n) escaped += "\\x0A";
         return escaped;
       }(),
       [] {
         std::string escaped;
         for (int n = 0; n < 60; ++n) escaped += "\\x0A";
         return escaped + "...";
       }()},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(util::shown_name(test.text), test.name);
    EXPECT_EQ(util::excerpt(test.text), test.excerpt);
  }
}

// A long name keeps its start and the longer part of its end, cut where a
// character or an escape starts, in as many bytes as given.
TEST(Utf8, LongNamesKeepTheirStartAndEnd) {
  const struct {
    const char* what;
    std::string shown, shortened;  // within 20 bytes
  } cases[] = {
      {"a name that fits", "fonts/vga8.psf.gz", "fonts/vga8.psf.gz"},
      {"a name of exactly 20 bytes", std::string(20, 'x'), std::string(20, 'x')},
      {"a path", "/usr/share/consolefonts/Lat15-VGA8.psf.gz", "/usr/...-VGA8.psf.gz"},
      {"letters of two bytes",
       [] {
         std::string name;
         for (int n = 0; n < 12; ++n) name += "\xC3\xA9";
         return name + ".ttf";
       }(),
       "\xC3\xA9\xC3\xA9...\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.ttf"},
      {"escapes",
       [] {
         std::string name;
         for (int n = 0; n < 10; ++n) name += "\\x0A";
         return name;
       }(),
       "\\x0A...\\x0A\\x0A\\x0A"},
      // Longer than a third of the bytes kept, the first escape goes.
      {"escapes of C1 controls", "\\u0085\\u0085\\u0085\\u0085a.ttf", "...\\u0085\\u0085a.ttf"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(util::shortened(test.shown, 20), test.shortened);
    EXPECT_LE(util::shortened(test.shown, 20).size(), 20u);
  }
}

// A name in a command to copy is one word to the shell, and no option, in
// one line: bash reads it back as the name.
TEST(Utf8, ShellWordsQuoteWhatTheShellWouldSplit) {
  const struct {
    const char* what;
    std::string name, word;
  } cases[] = {
      {"a plain name", "fonts/vga8.psf.gz", "fonts/vga8.psf.gz"},
      {"letters beyond ASCII", "Caf\xC3\xA9.ttf", "Caf\xC3\xA9.ttf"},
      {"a name that starts with a dash", "-c.ttf", "./-c.ttf"},
      {"a blank", "my font.ttf", "'my font.ttf'"},
      {"a quote", "it's.bdf", "'it'\\''s.bdf'"},
      {"the shell's own characters", "a;b$(c)*.bdf", "'a;b$(c)*.bdf'"},
      {"a backslash", "a\\x0Ab", "'a\\x0Ab'"},
      {"a line feed, a backslash and a quote", "n\nl\\'s", "$'n\\x0Al\\\\\\'s'"},
      {"a C1 control and a byte that is not UTF-8", "a\xC2\x85\xFF", "$'a\\xC2\\x85\\xFF'"},
      {"nothing", "", "''"},
  };
  const std::string bash = "/bin/bash";
  const bool have_bash = std::filesystem::exists(bash);
  const kit::Scratch dir;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(util::shell_word(test.name), test.word);
    if (!have_bash || test.word.starts_with("./")) continue;
    EXPECT_EQ(kit::run({.program = bash, .args = {"-c", "printf %s " + test.word}}, dir.path()),
              (kit::Outcome{.out = test.name, .status = 0}));
  }
}

// A line longer than 200 bytes cuts the names in it, each to "..." and its
// end, so that the words around them stay whole; a short line is as it is.
TEST(Utf8, LongNamesAreCutToFitALine) {
  const std::string path = std::string(300, 'a') + "/x.ttf";
  const std::vector<std::string> names = {path, "x.ttf"};
  EXPECT_EQ(util::fitted_line("Failed to open " + path + ": No such file", names),
            "Failed to open ..." + path.substr(path.size() - 168) + ": No such file");
  EXPECT_EQ(util::fitted_line("x.ttf is no font", names), "x.ttf is no font");
  // Every place of a name is cut alike, and a cut keeps whole characters.
  // The cut falls within the é: it starts after it.
  const std::string accented = std::string(100, 'b') + "\xC3\xA9" + std::string(21, 'c') + "/y.bdf";
  const std::string line = path + " and " + accented + " and " + path + " and words";
  const std::string fitted = util::fitted_line(line, std::vector<std::string>{path, accented});
  EXPECT_LE(fitted.size(), util::longest_line);
  EXPECT_TRUE(fitted.starts_with("...a")) << fitted;
  EXPECT_NE(fitted.find("/x.ttf and ...ccc"), std::string::npos) << fitted;
  EXPECT_EQ(util::shown_name(fitted), fitted) << "no byte of a character cut off";
  EXPECT_NE(fitted.find("/y.bdf and ...a"), std::string::npos) << fitted;
  EXPECT_TRUE(fitted.ends_with("/x.ttf and words")) << fitted;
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

// A pipe that gives its bytes a few at a time is read to its end, not to
// its first short read.
TEST(Io, ReadsAPipeWhoseBytesComeOneAtATime) {
  const kit::Scratch dir;
  const std::filesystem::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader that stops early fails the test, not the writer by SIGPIPE.
  const auto pipe_signal = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&] {
    const int fd = open(fifo.c_str(), O_WRONLY);
    for (const char byte : std::string("abc")) {
      if (write(fd, &byte, 1) != 1) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
  });
  const util::FileBytes read = util::read_file(fifo.c_str(), 10);
  writer.join();
  std::signal(SIGPIPE, pipe_signal);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "abc");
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

// What an output's name held before and after a write through util::Output.
struct Written {
  int error;
  std::filesystem::file_type type;  // of the name itself, a link not followed
  std::string bytes;                // of the file it names, if a regular one
};

class Outputs : public ::testing::Test {
 protected:
  kit::Scratch dir;
  const Bytes bytes = {'P', 'N', 'G', 0, 0xFF, '\n'};

  Written write(const std::string& name) {
    const int error = util::write_output((dir / name).string(), bytes);
    const auto type = std::filesystem::symlink_status(dir / name).type();
    std::string content;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(dir / name, ignored)) content = *dir.read(name);
    return {error, type, content};
  }

  // The names in the folder: no temporary file may be left among them.
  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      list.push_back(entry.path().filename());
    std::ranges::sort(list);
    return list;
  }
};

// A regular file, or a name not taken, is replaced whole, keeping an
// existing file's mode; a link is followed and the file it names replaced.
TEST_F(Outputs, ReplacesFilesWholeAndFollowsLinks) {
  using std::filesystem::perms;
  const std::string written(bytes.begin(), bytes.end());
  dir.write("old", "an older, longer file");
  const perms old_mode = perms::owner_read | perms::owner_write | perms::others_read;
  std::filesystem::permissions(dir / "old", old_mode);
  dir.write("target", "the link's file");
  std::filesystem::create_symlink("target", dir / "link");
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink("made", dir / "sub/dangling");
  std::filesystem::create_symlink("loop", dir / "loop");
  const mode_t mask = umask(022);
  EXPECT_EQ(write("new").bytes, written);
  umask(mask);
  EXPECT_EQ(std::filesystem::status(dir / "new").permissions(),
            perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
  EXPECT_EQ(write("old").bytes, written);
  EXPECT_EQ(std::filesystem::status(dir / "old").permissions(), old_mode);
  EXPECT_EQ(write("link").type, std::filesystem::file_type::symlink);
  EXPECT_EQ(dir.read("target"), written);
  // A link to a name not taken makes that file, named from the link's folder.
  EXPECT_EQ(write("sub/dangling").type, std::filesystem::file_type::symlink);
  EXPECT_EQ(dir.read("sub/made"), written);
  EXPECT_EQ(write("loop").error, ELOOP);
  // A name as long as a name may be leaves room for the temporary one.
  const std::string longest(255, 'n');
  EXPECT_EQ(write(longest).bytes, written);
  EXPECT_EQ(names(),
            (std::vector<std::string>{"link", "loop", "new", longest, "old", "sub", "target"}));
}

// A file the caller may not write is refused, as writing into it would be,
// and kept; root may write any file, and replaces it.
TEST_F(Outputs, RefusesAFileTheCallerMayNotWrite) {
  dir.write("locked", "a file of its owner's");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read);
  const bool root = geteuid() == 0;
  const Written written = write("locked");
  EXPECT_EQ(written.error, root ? 0 : EACCES);
  EXPECT_EQ(written.bytes,
            root ? std::string(bytes.begin(), bytes.end()) : "a file of its owner's");
  EXPECT_EQ(names(), (std::vector<std::string>{"locked"}));
}

// A folder is refused, and nothing is written where there is no folder.
TEST_F(Outputs, RefusesAFolderAndAMissingFolder) {
  std::filesystem::create_directory(dir / "folder");
  EXPECT_EQ(write("folder").error, EISDIR);
  EXPECT_EQ(write("none/x").error, ENOENT);
  EXPECT_EQ(util::write_output("", bytes), ENOENT);
  EXPECT_EQ(names(), (std::vector<std::string>{"folder"}));
}

// A FIFO is written into as it stands, for the reader at its other end,
// and stays a FIFO.
TEST_F(Outputs, WritesIntoAFifo) {
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = kit::slurp(dir / "fifo"); });
  const Written written = write("fifo");
  reader.join();
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.type, std::filesystem::file_type::fifo);
  EXPECT_EQ(received, std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo"}));
}

// A device is written into and stays a device, its failure the output's:
// nodes made here of the kinds of /dev/null and /dev/full.
TEST_F(Outputs, WritesIntoADevice) {
  if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full"); !why.empty())
    GTEST_SKIP() << why;
  const struct {
    const char* name;
    int error;
  } cases[] = {{"null", 0}, {"full", ENOSPC}};
  for (const auto& [name, error] : cases) {
    SCOPED_TRACE(name);
    const Written written = write(name);
    EXPECT_EQ(written.error, error);
    EXPECT_EQ(written.type, std::filesystem::file_type::character);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"full", "null"}));
}

// A write that fails, or that is dropped, leaves the file as it was.
TEST_F(Outputs, AFailureLeavesTheFileAsItWas) {
  dir.write("old", "an older file");
  {
    util::Output output((dir / "old").string());
    ASSERT_EQ(output.error(), 0);
    EXPECT_TRUE(output.write(bytes));
    output.discard();
  }
  {
    util::Output output((dir / "old").string());
    EXPECT_TRUE(output.write(bytes));
  }  // never finished
  EXPECT_EQ(dir.read("old"), "an older file");
  EXPECT_EQ(names(), (std::vector<std::string>{"old"}));
  {
    // The name became a folder while the file was written: the renaming
    // fails, and the temporary file goes.
    util::Output output((dir / "new").string());
    EXPECT_TRUE(output.write(bytes));
    std::filesystem::create_directory(dir / "new");
    EXPECT_EQ(output.finish(), EISDIR);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"new", "old"}));
}

// A signal that ends the run while the output is written removes the
// temporary file, and the run still ends of that signal; one ignored, as
// under nohup, stays ignored.
TEST_F(Outputs, AnInterruptLeavesNothing) {
  const struct {
    int signal;
    bool ignored;
  } cases[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false},    {SIGQUIT, false},
               {SIGALRM, false}, {SIGUSR1, false}, {SIGUSR2, false},   {SIGXCPU, false},
               {SIGPIPE, false}, {SIGPROF, false}, {SIGVTALRM, false}, {SIGHUP, true}};
  for (const auto& [number, ignored] : cases) {
    SCOPED_TRACE(strsignal(number));
    dir.write("old", "an older file");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Signals that dump core leave none here.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (ignored) signal(number, SIG_IGN);
      util::Output output((dir / "old").string());
      output.write(bytes);
      raise(number);
      _exit(output.finish() == 0 ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(dir.read("old"), std::string(bytes.begin(), bytes.end()));
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
      EXPECT_EQ(dir.read("old"), "an older file");
    }
    EXPECT_EQ(names(), (std::vector<std::string>{"old"}));
  }
}

// Option failures name the word typed, wherever it stands.
TEST(Options, NameTheWordTyped) {
  enum { crop = 1, strike, codepage, check };
  const option table[] = {
      {"crop", no_argument, nullptr, crop},
      {"strike", required_argument, nullptr, strike},
      {"codepage", required_argument, nullptr, codepage},
      {"check", no_argument, nullptr, check},
      {nullptr, 0, nullptr, 0},
  };
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"-crop", "src", "name"}, "Unknown option -crop; did you mean --crop?"},
      {{"src", "name", "-str"}, "Unknown option -str; did you mean --strike?"},
      {{"src", "-x"}, "Unknown option -x"},
      {{"-c", "src"}, "Unknown option -c"},  // more than one option starts so
      {{"src", "--bold"}, "Unknown option --bold"},
      {{"--c=1", "src"}, "Option --c=1 is ambiguous: --crop, --codepage, --check"},
      {{"--cr=yes"}, "Option --cr=yes takes no value"},
      {{"--crop=yes"}, "Option --crop=yes takes no value"},
      {{"src", "--str"}, "Option --str needs a value"},
      // A value that looks like an option is a value.
      {{"--strike", "-x", "-y"}, "Unknown option -y"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.error);
    std::vector<std::string> words = {"/path/to/program"};
    words.insert(words.end(), test.args.begin(), test.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    optind = 0;  // getopt_long starts afresh
    opterr = 0;
    int given;
    while ((given = getopt_long(argc, argv.data(), "", table, nullptr)) != -1 && given != '?') {
    }
    ASSERT_EQ(given, '?');
    EXPECT_EQ(util::option_error(table, argc, argv.data()), test.error);
  }
}

}  // namespace
