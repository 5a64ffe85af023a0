/*
 * Measures CPU time, reads the budgets that bound it from the environment, and runs work in a
 * forked child so that the child's death leaves the caller running. The budgets are parsed on
 * first use and kept, so a later change to the variable has no effect. A caller bounding a series
 * of children compares cpu_seconds_with_children() before and between in_child() calls, which
 * works because in_child() waits for its child and only children waited for are counted.
 */
#include "cpu.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "failure.h"
#include "io.h"

namespace fontprep {
namespace {

// Each budget by the name the variable gives it.
constexpr std::array<std::pair<std::string_view, double CpuBudgets::*>, 4> budget_names = {{
    {"glyph", &CpuBudgets::glyph},
    {"font", &CpuBudgets::font},
    {"limit", &CpuBudgets::limit},
    {"listing", &CpuBudgets::listing},
}};

// "glyph=0.1,font=1,limit=2,listing=2"
std::string budgets_text(const CpuBudgets& budgets) {
  std::string text;
  for (const auto& [name, budget] : budget_names)
    text += (text.empty() ? "" : ",") + std::string(name) + "=" + seconds_text(budgets.*budget);
  return text;
}

}  // namespace

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::optional<CpuBudgets> read_cpu_budgets(std::string_view text) {
  CpuBudgets budgets;
  if (text.empty()) return budgets;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // An unknown name gives end(), which is tested below before `named` is dereferenced.
    const auto named = std::ranges::find(budget_names, item.substr(0, equals),
                                         &std::pair<std::string_view, double CpuBudgets::*>::first);
    const std::string_view number = item.substr(equals + 1);
    double seconds = 0;
    // from_chars stops at the first character it cannot use: "1s" gives 1 with `end` on the s, so
    // the number counts only if `end` reaches the end of the item.
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), seconds);
    // Written so that a NaN, which no comparison holds for, is refused too.
    if (named == budget_names.end() || error != std::errc() ||
        end != number.data() + number.size() ||
        !(seconds >= least_budget && seconds <= most_budget))
      return std::nullopt;
    budgets.*named->second = seconds;
    if (comma == std::string_view::npos) return budgets;
    // A trailing comma leaves an empty text, which the next turn refuses for want of an '='.
    text.remove_prefix(comma + 1);
  }
}

const CpuBudgets& cpu_budgets() {
  // An unreadable value is kept as nullopt, so every call throws, not just the first.
  static const std::optional<CpuBudgets> budgets = [] {
    const char* set = std::getenv(cpu_budgets_variable);
    return set ? read_cpu_budgets(set) : CpuBudgets{};
  }();
  if (!budgets)
    throw Failure(std::string(cpu_budgets_variable) + " takes seconds from " +
                  seconds_text(least_budget) + " to " + seconds_text(most_budget) + " for any of " +
                  budgets_text(CpuBudgets{}));
  return *budgets;
}

std::string seconds_text(double seconds) {
  std::array<char, 32> text{};
  char* end = std::to_chars(text.data(), text.data() + text.size(), seconds).ptr;
  return std::string(text.data(), end);
}

double cpu_seconds_with_children() {
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  return cpu_seconds() + static_cast<double>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) +
         static_cast<double>(children.ru_utime.tv_usec + children.ru_stime.tv_usec) / 1e6;
}

ChildResult in_child(const std::function<std::string()>& work) {
  // One pipe for what `work` returns, one for standard error.
  int result[2], errors[2];
  if (pipe2(result, O_CLOEXEC) != 0) return {true, work()};
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(result[0]);
    close(result[1]);
    return {true, work()};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(result[0]);
    close(errors[0]);
    dup2(errors[1], STDERR_FILENO);
    const std::string output = work();
    // _exit leaves unflushed the stdio buffers copied from the parent, which would otherwise be
    // written twice. A result not written whole exits 1, so the parent does not take it for
    // finished.
    _exit(util::write_all(result[1], std::span(reinterpret_cast<const std::uint8_t*>(output.data()),
                                               output.size()))
              ? 0
              : 1);
  }
  // The parent's copies of the write ends must go before it reads, or the reads would never meet
  // end of file.
  close(result[1]);
  close(errors[1]);
  if (child < 0) {
    close(result[0]);
    close(errors[0]);
    return {true, work()};
  }
  // The result is read before the errors: a child writes either, and little
  // of the errors, which the pipe holds.
  const util::FileBytes returned = util::read_descriptor(result[0], util::whole_file_limit);
  const util::FileBytes said = util::read_descriptor(errors[0], util::whole_file_limit);
  close(result[0]);
  close(errors[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) break;
  // A child killed by a signal or exiting with another status did not finish, and what it said on
  // standard error is returned instead.
  const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  const util::FileBytes& output = finished ? returned : said;
  return {finished, std::string(output.bytes.begin(), output.bytes.end())};
}

}  // namespace fontprep
