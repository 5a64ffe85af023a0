// Tests of the record cutter glyphpick, glyphview and the checks share:
// where it finds each listed byte's glyph and what it cuts of it, on fonts
// the tests build byte by byte.
#include "fnt_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "font_builder.h"

namespace {

fnt::Bytes bytes_of(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

TEST(RecordCutter, RecordIsRowsTwoToTenWithRowsFourSixAndSevenTwice) {
  const std::string file = kit::build({32, 32, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}});
  EXPECT_EQ(fnt::RecordCutter(bytes_of(file)).record(' '),
            (fnt::Record{0x02, 0x03, 0x04, 0x04, 0x05, 0x06, 0x06, 0x07, 0x07, 0x08, 0x09, 0x0A}));
}

TEST(RecordCutter, GlyphOfListedByteCIsInSlotCMinus32) {
  // Codes 40 to 60, glyph k's rows starting at 40 + k, 11 rows each.
  const kit::Fnt fnt = kit::Fnt::numbered(40, 60, 11);
  const std::string file = kit::build(fnt);
  const fnt::RecordCutter font(bytes_of(file));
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
TEST(RecordCutter, OddAndShortFontsGiveGlyphsOnlyWhereTheTableHasThem) {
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
    const fnt::RecordCutter font(bytes_of(test.file));
    EXPECT_EQ(font.range().first, test.first);
    EXPECT_EQ(font.range().last, test.last);
    for (int c = 0; c < 256; ++c)
      EXPECT_EQ(font.glyph_offset(static_cast<std::uint8_t>(c)).has_value(),
                c >= 32 && c < 32 + test.glyphs)
          << c;
  }
}

TEST(RecordCutter, GlyphRowsPastTheFileReadAsZeros) {
  const kit::Fnt fnt = kit::Fnt::numbered(32, 32, 11);
  const std::string whole = kit::build(fnt);
  // Keep the glyph's rows 0 to 4 only.
  const std::string cut = whole.substr(0, fnt.glyph_offset(32) + 5);
  EXPECT_EQ(fnt::RecordCutter(bytes_of(cut)).record(' '),
            (fnt::Record{34, 35, 36, 36, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// The highest offset glyphpick can meet: the glyph's last row is the last
// byte it ever reads of a font.
TEST(RecordCutter, GlyphAtTheHighestOffsetEndsAtTheReach) {
  std::string file = kit::build(kit::Fnt::numbered(32, 32, 11));
  file[120] = file[121] = '\xFF';
  file.resize(fnt::reach);
  file[0xFFFF + 2] = 2;
  file[fnt::reach - 1] = 10;
  const fnt::RecordCutter font(bytes_of(file));
  EXPECT_EQ(font.glyph_offset(' '), 0xFFFF);
  EXPECT_EQ(font.record(' '), (fnt::Record{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10}));
}

}  // namespace
