// End-to-end tests: the real glyphpick in a scratch folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "font_builder.h"
#include "run.h"

namespace {

using namespace std::string_literals;

// The nominal layout: codes 32 to 255, 10-byte glyphs right after the table,
// so the report's third and fourth fields agree. Glyph c's rows are c, c + 1...
const std::string nominal_font = kit::build(kit::Fnt::numbered(32, 255, 10));

// Every test gets a fixture, and so a scratch folder, of its own. glyphpick runs inside that
// folder, because it opens its list and its glyph file by relative names.
class Glyphpick : public ::testing::Test {
 protected:
  kit::Scratch dir;

  // The default argument "font" makes glyphpick open font.fnt, the name the other overload writes.
  kit::Outcome pick(std::vector<std::string> args = {"font"}) {
    return kit::run({.program = GLYPHPICK, .args = std::move(args), .argv0 = "glyphpick"},
                    dir.path());
  }
  kit::Outcome pick(const std::string& list, const std::string& font) {
    dir.write("vfon.txt", list);
    dir.write("font.fnt", font);
    return pick();
  }
  // A missing file reads as "(none)", so a comparison fails with a telling value instead of
  // passing for an empty file.
  std::string glyph_file() const { return dir.read("vexol.fon").value_or("(none)"); }
};

TEST_F(Glyphpick, ReportsAndRecordsEveryListedByte) {
  const kit::Outcome outcome = pick(" Z\xE9Z\n", nominal_font);
  // The third field is 1019 + 10 * (byte - 32): Z gives 1019 + 580 = 1599 = 0x063F, and the line
  // feed, below the space, 1019 - 220 = 799 = 0x031F. The error text ends the list with a line
  // feed of its own, after the listed one.
  EXPECT_EQ(outcome, (kit::Outcome{.out = " ,32,03FB/03FB\n"
                                          "Z,90,063F/063F\n"
                                          "\xE9,233,0BD5/0BD5\n"
                                          "Z,90,063F/063F\n"
                                          "\n,10,031F/0000\n",
                                   .err = " Z\xE9Z\n\nFirst:32, Last:255\n",
                                   .status = 0}));
  // Rows 2 to 10 of glyph Z are 92 to 99 and the next glyph's row 0, 91.
  const std::string z = "\x5C\x5D\x5E\x5E\x5F\x60\x60\x61\x61\x62\x63\x5B";
  const std::string zeros(12, '\0');
  // Nine rows fill twelve bytes because rows 4, 6 and 7 stand twice: 0x24, 0x26 and 0x27 for the
  // space.
  const std::string space = "\x22\x23\x24\x24\x25\x26\x26\x27\x27\x28\x29\x21";
  const std::string e_acute = "\xEB\xEC\xED\xED\xEE\xEF\xEF\xF0\xF0\xF1\xF2\xEA";
  EXPECT_EQ(glyph_file(), space + z + e_acute + z + zeros);
}

TEST_F(Glyphpick, SlotIsListedByteMinus32WhateverTheFirstCode) {
  // Codes 0 to 255: listed "A" (65) takes slot 33, the glyph of code 33.
  const kit::Fnt fnt = kit::Fnt::numbered(0, 255, 11);
  const kit::Outcome outcome = pick("A", kit::build(fnt));
  EXPECT_EQ(outcome.err, "A\nFirst:0, Last:255\n");
  char position[5];
  // The report counts from the byte after the offset, hence the 1.
  std::snprintf(position, sizeof position, "%04zX", fnt.glyph_offset(33) + 1);
  EXPECT_EQ(outcome.out, "A,65,0545/"s + position + "\n");
  // Row 2 of glyph 33 is 33 + 2 = 0x23; the glyph of A itself would start the record with 0x43.
  // With 11 rows to a glyph, row 10 is its own too: 33 + 10 = 0x2B.
  EXPECT_EQ(glyph_file(), "\x23\x24\x25\x25\x26\x27\x27\x28\x28\x29\x2A\x2B");
}

TEST_F(Glyphpick, BytesWithoutGlyphPositionGetZeroRecordsInTheirPlace) {
  // Codes 32 to 126: the table has slots for listed bytes 32 to 126 only.
  const kit::Fnt fnt = kit::Fnt::numbered(32, 126, 11);
  // The 95 codes and the closing entry make 96 entries, so the last glyph is at 118 + 96 * 4 + 94
  // * 11 = 1536 and is reported as 0x0601. Byte 127 would fall on the closing entry, which must
  // not count as a glyph.
  const kit::Outcome outcome = pick("\x1F~\x7F\xFF", kit::build(fnt));
  EXPECT_EQ(outcome.out,
            "\x1F,31,03F1/0000\n"   // below the space
            "~,126,07A7/0601\n"     // the last code has its entry
            "\x7F,127,07B1/0000\n"  // one past the last code
            "\xFF,255,0CB1/0000\n");
  EXPECT_EQ(outcome.status, 0);
  const std::string zeros(12, '\0');
  EXPECT_EQ(glyph_file(),
            zeros + "\x80\x81\x82\x82\x83\x84\x84\x85\x85\x86\x87\x88" + zeros + zeros);
}

TEST_F(Glyphpick, ShortFontReadsAsZerosAndStillSucceeds) {
  // Two codes and a closing entry put the glyphs at 118 + 3 * 4 = 130, and glyph 33 at 141,
  // reported as 142 = 0x008E. Its entry takes bytes 122 to 125, the offset in the last two, so a
  // length of 125 cuts that offset in half.
  const kit::Fnt fnt = kit::Fnt::numbered(32, 33, 11);
  const std::string whole = kit::build(fnt);
  struct Case {
    std::size_t length;
    std::string err;
    std::string out;
    std::string record;
  };
  const std::vector<Case> cases = {
      // An empty font: first and last read as 0.
      {0, "!\nFirst:0, Last:0\n", "!,33,0405/0000\n", std::string(12, '\0')},
      // Entry 1 (code 33) cut before its offset ends.
      {125, "!\nFirst:32, Last:33\n", "!,33,0405/0000\n", std::string(12, '\0')},
      // Glyph 33 cut after its row 3: rows 4 on read as zero.
      {fnt.glyph_offset(33) + 4, "!\nFirst:32, Last:33\n", "!,33,0405/008E\n",
       "\x23\x24\0\0\0\0\0\0\0\0\0\0"s},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.length);
    // glyphpick does not truncate the file, and two cases expect the same zeros, so a record left
    // from the case before could hide one that was not written.
    std::filesystem::remove(dir / "vexol.fon");
    EXPECT_EQ(pick("!", whole.substr(0, test.length)),
              (kit::Outcome{.out = test.out, .err = test.err, .status = 0}));
    EXPECT_EQ(glyph_file(), test.record);
  }
}

TEST_F(Glyphpick, WritesFromTheStartWithoutTruncating) {
  dir.write("vexol.fon", std::string(40, 'x'));
  ASSERT_EQ(pick("  ", nominal_font).status, 0);
  const std::string space = "\x22\x23\x24\x24\x25\x26\x26\x27\x27\x28\x29\x21";
  // Two records cover 24 of the 40 older bytes, and the other 16 stay.
  EXPECT_EQ(glyph_file(), space + space + std::string(16, 'x'));

  ASSERT_EQ(pick("", nominal_font).status, 0);
  EXPECT_EQ(glyph_file(), space + space + std::string(16, 'x')) << "an empty list changes nothing";
}

TEST_F(Glyphpick, CreatesGlyphFileForOwnerOnly) {
  ASSERT_EQ(pick("", nominal_font), (kit::Outcome{.err = "\nFirst:32, Last:255\n", .status = 0}));
  struct stat status;
  ASSERT_EQ(stat((dir / "vexol.fon").c_str(), &status), 0);
  // The mask drops the file type bits. The size of 0 below follows from the empty list: the file
  // is made by the open alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(status.st_size, 0);
}

TEST_F(Glyphpick, EchoEndsAtTheListsFirstZeroByte) {
  // The s suffix keeps the bytes after the zero in the string. Only the echo, printed as a C
  // string with a length limit, stops there.
  const kit::Outcome outcome = pick("AB\0CD"s, nominal_font);
  EXPECT_EQ(outcome.err, "AB\nFirst:32, Last:255\n");
  // Slashes are counted, not lines: each report line has one, and the list holds none that would
  // add to them.
  EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '/'), 5) << "every byte is handled";
  EXPECT_EQ(glyph_file().size(), 5 * 12u);
}

TEST_F(Glyphpick, ListOf256BytesIsHandledWhole257Refused) {
  std::string list;
  for (int c = 0; c < 256; ++c) list += static_cast<char>(c);
  const kit::Outcome whole = pick(list, nominal_font);
  EXPECT_EQ(whole.status, 0);
  // 256 lines, and the line of the line feed byte holds one more.
  EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 257);
  EXPECT_TRUE(whole.out.ends_with("\xFF,255,0CB1/0CB1\n"));
  // Bytes 0 to 31 have no glyph but still get their zero records, so record n belongs to listed
  // byte n.
  EXPECT_EQ(glyph_file().size(), 256 * 12u);

  const std::string before = glyph_file();
  EXPECT_EQ(
      pick(list + "A", nominal_font),
      (kit::Outcome{.err = "Character list VFON.TXT is longer than 256 bytes\n", .status = 1}));
  // The length is checked before the glyph file is opened, so the refused run cannot have touched
  // it.
  EXPECT_EQ(glyph_file(), before);
}

TEST_F(Glyphpick, FontNameIsUsedWholeWithFntAppended) {
  // Folder, slash, name and suffix make 200 + 1 + 200 + 4 = 405 bytes. Each part stays within the
  // 255 bytes a Linux file name may have, so the whole path can be opened.
  const std::string dir_name(200, 'd');
  std::filesystem::create_directory(dir / dir_name);
  struct Case {
    std::string name;
    std::string file;
  };
  const Case cases[] = {
      {"serif", "serif.fnt"},
      {"x.fnt", "x.fnt.fnt"},  // the suffix is added, never checked
      {std::string(75, 'a'), std::string(75, 'a') + ".fnt"},
      {dir_name + "/" + std::string(200, 'f'), dir_name + "/" + std::string(200, 'f') + ".fnt"},
  };
  dir.write("vfon.txt", "A");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    dir.write(test.file, nominal_font);
    EXPECT_EQ(
        pick({test.name}),
        (kit::Outcome{.out = "A,65,0545/0545\n", .err = "A\nFirst:32, Last:255\n", .status = 0}));
  }
}

TEST_F(Glyphpick, FontNameTheSystemCannotOpenIsNotCut) {
  // Cutting the name short would open this font instead.
  dir.write("vfon.txt", "A");
  dir.write(std::string(75, 'n') + ".fnt", nominal_font);
  // With its suffix the name has 304 bytes, more than the 255 allowed, so the open itself fails.
  EXPECT_EQ(pick({std::string(300, 'n')}),
            (kit::Outcome{.err = "A\nFailed to open input file\n", .status = 1}));
}

TEST_F(Glyphpick, FailuresBeforeWritingLeaveTheGlyphFileAsItWas) {
  struct Case {
    const char* what;
    std::function<void(kit::Scratch&)> setup;
    std::vector<std::string> args;
    std::string err;
    // A default here lets the cases leave the name out; only the one started under another name
    // sets it, to show that the usage line repeats argv[0].
    std::string argv0 = "glyphpick";
  };
  const std::vector<Case> cases = {
      {"no argument", [](kit::Scratch&) {}, {}, "Usage: glyphpick <font name>\n"},
      {"started under another name", [](kit::Scratch&) {}, {}, "Usage: ./gp <font name>\n", "./gp"},
      {"two arguments", [](kit::Scratch&) {}, {"font", "more"}, "Usage: glyphpick <font name>\n"},
      {"no list",
       [](kit::Scratch& d) { std::filesystem::remove(d / "vfon.txt"); },
       {"font"},
       "Failed to open character list VFON.TXT\n"},
      {"list is a folder",
       [](kit::Scratch& d) {
         // A folder opens for reading, so this case gets past the open and fails where the length
         // is asked for. The file has to go first, as no folder can be made under a name in use.
         std::filesystem::remove(d / "vfon.txt");
         std::filesystem::create_directory(d / "vfon.txt");
       },
       {"font"},
       "tank file: Is a directory\n"},
      {"list too long",
       [](kit::Scratch& d) { d.write("vfon.txt", std::string(257, 'A')); },
       {"font"},
       "Character list VFON.TXT is longer than 256 bytes\n"},
      {"no font", [](kit::Scratch&) {}, {"missing"}, "AZ\nFailed to open input file\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // A folder for each case keeps one setup's changes from the next. The setup runs after the
    // usual files are written, so that it can remove or replace them.
    kit::Scratch fresh;
    fresh.write("vfon.txt", "AZ");
    fresh.write("font.fnt", nominal_font);
    fresh.write("vexol.fon", "earlier glyphs");
    test.setup(fresh);
    EXPECT_EQ(
        kit::run({.program = GLYPHPICK, .args = test.args, .argv0 = test.argv0}, fresh.path()),
        (kit::Outcome{.err = test.err, .status = 1}));
    // In the last case the glyph file is already open when the font turns out to be missing; it
    // keeps its bytes because that open does not truncate.
    EXPECT_EQ(fresh.read("vexol.fon"), "earlier glyphs");
  }
}

// A font that opens but cannot be read, a folder say, fails the run before
// any record is written: a glyph file that was there keeps every byte, and
// one that was not is left empty, as the open made it.
class UnreadableFont : public Glyphpick {
 protected:
  // The run is passed as a function because it is made twice, over an old glyph file and with
  // none, each time from a freshly set state.
  void expect_failure_keeps_the_glyph_file(const std::function<kit::Outcome()>& run) {
    dir.write("vfon.txt", "AZ");
    dir.write("font.fnt", nominal_font);
    const std::optional<std::string> before[] = {"earlier records, 12 bytes each ", std::nullopt};
    for (const std::optional<std::string>& old : before) {
      SCOPED_TRACE(old ? "over an old glyph file" : "with none");
      std::filesystem::remove(dir / "vexol.fon");
      if (old) dir.write("vexol.fon", *old);
      EXPECT_EQ(run(), (kit::Outcome{.err = "AZ\nFailed to read input file\n", .status = 1}));
      // With no file before, an empty one is expected rather than none, since glyphpick opens its
      // output before the font.
      EXPECT_EQ(dir.read("vexol.fon"), old.value_or(""));
    }
  }
};

TEST_F(UnreadableFont, AFolderFailsAndWritesNoRecord) {
  // The open succeeds on a folder; it is the first read that fails.
  std::filesystem::create_directory(dir / "folder.fnt");
  expect_failure_keeps_the_glyph_file([&] { return pick({"folder"}); });
}

// The system fails the first read of the font, or the second, after a first
// that gave all of it.
TEST_F(UnreadableFont, AReadErrorFailsAndWritesNoRecord) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  // A second read follows even when the first gave the whole font: read_up_to stops only at a full
  // buffer, an error or a read of no bytes.
  for (const int failing : {1, 2}) {
    SCOPED_TRACE(failing);
    expect_failure_keeps_the_glyph_file([&] {
      return kit::run({.program = GLYPHPICK,
                       .args = {"font"},
                       .failing_read_path = (dir / "font.fnt").string(),
                       .failing_read = failing,
                       .failing_calls = "read"},
                      dir.path());
    });
  }
}

TEST_F(Glyphpick, MissingFontLeavesAnEmptyGlyphFileListMissingNone) {
  dir.write("vfon.txt", "A");
  EXPECT_EQ(pick({"missing"}),
            (kit::Outcome{.err = "A\nFailed to open input file\n", .status = 1}));
  EXPECT_EQ(dir.read("vexol.fon"), "");

  std::filesystem::remove(dir / "vfon.txt");
  // The run above made this file, and it would hide that a run without a list stops before
  // creating one.
  std::filesystem::remove(dir / "vexol.fon");
  EXPECT_EQ(pick({"missing"}).err, "Failed to open character list VFON.TXT\n");
  EXPECT_EQ(dir.read("vexol.fon"), std::nullopt);
}

TEST_F(Glyphpick, EveryPrefixOfAFontGivesOneRecordPerByte) {
  // Header, character table and glyphs, each cut at every byte.
  const std::string whole = kit::build(kit::Fnt::numbered(32, 35, 11));
  dir.write("vfon.txt", " !\"#\n");
  // The bound includes the full length, so the uncut font is tried as well. Asserts end the test
  // at the first length that fails, instead of repeating the failure for those after it.
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    dir.write("font.fnt", whole.substr(0, length));
    const kit::Outcome outcome = pick();
    ASSERT_EQ(outcome.status, 0);
    // The codes after "First:" depend on where the header is cut, so they are left out of the
    // comparison.
    ASSERT_TRUE(outcome.err.starts_with(" !\"#\n\nFirst:"));
    ASSERT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 5 + 1);
    ASSERT_EQ(glyph_file().size(), 5 * 12u);
  }
}

TEST_F(Glyphpick, UnwritableFolderFailsBeforeTheFont) {
  dir.write("vfon.txt", "A");
  dir.write("font.fnt", nominal_font);
  // Permission bits do not hold back root, so the folder is closed to writing and glyphpick is run
  // without privileges.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  // Others still need to list and enter the folder, or the run would fail at the character list
  // and never reach the output file.
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
      std::filesystem::perm_options::add);
  EXPECT_EQ(kit::run({.program = GLYPHPICK, .args = {"font"}, .unprivileged = true}, dir.path()),
            (kit::Outcome{.err = "A\nFailed to open output file\n", .status = 1}));
  EXPECT_EQ(dir.read("vexol.fon"), std::nullopt);
}

TEST_F(Glyphpick, UnwritableGlyphFileFails) {
  dir.write("vfon.txt", "A");
  dir.write("font.fnt", nominal_font);
  // A folder cannot be opened for writing, which gives the open failure; the full device below
  // opens and fails only at the write.
  std::filesystem::create_directory(dir / "vexol.fon");
  EXPECT_EQ(pick(), (kit::Outcome{.err = "A\nFailed to open output file\n", .status = 1}));

  // A glyph file on a full disk: a device node of the test's own.
  std::filesystem::remove(dir / "vexol.fon");
  if (const std::string why = kit::make_device_nodes(dir / "null", dir / "full"); !why.empty())
    GTEST_SKIP() << why;
  std::filesystem::create_symlink("full", dir / "vexol.fon");
  // The report is complete although the write fails, because the records are gathered in memory
  // and written after the last byte is reported.
  EXPECT_EQ(pick(), (kit::Outcome{.out = "A,65,0545/0545\n",
                                  .err = "A\nFirst:32, Last:255\nFailed to write output file\n",
                                  .status = 1}));
}

TEST(Example, FontIsItsDrawing) {
  // The comparison is byte for byte, so a change to the drawing, or to how fonts are built from
  // one, shows here until the stored font is rebuilt.
  const std::string drawn = kit::build(kit::parse_drawing(kit::slurp(EXAMPLE_DIR "/mini.txt")));
  EXPECT_EQ(kit::slurp(EXAMPLE_DIR "/mini.fnt"), drawn)
      << "rebuild example/mini.fnt from example/mini.txt with drawfont";
}

}  // namespace
