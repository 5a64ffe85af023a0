#include <gtest/gtest.h>

#include <string>

#include "run.h"

namespace {

kit::Outcome chart(kit::Command command = {}) {
  kit::Scratch dir;
  command.program = HIGHCHART;
  return kit::run(command, dir.path());
}

TEST(Highchart, PrintsCodes128To254EachBesideItsByte) {
  const kit::Outcome outcome = chart();
  ASSERT_EQ(outcome.status, 0);
  ASSERT_EQ(outcome.err, "");
  // The whole chart, 127 lines of 7 bytes, each code unsigned (200, not
  // -56), made once by the shell, not by the program's code:
  //   for i in $(seq 128 254); do printf "%d:\t\\$(printf %o $i)\n" $i; done
  EXPECT_EQ(outcome.out, kit::slurp(EXPECTED_CHART));
}

}  // namespace
