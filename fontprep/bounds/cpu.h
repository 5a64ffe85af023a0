// The CPU time fontprep takes, and the CPU seconds it gives the work a
// hostile font can make endless.
#ifndef FONTPREP_CPU_H
#define FONTPREP_CPU_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fontprep {

// The CPU time this process has taken, in seconds.
double cpu_seconds();
// And with it the children it waited for.
double cpu_seconds_with_children();

// What `work` returns, done in a child process whose standard error is
// kept apart: a font whose hinting passes its limit ends the child, not the
// run. `finished` says whether the child ended of itself, with `output` what
// `work` returned, or else `output` is what it wrote on standard error.
// Done here where no child can be made.
struct ChildResult {
  bool finished;
  std::string output;
};
ChildResult in_child(const std::function<std::string()>& work);

// CPU seconds for the work a font can make last. A real font's hinting
// takes microseconds a glyph; a hostile one's runs until FreeType stops it,
// which on a glyph of many points takes most of a minute, and FreeType
// cannot be stopped within a glyph.
struct CpuBudgets {
  double glyph = 0.1;  // one glyph's hinting, before every glyph is drawn without it
  double font = 1;     // all the glyphs' hinting, likewise
  double limit = 2;    // one glyph's hinting, before the run ends
  double listing = 2;  // finding which fonts of a source of several convert as they are

  bool operator==(const CpuBudgets&) const = default;
};

// What sets them, for a machine much slower or faster than most, or a test:
// "name=seconds" for any of them, separated by commas ("glyph=0.5,limit=5").
inline constexpr char cpu_budgets_variable[] = "FONTPREP_CPU_SECONDS";
inline constexpr double least_budget = 0.001;
inline constexpr double most_budget = 3600;

// The budgets `text` sets, the others as they are by default; nullopt where
// `text` is not such a list of budgets from least_budget to most_budget.
std::optional<CpuBudgets> read_cpu_budgets(std::string_view text);

// The budgets of this run, as cpu_budgets_variable sets them. Throws Failure
// where it is set to what read_cpu_budgets() cannot read.
const CpuBudgets& cpu_budgets();

// "2", "0.1": seconds as a message says them.
std::string seconds_text(double seconds);

}  // namespace fontprep

#endif
