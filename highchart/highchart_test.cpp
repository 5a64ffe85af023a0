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
  const std::string& out = outcome.out;
  ASSERT_EQ(out.size(), 889u) << "127 lines of 7 bytes";
  EXPECT_TRUE(out.starts_with("128:\t\x80\n"));
  EXPECT_TRUE(out.ends_with("254:\t\xFE\n"));
  EXPECT_NE(out.find("\n200:\t\xC8\n"), std::string::npos) << "unsigned, not -56";
  // The whole chart, made once by the shell, not by the program's code:
  //   for i in $(seq 128 254); do printf "%d:\t\\$(printf %o $i)\n" $i; done
  EXPECT_EQ(out, kit::slurp(EXPECTED_CHART));
}

}  // namespace
