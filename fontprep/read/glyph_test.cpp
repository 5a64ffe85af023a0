// Tests of a glyph taken from a reader's rows: the bytes of its width, and
// no bits past it.
#include "glyph.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

TEST(Glyph, TakesTheBytesOfItsWidthFromEachRow) {
  // Three rows, four bytes apart: a reader's bitmap of more than it needs.
  const std::array<std::uint8_t, 12> rows = {0xFF, 0xFF, 0xAA, 0xAA, 0x81, 0x55,
                                             0x55, 0x55, 0x01, 0xFF, 0xFF, 0xFF};
  struct Case {
    int width;
    std::vector<std::uint8_t> bits;
  };
  const Case cases[] = {
      {3, {0xE0, 0x80, 0x00}},                    // a byte a row, the bits past 3 clear
      {8, {0xFF, 0x81, 0x01}},                    // a whole byte
      {9, {0xFF, 0x80, 0x81, 0x00, 0x01, 0x80}},  // a bit of the second byte
      {0, {}},                                    // no columns take nothing
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.width);
    const fontprep::Glyph glyph(0, 3, test.width, 3, rows.data(), 4);
    EXPECT_EQ(glyph.bits, test.bits);
  }
}

}  // namespace
