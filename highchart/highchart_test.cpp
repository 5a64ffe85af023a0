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
  for (std::size_t line = 0; line < 127; ++line) {
    const std::string text = out.substr(line * 7, 7);
    const int code = 128 + static_cast<int>(line);
    EXPECT_EQ(text, std::to_string(code) + ":\t" + static_cast<char>(code) + "\n") << line;
  }
}

}  // namespace
