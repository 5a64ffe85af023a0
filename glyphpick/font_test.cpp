/*
 * Checks the nominal position formula against fixed numbers, and the descriptor loops against a
 * pipe and a full device.
 */
#include "font.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace {

TEST(Font, NominalPositionIsThatOfTheNominalLayout) {
  EXPECT_EQ(font::nominal_position(0), 0x02BBu);
  // 118 header bytes + 225 * 4 table bytes + 1 = 1019 = 0x03FB; byte 0 lies 320 lower.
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
  // With the write end still open, the next read would wait for more after "ef" instead of finding
  // the end.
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
