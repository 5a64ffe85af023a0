// Tests of Unifont .hex fonts: the glyphs read as the same drawing in yaff
// reads, and every defect named by its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

fontprep::Prepared converted(const std::string& text, const std::string& name) {
  return fontprep::convert(Bytes(text.begin(), text.end()), name, {});
}

// A glyph's 16 rows as a .hex line's digits and as yaff rows.
struct Drawing {
  std::string hex, yaff;
};

Drawing drawing(const std::vector<std::string>& rows) {
  Drawing drawn;
  for (const std::string& row : rows) {
    unsigned value = 0;
    for (const char pixel : row) value = value << 1 | (pixel == '@');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%0*X", static_cast<int>(row.size() / 4), value);
    drawn.hex += digits;
    drawn.yaff += "    " + row + "\n";
  }
  return drawn;
}

const std::string blank8 = "........", blank16 = "................";

// H on the baseline, 8 wide.
const Drawing h =
    drawing({blank8, blank8, blank8, blank8, blank8, blank8, blank8, blank8, ".@...@..", ".@...@..",
             ".@@@@@..", ".@...@..", ".@...@..", ".@...@..", blank8, blank8});
// g, reaching the two rows under the baseline.
const Drawing g =
    drawing({blank8, blank8, blank8, blank8, blank8, blank8, blank8, blank8, blank8, blank8,
             "..@@@@..", ".@...@..", "..@@@@..", ".....@..", ".@...@..", "..@@@..."});
// É, 16 wide with its ink in the first 8 columns.
const Drawing e_acute =
    drawing({blank16, blank16, blank16, blank16, blank16, blank16, blank16, "....@@..........",
             blank16, ".@@@@@..........", ".@..............", ".@@@@...........",
             ".@..............", ".@@@@@..........", blank16, blank16});

// #, its rows the digits A to F.
const Drawing hash =
    drawing({blank8, blank8, blank8, blank8, blank8, blank8, blank8, blank8, "@.@.@.@@", "@@..@@.@",
             "@@@.@@@@", "@@@@@@@@", blank8, blank8, blank8, blank8});

TEST(Hex, ReadsAsTheSameDrawingInYaffReads) {
  const std::string hex = "0048:" + h.hex + "\n0067:" + g.hex + "\r\n\n00C9:" + e_acute.hex +
                          "\n0048:" + g.hex + "\n0023:" + hash.hex + "\n";
  // The bottom row two under the baseline; the first glyph of a code counts.
  const std::string yaff = "encoding: unicode\nshift-up: -2\n\nu+0048:\n" + h.yaff + "\nu+0067:\n" +
                           g.yaff + "\nu+00C9:\n" + e_acute.yaff + "\nu+0023:\n" + hash.yaff;
  const fontprep::Prepared from_hex = converted(hex, "unifont.hex");
  const fontprep::Prepared from_yaff = converted(yaff, "unifont.yaff");
  EXPECT_EQ(from_hex.fnt, from_yaff.fnt);
  EXPECT_EQ(from_hex.notes, from_yaff.notes);
  EXPECT_EQ(from_hex.facts.face, "");  // a .hex names no family
}

// What is recognised as .hex is read as .hex, and the same glyphs whatever
// the line ends; a text whose first line is no glyph is neither.
TEST(Hex, ReadsWhateverItRecognises) {
  const std::string plain = "0048:" + h.hex + "\n0067:" + g.hex + "\n";
  const fontprep::Prepared expected = converted(plain, "x.hex");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a UTF-8 byte order mark", "\xEF\xBB\xBF" + plain},
      {"carriage returns alone", "0048:" + h.hex + "\r0067:" + g.hex + "\r"},
      {"carriage returns and line feeds", "0048:" + h.hex + "\r\n0067:" + g.hex},
      {"a leading empty line", "\n\r\n" + plain},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(converted(test.text, "x.hex").fnt, expected.fnt);
  }
  // Digits in small letters read as capitals do.
  const std::string capitals = "0023:" + hash.hex + "\n";
  std::string small = capitals;
  std::ranges::transform(small, small.begin(), [](unsigned char c) { return std::tolower(c); });
  EXPECT_EQ(converted(small, "x.hex").fnt, converted(capitals, "x.hex").fnt);
  try {
    converted("# made by hand\n" + plain, "x.hex");
    ADD_FAILURE() << "converted";
  } catch (const fontprep::Failure& failure) {
    EXPECT_TRUE(std::string(failure.what()).starts_with("x.hex is in no format fontprep reads"))
        << failure.what();
  }
}

TEST(Hex, NamesEveryDefectByItsLine) {
  const std::string rows32 = h.hex, rows64 = e_acute.hex;
  constexpr char form[] =
      ": a line must be a code point in 4 to 6 hexadecimal digits, a colon, and the glyph's rows";
  const struct {
    const char* what;
    std::string text;
    std::string failure;
  } cases[] = {
      {"a glyph of 30 digits", "0041:" + rows32 + "\n0042:" + rows32.substr(2) + "\n",
       "x.hex line 2: a glyph of 30 hexadecimal digits, not 32 (8 pixels wide) or 64 (16 wide)"},
      {"a glyph of 48 digits", "0041:" + rows32 + "\r\n0042:" + rows64.substr(16) + "\r\n",
       "x.hex line 2: a glyph of 48 hexadecimal digits, not 32 (8 pixels wide) or 64 (16 wide)"},
      {"a row that is no number", "0041:" + rows32 + "\n0042:" + rows32.substr(1) + "G\n",
       "x.hex line 2: the glyph's rows hold a character that is no hexadecimal digit"},
      // A blank is no digit, and not counted as one.
      {"32 digits and a blank", "0041:" + rows32 + "\n0042:" + rows32 + " \n",
       "x.hex line 2: the glyph's rows hold a character that is no hexadecimal digit"},
      {"a code of 7 digits", "0041:" + rows32 + "\n\n0000042:" + rows32 + "\n",
       "x.hex line 3" + std::string(form)},
      {"a code of 3 digits", "0041:" + rows32 + "\n042:" + rows32 + "\n",
       "x.hex line 2" + std::string(form)},
      {"a line of no colon", "0041:" + rows32 + "\n0042" + rows32 + "\n",
       "x.hex line 2" + std::string(form)},
      {"a code past Unicode", "0041:" + rows32 + "\n110000:" + rows32 + "\n",
       "x.hex line 2: its code point is past U+10FFFF"},
      // Lines are counted at carriage returns as at line feeds.
      {"a defect after lines ended by carriage returns",
       "\r0041:" + rows32 + "\r\r0042:" + rows32.substr(2) + "\r",
       "x.hex line 4: a glyph of 30 hexadecimal digits, not 32 (8 pixels wide) or 64 (16 wide)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    try {
      converted(test.text, "x.hex");
      ADD_FAILURE() << "converted";
    } catch (const fontprep::Failure& failure) {
      EXPECT_EQ(failure.what(), test.failure);
    }
  }
}

}  // namespace
