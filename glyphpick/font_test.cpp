#include "font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "font_builder.h"

namespace {

font::Bytes bytes_of(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

TEST(Font, RecordIsRowsTwoToTenWithRowsFourSixAndSevenTwice) {
  const std::string file = kit::build({32, 32, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
  EXPECT_EQ(font::Font(bytes_of(file)).record(' '),
            (font::Record{0x02, 0x03, 0x04, 0x04, 0x05, 0x06, 0x06, 0x07, 0x07, 0x08, 0x09, 0x0A}));
}

TEST(Font, GlyphOfListedByteCIsInSlotCMinus32) {
  // Codes 40 to 60, glyph k's rows starting at 40 + k, 11 rows each.
  const kit::Fnt fnt = kit::Fnt::numbered(40, 60, 11);
  const std::string file = kit::build(fnt);
  const font::Font font(bytes_of(file));
  EXPECT_EQ(font.range().first, 40);
  EXPECT_EQ(font.range().last, 60);
  struct Case {
    std::uint8_t c;
    std::optional<std::size_t> offset;
  };
  const Case cases[] = {
      {0, std::nullopt},           // below the space: before the table
      {31, std::nullopt},          // likewise
      {32, fnt.glyph_offset(40)},  // slot 0 holds the font's first code
      {52, fnt.glyph_offset(60)},  // slot 20, the last code's entry
      {53, std::nullopt},          // past the last code's slot
      {255, std::nullopt},         // far past it
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.c);
    EXPECT_EQ(font.glyph_offset(test.c), test.offset);
    EXPECT_EQ(font.record(test.c)[0], test.offset ? test.c + 8 + 2 : 0) << "row 2 of the glyph";
  }
}

// Fonts whose header or table reach nowhere sensible, or end early.
TEST(Font, OddAndShortFontsGiveGlyphsOnlyWhereTheTableHasThem) {
  const std::string whole = kit::build(kit::Fnt::numbered(32, 34, 11));
  std::string backwards = std::string(3000, '\x01');
  backwards[95] = static_cast<char>(200);  // first code 200
  backwards[96] = 10;                      // last code 10
  struct Case {
    const char* what;
    std::string file;
    int first, last;
    int glyphs;  // how many of codes 32, 33, 34 have one
  };
  const Case cases[] = {
      {"empty file", "", 0, 0, 0},
      {"last code before the first", backwards, 200, 10, 0},
      {"ends before the last code", whole.substr(0, 96), 32, 0, 0},
      {"entry 0 cut in its offset", whole.substr(0, 121), 32, 34, 0},
      {"entry 0 whole", whole.substr(0, 122), 32, 34, 1},
      {"entry 2 cut short", whole.substr(0, 129), 32, 34, 2},
      {"all three entries", whole.substr(0, 130), 32, 34, 3},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const font::Font font(bytes_of(test.file));
    EXPECT_EQ(font.range().first, test.first);
    EXPECT_EQ(font.range().last, test.last);
    for (int c = 0; c < 256; ++c)
      EXPECT_EQ(font.glyph_offset(static_cast<std::uint8_t>(c)).has_value(),
                c >= 32 && c < 32 + test.glyphs)
          << c;
  }
}

TEST(Font, GlyphRowsPastTheFileReadAsZeros) {
  const kit::Fnt fnt = kit::Fnt::numbered(32, 32, 11);
  const std::string whole = kit::build(fnt);
  // Keep the glyph's rows 0 to 4 only.
  const std::string cut = whole.substr(0, fnt.glyph_offset(32) + 5);
  EXPECT_EQ(font::Font(bytes_of(cut)).record(' '),
            (font::Record{34, 35, 36, 36, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The highest offset glyphpick can meet: the glyph's last row is the last
// byte it ever reads of a font.
TEST(Font, GlyphAtTheHighestOffsetEndsAtTheReach) {
  std::string file = kit::build(kit::Fnt::numbered(32, 32, 11));
  file[120] = file[121] = '\xFF';
  file.resize(font::reach);
  file[0xFFFF + 2] = 2;
  file[font::reach - 1] = 10;
  const font::Font font(bytes_of(file));
  EXPECT_EQ(font.glyph_offset(' '), 0xFFFF);
  EXPECT_EQ(font.record(' '), (font::Record{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}));
}

TEST(Font, NominalPositionIsThatOfTheNominalLayout) {
  EXPECT_EQ(font::nominal_position(0), 0x02BBu);
  EXPECT_EQ(font::nominal_position(' '), 0x03FBu);
  EXPECT_EQ(font::nominal_position(233), 0x0BD5u);
  EXPECT_EQ(font::nominal_position(255), 0x0CB1u);
}

TEST(Font, ReadUpToStopsAtEndOfFileOrBuffer) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "abcdef", 6), 6);
  std::vector<std::uint8_t> buffer(4);
  const font::Read full = font::read_up_to(ends[0], buffer);
  EXPECT_EQ(full.bytes.size(), 4u);
  EXPECT_FALSE(full.failed);
  close(ends[1]);
  const font::Read rest = font::read_up_to(ends[0], buffer);
  EXPECT_EQ(rest.bytes.size(), 2u) << "the rest, then end of file";
  EXPECT_FALSE(rest.failed);
  close(ends[0]);
  EXPECT_TRUE(font::read_up_to(ends[0], buffer).failed) << "a closed descriptor";
}

TEST(Font, WriteAllReportsAFullDevice) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::vector<std::uint8_t> records(24, 1);
  EXPECT_FALSE(font::write_all(full, records));
  close(full);
}

}  // namespace
