#include "font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fnt.h"

namespace {

font::Bytes bytes_of(const std::string& file) {
  return {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()};
}

font::Record record_at(const std::string& file, std::uint8_t c) {
  const font::Bytes font = bytes_of(file);
  const auto table = font::fill_offset_table(font, font::read_character_range(font));
  return font::make_record(font::fetch_glyph(font, font::glyph_position(table, c)));
}

TEST(Font, StretchesRowsTwoToTenToTwelveRecordRows) {
  kit::Fnt one{32, 32, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}};
  EXPECT_EQ(record_at(kit::build(one), ' '),
            (font::Record{0x02, 0x03, 0x04, 0x04, 0x05, 0x06, 0x06, 0x07, 0x07, 0x08, 0x09, 0x0A}));
}

TEST(Font, GlyphPositionIsSlotOfCMinus32PlusOne) {
  // Codes 40 to 60, glyph k's rows starting at 40 + k, 11 rows each.
  const kit::Fnt fnt = kit::Fnt::numbered(40, 60, 11);
  const std::string file = kit::build(fnt);
  const font::Bytes font = bytes_of(file);
  const font::CharacterRange range = font::read_character_range(font);
  ASSERT_EQ(range.first, 40);
  ASSERT_EQ(range.last, 60);
  const font::OffsetTable table = font::fill_offset_table(font, range);

  struct Case {
    std::uint8_t c;
    std::size_t position;
  };
  const Case cases[] = {
      {0, font::no_glyph},              // below the space: before the table
      {31, font::no_glyph},             // likewise
      {32, fnt.glyph_offset(40) + 1u},  // slot 0 holds the font's first code
      {52, fnt.glyph_offset(60) + 1u},  // slot 20, the last code's entry
      {53, font::no_glyph},             // past the last code's slot
      {255, font::no_glyph},            // far past it
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.c);
    EXPECT_EQ(font::glyph_position(table, test.c), test.position);
  }
  EXPECT_EQ(record_at(file, 52)[0], 60 + 2) << "code 60's row 2";
}

TEST(Font, HighestOffsetGivesPositionAboveSixteenBits) {
  std::string file = kit::build(kit::Fnt::numbered(32, 32, 11));
  file[120] = file[121] = '\xFF';
  const font::Bytes font = bytes_of(file);
  const auto table = font::fill_offset_table(font, font::read_character_range(font));
  EXPECT_EQ(font::glyph_position(table, ' '), 0x10000u);
  EXPECT_EQ(font::fetch_glyph(font, 0x10000u), font::GlyphBuffer{}) << "past the file: zeros";
}

TEST(Font, ShortFontReadsAsZeros) {
  const std::string whole = kit::build(kit::Fnt::numbered(32, 34, 11));
  struct Case {
    std::size_t length;
    int first, last;
    std::size_t filled;
  };
  const Case cases[] = {
      {0, 0, 0, 0},      // empty file: range 0 to 0, entry 0 not there
      {96, 32, 0, 0},    // ends before the last code: last reads 0 < first
      {121, 32, 34, 0},  // entry 0 cut in its offset: not wholly read
      {122, 32, 34, 1},  // entry 0 whole
      {129, 32, 34, 2},  // entry 2 cut short
      {130, 32, 34, 3},  // all three entries
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.length);
    const font::Bytes font = bytes_of(whole).first(test.length);
    const font::CharacterRange range = font::read_character_range(font);
    EXPECT_EQ(range.first, test.first);
    EXPECT_EQ(range.last, test.last);
    EXPECT_EQ(font::fill_offset_table(font, range).filled, test.filled);
  }
}

TEST(Font, GlyphCutByEndOfFontIsPaddedWithZeros) {
  const kit::Fnt fnt = kit::Fnt::numbered(32, 32, 11);
  const std::string whole = kit::build(fnt);
  // Keep the glyph's rows 0 to 4 only.
  const std::string cut = whole.substr(0, fnt.glyph_offset(32) + 5);
  const font::GlyphBuffer glyph = font::fetch_glyph(bytes_of(cut), fnt.glyph_offset(32) + 1u);
  EXPECT_EQ(glyph, (font::GlyphBuffer{33, 34, 35, 36, 0, 0, 0, 0, 0, 0}));
}

TEST(Font, ReadUpToStopsAtEndOfFileOrBuffer) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "abcdef", 6), 6);
  std::vector<std::uint8_t> buffer(4);
  EXPECT_EQ(font::read_up_to(ends[0], buffer).size(), 4u);
  close(ends[1]);
  EXPECT_EQ(font::read_up_to(ends[0], buffer).size(), 2u) << "the rest, then end of file";
  close(ends[0]);
}

TEST(Font, WriteRecordsReportsAFullDevice) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const std::vector<std::uint8_t> records(24, 1);
  EXPECT_FALSE(font::write_records(full, records));
  close(full);
}

}  // namespace
