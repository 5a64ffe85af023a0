// Tests of the CPU budgets FONTPREP_CPU_SECONDS sets: what it reads, and
// a run with it set to what fontprep cannot read.
#include "cpu.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "fontprep_test.h"

namespace {

using fontprep::CpuBudgets;
using namespace fontprep_tests;

TEST(CpuBudgets, ReadsNamedSecondsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<CpuBudgets> budgets;
  };
  const Case cases[] = {
      {"", CpuBudgets{}},  // set to nothing, as if not set
      {"glyph=0.5", CpuBudgets{.glyph = 0.5}},
      {"limit=5,glyph=0.01,listing=3600,font=0.001",
       CpuBudgets{.glyph = 0.01, .font = 0.001, .limit = 5, .listing = 3600}},
      {"font=2e-1", CpuBudgets{.font = 0.2}},
      {"glyph=1,glyph=2", CpuBudgets{.glyph = 2}},  // the last of a name counts
      // Out of range, where a timer of 0 would never end a run.
      {"limit=0", std::nullopt},
      {"limit=0.0009", std::nullopt},
      {"listing=3600.5", std::nullopt},
      {"glyph=-1", std::nullopt},
      {"glyph=nan", std::nullopt},
      {"limit=inf", std::nullopt},
      // Not a list of name=seconds.
      {"glyph", std::nullopt},
      {"glyph=", std::nullopt},
      {"=1", std::nullopt},
      {"speed=1", std::nullopt},
      {"Glyph=1", std::nullopt},
      {"glyph=1s", std::nullopt},
      {"glyph= 1", std::nullopt},
      {"glyph=0x1", std::nullopt},
      {"glyph=1,", std::nullopt},
      {",glyph=1", std::nullopt},
      {"glyph=1;limit=2", std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.text);
    EXPECT_EQ(fontprep::read_cpu_budgets(test.text), test.budgets);
  }
}

class CpuBudgetsRun : public FontprepRun {
 protected:
  ~CpuBudgetsRun() override { unsetenv(fontprep::cpu_budgets_variable); }
};

// Set to what fontprep cannot read, the variable fails a run of any font
// before it writes anything; --help still helps.
TEST_F(CpuBudgetsRun, UnreadableBudgetsFailEveryRunInOneLine) {
  dir.write("hand.yaff", "'H':\n    @..@\n    @@@@\n    @..@\n");
  ASSERT_EQ(run({"hand.yaff", "made"}).status, 0);
  setenv(fontprep::cpu_budgets_variable, "glyph=0", 1);
  const kit::Outcome refused{.err =
                                 "FONTPREP_CPU_SECONDS takes seconds from 0.001 to 3600 for any of "
                                 "glyph=0.1,font=1,limit=2,listing=2\n",
                             .status = 1};
  EXPECT_EQ(run({"hand.yaff", "again"}), refused);
  EXPECT_EQ(dir.read("again.fnt"), std::nullopt);
  EXPECT_EQ(run({"--check", "made"}), refused);
  EXPECT_EQ(run({"--help"}).status, 0);
}

}  // namespace
