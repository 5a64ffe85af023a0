// Tests of the FNT module: the font it writes, byte for byte where the
// layout fixes the bytes, what it reads back, the checks, and the character
// sets. Offsets and values are written out here, not taken from the module.
#include "fnt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_builder.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<std::uint8_t>;

// Codes 32 to 255 where glyph c has the rows c, c + 1, ... c + 11.
fnt::Cells numbered_cells() {
  fnt::Cells cells{};
  for (std::size_t glyph = 0; glyph < cells.size(); ++glyph)
    for (std::size_t row = 0; row < 12; ++row)
      cells[glyph][row] = static_cast<std::uint8_t>(glyph + 32 + row);
  return cells;
}

const Bytes written =
    fnt::write(numbered_cells(), {.face = "Drawn", .codepage = "CP1250", .ascent = 9});

TEST(Fnt, WritesTheHeaderOfAnFnt20RasterFontByteForByte) {
  constexpr std::size_t bits = 118 + 225 * 4;
  constexpr std::size_t face = bits + 225 * 12;
  struct Field {
    std::size_t at;
    int width;
    std::uint32_t value;
  };
  const Field fields[] = {
      {0, 2, 0x0200},                              // version 2.0
      {2, 4, face + 6},                            // file size: up to the face name's NUL
      {66, 2, 0},                                  // type: raster
      {68, 2, 9},                                  // points: 12 rows at 96 dpi
      {70, 2, 96},                                 // vertical resolution
      {72, 2, 96},                                 // horizontal resolution
      {74, 2, 9},                                  // ascent
      {83, 2, 400},                                // weight: normal
      {85, 1, 238},                                // character set of CP1250
      {86, 2, 8},                                  // pixel width
      {88, 2, 12},                                 // pixel height
      {90, 1, 0x30},                               // pitch and family: modern, fixed
      {91, 2, 8},                                  // average width
      {93, 2, 8},                                  // maximum width
      {95, 1, 32},                                 // first code
      {96, 1, 255},                                // last code
      {97, 1, '?' - 32},                           // default: the question mark
      {98, 1, 0},                                  // break: the space
      {99, 2, 225},                                // bytes per row of the strike
      {105, 4, static_cast<std::uint32_t>(face)},  // face name
      {113, 4, static_cast<std::uint32_t>(bits)},  // glyph bits
  };
  Bytes header(118, 0);
  const std::string notice = "Made by fontprep from Drawn";
  std::copy(notice.begin(), notice.end(), header.begin() + 6);
  for (const Field& field : fields)
    for (int i = 0; i < field.width; ++i) header[field.at + i] = field.value >> (8 * i) & 0xFF;
  ASSERT_GE(written.size(), face + 6);
  EXPECT_EQ(Bytes(written.begin(), written.begin() + 118), header);
  // Every entry is 8 pixels wide and points at its 12 rows, the closing one
  // at a blank glyph; the face name ends the file.
  for (std::size_t glyph = 0; glyph < 225; ++glyph) {
    const std::size_t entry = 118 + glyph * 4;
    const std::size_t offset = bits + glyph * 12;
    EXPECT_EQ(written[entry] | written[entry + 1] << 8, 8) << glyph;
    EXPECT_EQ(written[entry + 2] | written[entry + 3] << 8, static_cast<int>(offset)) << glyph;
    EXPECT_EQ(written[offset], glyph < 224 ? glyph + 32 : 0) << glyph;
    EXPECT_EQ(written[offset + 11], glyph < 224 ? (glyph + 43) & 0xFF : 0) << glyph;
  }
  EXPECT_EQ(std::string(written.begin() + face, written.end()), "Drawn\0"s);
}

TEST(Fnt, ReadsBackWhatItWrote) {
  const std::optional<fnt::Header> header = fnt::read_header(written);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, 0x0200u);
  EXPECT_EQ(header->file_size, written.size());
  EXPECT_FALSE(header->vector);
  EXPECT_EQ(header->ascent, 9u);
  EXPECT_EQ(header->charset, 238u);
  EXPECT_EQ(header->pixel_height, 12u);
  EXPECT_EQ(header->first, 32u);
  EXPECT_EQ(header->last, 255u);
  // Every byte of a field counts: values that need their upper bytes.
  Bytes wide = written;
  const std::pair<std::size_t, std::uint8_t> upper_bytes[] = {
      {3, 0x01}, {4, 0x02}, {5, 0x03}, {75, 0x01}, {89, 0x01}};
  for (const auto& [at, value] : upper_bytes) wide[at] = value;
  const std::optional<fnt::Header> wide_header = fnt::read_header(wide);
  ASSERT_TRUE(wide_header);
  EXPECT_EQ(wide_header->file_size, 0x03020100u + (written.size() & 0xFF));
  EXPECT_EQ(wide_header->ascent, 0x0109u);
  EXPECT_EQ(wide_header->pixel_height, 0x010Cu);
  const fnt::Cell a{65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
  EXPECT_EQ(fnt::cell(written, 'A'), a);
  EXPECT_EQ(fnt::cell(written, 31), std::nullopt);
  EXPECT_EQ(fnt::cell(written, 256), std::nullopt) << "the closing entry is no code's";
  EXPECT_EQ(fnt::cell(Bytes(written.begin(), written.begin() + 2000), 255), std::nullopt)
      << "glyph bytes past the end";
}

// Windows keeps 31 bytes of a face name: a longer one is cut there, and
// the file ends with the name and its NUL.
TEST(Fnt, KeepsTheFirst31BytesOfAFaceName) {
  for (const std::size_t length : {30, 31, 32, 40}) {
    SCOPED_TRACE(length);
    const Bytes font =
        fnt::write({}, {.face = std::string(length, 'F'), .codepage = "CP1252", .ascent = 9});
    // The face's offset, at byte 105 of the header.
    const std::size_t face_at = font.at(105) | font.at(106) << 8 | font.at(107) << 16;
    ASSERT_LT(face_at, font.size());
    EXPECT_EQ(std::string(font.begin() + static_cast<std::ptrdiff_t>(face_at), font.end()),
              std::string(std::min<std::size_t>(length, 31), 'F') + '\0');
  }
}

// A 3.0 font's table starts at byte 148, with 6-byte entries: a 2-byte
// width and a 4-byte offset.
TEST(Fnt, ReadsTheTableOfA30Font) {
  Bytes font(200, 0);
  font[1] = 0x03;
  font[66] = 1;  // vector
  font[95] = 'A';
  font[96] = 'C';
  const std::uint8_t entries[] = {5, 1, 0x10, 0x32, 0x54, 0x76, 7, 0, 1, 2, 3, 4};
  std::copy(std::begin(entries), std::end(entries), font.begin() + 148);
  const std::optional<fnt::Header> header = fnt::read_header(font);
  ASSERT_TRUE(header);
  EXPECT_TRUE(header->vector);
  const auto first = fnt::entry(font, *header, 0);
  const auto second = fnt::entry(font, *header, 1);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->width, 0x105u);
  EXPECT_EQ(first->offset, 0x76543210u);
  EXPECT_EQ(second->width, 7u);
  EXPECT_EQ(second->offset, 0x04030201u);
  EXPECT_EQ(fnt::entry(font, *header, 9), std::nullopt) << "past the end of the file";
  // Neither another version nor a file shorter than a header is a font.
  font[1] = 0x01;
  EXPECT_EQ(fnt::read_header(font), std::nullopt);
  EXPECT_EQ(fnt::read_header(Bytes(written.begin(), written.begin() + 117)), std::nullopt);
}

// Each fault in a font that would make glyphpick read it wrong is named.
TEST(Fnt, CheckNamesWhatGlyphpickWouldReadWrong) {
  // One pixel, on row 2 of the last glyph: ink glyphpick keeps.
  fnt::Cells cells{};
  cells.back()[2] = 0x80;
  const Bytes written = fnt::write(cells, {.face = "Inked", .codepage = "CP1252", .ascent = 9});
  const auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes font = written;
    font.at(at) = value;
    return font;
  };
  Bytes long_font = written;
  long_font.resize(70000);
  struct Case {
    const char* what;
    Bytes font;
    std::vector<std::string> problems;
  };
  const std::vector<Case> cases = {
      {"ready", written, {}},
      {"too short",
       Bytes(written.begin(), written.begin() + 100),
       {"It is too short for an FNT font: 100 bytes"}},
      // A whole header is long enough to be read, and says what is missing.
      {"the header alone",
       Bytes(written.begin(), written.begin() + 118),
       {"The character table ends past the end of the file",
        "Every glyph is blank: glyphpick's records would all be zero"}},
      {"version 3.0",
       changed(1, 3),
       {"Version 3.0, not 2.0: glyphpick reads it at the wrong places"}},
      {"version 2.1",
       changed(0, 1),
       {"Version 2.1, not 2.0: glyphpick reads it at the wrong places"}},
      {"vector", changed(66, 1), {"A vector font, not a raster font"}},
      {"first code 0", changed(95, 0), {"First code 0, not 32: every glyph shifts by -32 codes"}},
      // Room for the entries of codes 32 to 36, none for their glyphs.
      {"table past the end",
       Bytes(written.begin(), written.begin() + 140),
       {"The character table ends past the end of the file",
        "Glyph bytes past the end of the file, codes 32 33 34 35 36"}},
      {"10 rows high",
       changed(88, 10),
       {"Glyphs 10 rows high, fewer than 11: glyphpick reads into the next glyph"}},
      {"11 rows high", changed(88, 11), {}},
      {"every glyph blank",
       fnt::write({}, {.face = "Blank", .codepage = "CP1252", .ascent = 9}),
       {"Every glyph is blank: glyphpick's records would all be zero"}},
      // Ink in row 1 or row 11 only never reaches a record.
      {"ink outside the rows kept",
       [] {
         fnt::Cells cells{};
         cells[33][1] = cells[34][11] = 0xFF;
         return fnt::write(cells, {.face = "Out", .codepage = "CP1252", .ascent = 9});
       }(),
       {"Every glyph is blank: glyphpick's records would all be zero"}},
      {"one blank code",
       [] {
         Bytes font = fnt::write({}, {.face = "One", .codepage = "CP1252", .ascent = 9});
         font[96] = 32;
         return font;
       }(),
       {"Every glyph is blank: glyphpick's records would all be zero"}},
      {"last code below the first",
       changed(96, 31),
       {"Last code 31 below the first: glyphpick's records would all be zero"}},
      {"wide glyph", changed(118 + 33 * 4, 9), {"Glyphs wider than 8 pixels, codes 65"}},
      // Every code named would make a line of 900 characters: 60 of them
      // are, and the rest counted.
      {"every glyph wide and past the end",
       [&] {
         Bytes font = written;
         for (std::size_t at = 118; at < 118 + 224 * 4; at += 4)
           font[at] = 9, font[at + 2] = 0xF0, font[at + 3] = 0xFF;
         return font;
       }(),
       {"Glyphs wider than 8 pixels, codes 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 "
        "50 51 and 204 more",
        "Glyph bytes past the end of the file, codes 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 "
        "47 48 49 50 51 and 204 more"}},
      {"glyph past the end",
       changed(118 + 4 * 4 + 3, 0xFF),
       {"Glyph bytes past the end of the file, codes 36"}},
      // glyphpick reads rows up to row 10: the 11th byte from the offset.
      {"last glyph's row 10 the file's last byte",
       [&] {
         Bytes font = written;
         font.resize(font.size() - 6 - 12 - 1);  // no face, no closing glyph, no row 11
         return font;
       }(),
       {}},
      {"last glyph's row 10 past the end",
       [&] {
         Bytes font = written;
         font.resize(font.size() - 6 - 12 - 2);
         return font;
       }(),
       {"Glyph bytes past the end of the file, codes 255"}},
      {"longer than 64 KiB",
       long_font,
       {"Longer than 64 KiB (70000 bytes): 16-bit glyph offsets cannot reach past that"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(fnt::check(test.font), test.problems);
  }
  // Of a larger font the first 65546 bytes, all glyphpick reads, are enough,
  // and the file's own size is told.
  Bytes head = long_font;
  head.resize(65546);
  EXPECT_EQ(
      fnt::check(head, 20000000),
      std::vector<std::string>{
          "Longer than 64 KiB (20000000 bytes): 16-bit glyph offsets cannot reach past that"});
}

// A glyph loses pixels to glyphpick in rows 0, 1 and 11 on, and in columns
// past the eighth, however high the font.
TEST(Fnt, CutGlyphsAreThoseWithPixelsGlyphpickDrops) {
  const auto with_ink = [](unsigned height, std::size_t row) {
    kit::Fnt font{.first = 32, .last = 34, .glyphs = {}};
    font.glyphs.assign(3, std::string(height, '\0'));
    font.glyphs[1][row] = '\x80';
    const std::string bytes = kit::build(font);
    return Bytes(bytes.begin(), bytes.end());
  };
  const struct {
    const char* what;
    Bytes font;
    std::vector<int> cut;
  } cases[] = {
      {"row 0", with_ink(16, 0), {33}},
      {"row 1", with_ink(16, 1), {33}},
      {"row 2", with_ink(16, 2), {}},
      {"row 10", with_ink(16, 10), {}},
      {"row 11", with_ink(16, 11), {33}},
      {"row 15 of 16", with_ink(16, 15), {33}},
      {"row 11 of 12", with_ink(12, 11), {33}},
      {"fontprep's own font: ink in rows 2 to 10 alone",
       [] {
         fnt::Cells cells = numbered_cells();
         for (fnt::Cell& cell : cells) cell[0] = cell[1] = cell[11] = 0;
         return fnt::write(cells, {.face = "Kept", .codepage = "CP1252", .ascent = 9});
       }(),
       {}},
      // A glyph 9 pixels wide takes a second column of 12 bytes: that of the
      // next glyph in this font.
      {"ink past column 8",
       [] {
         fnt::Cells cells{};
         cells['B' - 32][5] = 0x80;
         Bytes font = fnt::write(cells, {.face = "Wide", .codepage = "CP1252", .ascent = 9});
         font[118 + ('A' - 32) * 4] = 9;
         return font;
       }(),
       {'A'}},
      {"a wide glyph blank past column 8",
       [] {
         Bytes font = fnt::write({}, {.face = "Wide", .codepage = "CP1252", .ascent = 9});
         font[118 + ('A' - 32) * 4] = 9;
         return font;
       }(),
       {}},
      {"no font", Bytes(10, 0), {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(fnt::cut_glyphs(test.font), test.cut);
  }
}

// Windows' character set numbers and their code pages, both ways.
TEST(Fnt, CharacterSetsOfCodePages) {
  struct Case {
    unsigned charset;
    const char* codepage;
  };
  const Case cases[] = {
      {0, "CP1252"},   {77, "MACINTOSH"}, {161, "CP1253"}, {162, "CP1254"},
      {163, "CP1258"}, {177, "CP1255"},   {178, "CP1256"}, {186, "CP1257"},
      {204, "CP1251"}, {222, "CP874"},    {238, "CP1250"}, {255, "CP437"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.codepage);
    EXPECT_EQ(fnt::codepage_of(test.charset), test.codepage);
    EXPECT_EQ(fnt::charset_of(test.codepage), test.charset);
  }
  EXPECT_EQ(fnt::codepage_of(1), std::nullopt);
  EXPECT_EQ(fnt::codepage_of(128), std::nullopt);
  // Other spellings of the same code pages; others have no number: OEM.
  const std::pair<const char*, unsigned> spellings[] = {
      {"windows-1250", 238}, {"WINDOWS1251", 204}, {"cp1252", 0},  {"IBM437", 255},
      {"ibm-437", 255},      {"KOI8-R", 255},      {"UTF-8", 255}, {"WINDOWS", 255},
  };
  for (const auto& [spelling, charset] : spellings)
    EXPECT_EQ(fnt::charset_of(spelling), charset) << spelling;
}

}  // namespace
