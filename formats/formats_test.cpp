// Tests of the formats' recognition: each kind of file is claimed by its own
// format alone, and text that is no font by none.
#include "formats.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "font_builder.h"
#include "run.h"
#include "yaff_grammar.h"

namespace {

using namespace std::string_literals;
using formats::Format;

std::optional<Format> recognised(const std::string& bytes) {
  return formats::recognise(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

TEST(Formats, EachFormatIsToldByItsBytes) {
  kit::Fnt font{.first = 32, .last = 33, .glyphs = {std::string(12, '\0'), std::string(12, 'x')}};
  std::string fnt3 = kit::build(font);
  fnt3[1] = 3;
  const std::string row32(32, '0');
  const struct {
    const char* what;
    std::string bytes;
    Format format;
  } cases[] = {
      {"gzip", "\x1F\x8B\x08\x00rest"s, Format::gzip},
      {"PSF1", "\x36\x04\x02\x10"s + std::string(16, '\xFF'), Format::psf1},
      {"PSF2", "\x72\xB5\x4A\x86"s + std::string(28, '\0'), Format::psf2},
      {"BDF", "STARTFONT 2.1\nFONT x\n", Format::bdf},
      {"PCF",
       "\x01"
       "fcp\x0D\x00\x00\x00"s,
       Format::pcf},
      {"FNT 2.0 from the builder", kit::build(font), Format::fnt2},
      {"FNT 3.0", fnt3, Format::fnt3},
      {"a Windows program file", "MZ\x90\x00\x03"s, Format::fon},
      {"TrueType by its version", "\x00\x01\x00\x00\x00\x0C"s, Format::truetype},
      {"TrueType of a Macintosh", "true\x00\x0C"s, Format::truetype},
      {"OpenType", "OTTO\x00\x0C"s, Format::opentype},
      {"a collection", "ttcf\x00\x01\x00\x00"s, Format::collection},
      {"WOFF 2", "wOF2OTTO\x00\x00"s, Format::woff},
      // The yaff fontprep writes: comments, then its properties, then glyphs.
      {"yaff with properties",
       "# made by hand\n\nfamily: Mini\nencoding: CP437\n\n0x41:\n    .@.\n", Format::yaff},
      {"yaff with a value over several lines",
       "notice:\n  Drawn by hand.\n  Free to use.\nfamily: Mini\n'A':\n  @@\n", Format::yaff},
      {"yaff of a label and rows", "'A':\n    .@@.\n    @..@\n", Format::yaff},
      {"yaff of a bare one-character label", "A:\n    .@\n", Format::yaff},
      {"yaff of a one-digit decimal label", "7:\n    .@\n", Format::yaff},
      {"yaff of labels, a comment between, a grey row", "levels: 16\n0x41:\n# a\nu+0041:\n  .@7.\n",
       Format::yaff},
      {"yaff after other properties", "my-key: 1\nlevels: 16\n0x41:\n  .E\n", Format::yaff},
      // Its reader says what is wrong with a number of levels it does not take.
      {"yaff of levels no yaff takes", "levels: 9\n0x41:\n  .8\n", Format::yaff},
      // Recognised by its first glyph, whatever defects come after it.
      {"yaff with a defect after its glyph", "'A':\n  @@\n  @x\n", Format::yaff},
      {"yaff with blanks after its label and its rows", "0x41:  \t\n    @@  \n", Format::yaff},
      {"yaff with a byte order mark and CRLF",
       "\xEF\xBB\xBF"
       "0x41:\r\n    @@\r\n",
       Format::yaff},
      // Its glyphs are no .hex lines: only the yaff reader reads it.
      {"yaff whose first property is also a .hex line", "abcd:" + row32 + "\n'A':\n    @@\n",
       Format::yaff},
      {"Unifont .hex, 8 wide", "0041:" + row32 + "\n0042:" + row32 + "\n", Format::unifont_hex},
      {"Unifont .hex, 16 wide, a 6-digit code", "01F600:" + row32 + row32 + "\r\n",
       Format::unifont_hex},
      {"Unifont .hex after a byte order mark and empty lines",
       "\xEF\xBB\xBF\n\r\n0041:" + row32 + "\r", Format::unifont_hex},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(recognised(test.bytes), test.format);
  }
}

TEST(Formats, TextThatIsNoFontIsNone) {
  const std::string row32(32, '0');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"a markdown page: prose with a colon", "# The kit\n\nSmall programs: its glyph file\n"},
      {"a password file: key-like fields", "root:x:0:0:root:/root:/bin/bash\nbin:x:2:2::/:\n"},
      {"a label over prose", "Notes:\n    remember the milk\n"},
      // A line of prose ends the search before any glyph after it.
      {"prose with a colon before a glyph", "Dear reader: hello\n'A':\n    @@\n"},
      {"a label over nothing", "Notes:\n\nmore text\n"},
      {"other properties alone", "colour: red\nshape: round\n"},
      {"yaff's own properties alone", "family: Mini\nencoding: CP437\n"},
      // Texts of "key: value" lines, some of yaff's own keys among them.
      {"a copyright file",
       "Format: https://example.org/copyright-format/1.0/\nUpstream-Name: kit\n\n"
       "Files: *\nCopyright: 2001 A. Person\nLicense: ISC\n Permission to use.\n .\n "
       "More words.\n"},
      {"a copyright file of a size", "Size: 12\nComment:\n words\n"},
      {"YAML", "services:\n  web:\n    image: nginx\n"},
      {"mail headers",
       "From: a@example.org\nTo: b@example.org\nSubject: the font\nDate: today\n\nHello.\n"},
      {"a label over a grey row with no levels", "0x41:\n  0F70\n"},
      {"ink and paper past the first 64 KiB",
       "family: x\n" + std::string(64 << 10, '\n') + "'A':\n  @@\n"},
      {"hex of 31 digits", "0041:" + std::string(31, '0') + "\n"},
      {"hex of a 3-digit code", "041:" + row32 + "\n"},
      {"hex of a 7-digit code", "0000041:" + row32 + "\n"},
      {"hex with a stray letter", "0041:" + std::string(31, '0') + "G\n"},
      {"hex after a comment", "# a font\n0041:" + row32 + "\n"},
      {"empty lines alone", "\n\r\n\r"},
      {"a glyph file of records", std::string(24, '\x18')},
      // "STARTFONT:" over a row looks like BDF and like yaff: neither is guessed.
      {"claimed by two formats", "STARTFONT:\n    @@\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(recognised(test.bytes), std::nullopt);
  }
}

// A file is a font where the header its signature starts holds together;
// one that only starts as a font does, as a glyph file's records may, is
// none. Here each header is cut to the first bytes of a file of its size.
TEST(Formats, AFontIsAHeaderThatHoldsTogether) {
  const auto le32 = [](std::uint32_t value) {
    std::string bytes;
    for (int n = 0; n < 4; ++n) bytes += static_cast<char>(value >> (8 * n));
    return bytes;
  };
  const auto be32 = [](std::uint32_t value) {
    std::string bytes;
    for (int n = 3; n >= 0; --n) bytes += static_cast<char>(value >> (8 * n));
    return bytes;
  };
  const std::string psf2 =
      "\x72\xB5\x4A\x86"s + le32(0) + le32(32) + le32(0) + le32(2) + le32(8) + le32(8) + le32(8);
  const std::string mz = "MZ" + std::string(0x3A, '\0') + le32(0x40);
  // One table, "cmap", of 4 bytes from byte 28.
  const std::string sfnt_of_one =
      "\x00\x01\x00\x00\x00\x01"s + std::string(6, '\0') + "cmap" + be32(0) + be32(28) + be32(4);
  const struct {
    const char* what;
    std::string start;
    std::uint64_t size;
    std::optional<Format> format;
  } cases[] = {
      {"gzip of a console font", kit::stored_gzip(psf2 + std::string(16, '\x18')),
       kit::stored_gzip(psf2 + std::string(16, '\x18')).size(), Format::gzip},
#ifdef KIT_ZLIB
      // gzip data is a font where it decompresses to one of another format.
      {"gzip of text", kit::stored_gzip("milk\n"), kit::stored_gzip("milk\n").size(), std::nullopt},
      {"gzip of gzip of a console font",
       kit::stored_gzip(kit::stored_gzip(psf2 + std::string(16, '\x18'))),
       kit::stored_gzip(kit::stored_gzip(psf2 + std::string(16, '\x18'))).size(), std::nullopt},
      {"gzip cut short", "\x1F\x8B\x08\x00"s + std::string(14, '\0'), 18, std::nullopt},
#endif
      {"gzip shorter than its header and trailer", "\x1F\x8B\x08\x00"s + std::string(8, '\0'), 12,
       std::nullopt},
      {"gzip of reserved flags", "\x1F\x8B\x08\x80"s + std::string(20, '\0'), 24, std::nullopt},
      {"gzip not deflated", "\x1F\x8B\x07\x00"s + std::string(20, '\0'), 24, std::nullopt},
      {"PSF1 of 256 glyphs", "\x36\x04\x00\x08"s, 4 + 256 * 8, Format::psf1},
      {"PSF1 of 512 glyphs", "\x36\x04\x01\x08"s, 4 + 512 * 8, Format::psf1},
      {"PSF1 shorter than its glyphs", "\x36\x04\x01\x08"s, 4 + 256 * 8, std::nullopt},
      {"PSF1 of an unknown mode", "\x36\x04\x10\x08"s, 4 + 512 * 8, std::nullopt},
      {"PSF2", psf2, 32 + 16, Format::psf2},
      {"PSF2 shorter than its glyphs", psf2, 32 + 15, std::nullopt},
      {"PSF2 of no header", "\x72\xB5\x4A\x86"s + std::string(28, '\0'), 64, std::nullopt},
      {"PCF of one table",
       "\x01"
       "fcp"s +
           le32(1),
       24, Format::pcf},
      {"PCF of no table",
       "\x01"
       "fcp"s +
           le32(0),
       24, std::nullopt},
      {"PCF shorter than its tables",
       "\x01"
       "fcp"s +
           le32(2),
       24, std::nullopt},
      {"a .fon file", mz + "NE", 0x42, Format::fon},
      {"a Windows program file", mz + "PE\0\0"s, 0x44, Format::fon},
      {"MZ and nothing the header names", mz + "XX", 0x42, std::nullopt},
      {"MZ of a record", "MZ\x90\x00\x03"s + std::string(7, '\0'), 12, std::nullopt},
      {"TrueType", sfnt_of_one + "abcd", 32, Format::truetype},
      {"TrueType whose table passes its end", sfnt_of_one + "abc", 31, std::nullopt},
      {"TrueType of no table", "\x00\x01\x00\x00\x00\x00"s + std::string(6, '\0'), 12,
       std::nullopt},
      {"TrueType's version before a glyph's rows",
       "\x00\x01\x00\x00\x00\x01\x18\x3C\x66\x7E\x66\x00"s + std::string(16, '\x18'), 28,
       std::nullopt},
      {"a collection of one font", "ttcf\0\1\0\0"s + be32(1) + be32(16) + sfnt_of_one, 48,
       Format::collection},
      {"a collection of no font", "ttcf\0\1\0\0"s + be32(0) + std::string(12, '\0'), 24,
       std::nullopt},
      {"a collection of version 3", "ttcf\0\3\0\0"s + be32(1) + be32(16) + sfnt_of_one, 48,
       std::nullopt},
      {"WOFF", "wOFFOTTO"s + be32(44), 44, Format::woff},
      {"WOFF of another length", "wOF2OTTO"s + be32(44), 48, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(
        formats::font_format(
            std::span(reinterpret_cast<const std::uint8_t*>(test.start.data()), test.start.size()),
            test.size, "file"),
        test.format);
  }
}

// A yaff's pixel: a character, or two of 256 levels; paper and ink at the
// ends, written so whatever the levels, and the levels between as digits.
TEST(Formats, YaffPixelsAreThoseOfTheirLevels) {
  const struct {
    std::string pixel;
    int levels;
    std::optional<int> level;
  } cases[] = {
      {".", 2, 0},
      {"@", 2, 1},
      {"1", 2, std::nullopt},
      {".", 4, 0},
      {"1", 4, 1},
      {"2", 4, 2},
      {"@", 4, 3},
      {"3", 4, std::nullopt},
      {"0", 4, std::nullopt},
      {"1", 16, 1},
      {"E", 16, 14},
      {"e", 16, 14},
      {"@", 16, 15},
      {"F", 16, std::nullopt},
      {"G", 16, std::nullopt},
      {"..", 256, 0},
      {"01", 256, 1},
      {"FE", 256, 254},
      {"@@", 256, 255},
      {"00", 256, std::nullopt},
      {"FF", 256, std::nullopt},
      {".@", 256, std::nullopt},
      {"1", 256, std::nullopt},
      {"1", 8, std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.pixel + " of " + std::to_string(test.levels));
    EXPECT_EQ(formats::yaff_level(test.pixel, test.levels), test.level);
  }
  EXPECT_TRUE(formats::yaff_row("..7F@@", 256));
  EXPECT_FALSE(formats::yaff_row("..7F@", 256));
}

// A file named .yaff or .yaff.gz is yaff whatever its text starts with;
// gzip data stays gzip, to be read as yaff once decompressed.
TEST(Formats, AYaffIsToldByItsNameToo) {
  const std::string far = std::string(64 << 10, '\n') + "'A':\n  @@\n";
  const auto of = [](const std::string& bytes, std::string_view name) {
    return formats::recognise(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name);
  };
  EXPECT_EQ(of(far, "x.yaff"), Format::yaff);
  EXPECT_EQ(of(far, "x.yaff.gz"), Format::yaff);
  EXPECT_EQ(of(far, "x.txt"), std::nullopt);
  EXPECT_EQ(of("\x1F\x8B\x08\x00rest"s, "x.yaff.gz"), Format::gzip);
}

// The start of a TrueType font whose table directory names `tags`, each
// table of 1 byte but those of `empty`.
std::string sfnt(const std::vector<std::string>& tags, const std::string& empty = "") {
  std::string bytes =
      "\x00\x01\x00\x00"s + '\0' + static_cast<char>(tags.size()) + std::string(6, '\0');
  for (const std::string& tag : tags)
    bytes += tag + std::string(11, '\0') + (tag == empty ? '\0' : '\1');
  return bytes;
}

TEST(Formats, FontsOfBitmapsAloneAreToldByTheirTables) {
  const struct {
    const char* what;
    std::string bytes;
    bool bitmaps_alone;
  } cases[] = {
      {"bitmaps alone", sfnt({"OS/2", "EBDT", "EBLC", "cmap", "head"}), true},
      {"bitmaps and no glyph outlines", sfnt({"EBDT", "EBLC", "glyf", "loca"}, "glyf"), true},
      {"colour bitmaps alone", sfnt({"CBDT", "CBLC", "cmap"}), true},
      {"Apple's bitmaps alone", sfnt({"bdat", "bloc", "cmap"}), true},
      {"outlines and bitmaps", sfnt({"EBDT", "EBLC", "glyf", "loca"}), false},
      {"CFF outlines and bitmaps", sfnt({"CFF ", "EBDT"}), false},
      {"CFF2 outlines and bitmaps", sfnt({"CFF2", "EBDT"}), false},
      {"outlines alone", sfnt({"cmap", "glyf", "loca"}), false},
      {"neither", sfnt({"cmap", "head"}), false},
      {"a directory cut short", sfnt({"EBDT", "EBLC", "glyf"}).substr(0, 12 + 2 * 16), false},
      {"a header cut short", "\x00\x01\x00\x00"s, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(formats::bitmaps_alone(std::span(
                  reinterpret_cast<const std::uint8_t*>(test.bytes.data()), test.bytes.size())),
              test.bitmaps_alone);
  }
}

// An operand names its own file where there is one, else NAME.fnt where
// that is there, else itself, for the failure to name; whatever errno a
// call before left, here ENOENT where the operand's file is found and
// another where neither file is.
TEST(Formats, AnOperandNamesItsFileOrElseItsFont) {
  kit::Scratch dir;
  dir.write("both", "records");
  dir.write("both.fnt", "a font");
  dir.write("font.fnt", "a font");
  std::filesystem::create_directory(dir / "folder");
  dir.write("folder.fnt", "a font");
  std::filesystem::create_directory(dir / "bare");
  const struct {
    const char* operand;
    int stale_errno;
    std::string file;
  } cases[] = {
      {"both", ENOENT, "both"},          // the file itself, not its font
      {"font", 0, "font.fnt"},           // no such file: its font
      {"font", EACCES, "font.fnt"},      //
      {"folder", ENOENT, "folder.fnt"},  // a folder is no file to show
      {"bare", ENOENT, "bare"},          // a folder with no font beside it
      {"missing", EACCES, "missing"},    // neither file: the name as typed
      {"missing", ENOENT, "missing"},    //
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.operand) + ", errno " + std::to_string(test.stale_errno));
    errno = test.stale_errno;
    EXPECT_EQ(formats::font_file((dir / test.operand).string()), (dir / test.file).string());
  }
  EXPECT_EQ(formats::font_file("-"), "-");
}

}  // namespace
