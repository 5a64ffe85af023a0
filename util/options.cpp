#include "options.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "utf8.h"

namespace util {
namespace {

// The long options whose names start with `typed`, or the one named so
// exactly.
std::vector<std::string_view> named(std::span<const option> table, std::string_view typed) {
  std::vector<std::string_view> names;
  for (const option& candidate : table) {
    if (candidate.name == nullptr) continue;
    const std::string_view name = candidate.name;
    if (name == typed) return {name};
    if (name.starts_with(typed)) names.push_back(name);
  }
  return names;
}

}  // namespace

std::string option_error(std::span<const option> table, int argc, char* const argv[]) {
  // The word getopt_long refused. A word of a single "-" is read as letters
  // one after another, and optind stays on it until its last: none of them
  // is an option here, so the first letter is refused, with optind still on
  // its word unless that is only the one letter.
  const bool letter = optopt != 0 && std::ranges::none_of(table, [](const option& candidate) {
                        return candidate.name != nullptr && candidate.val == optopt;
                      });
  std::string_view word = optind >= 2 && optind - 1 < argc ? argv[optind - 1] : "";
  const std::string alone = {'-', static_cast<char>(optopt)};
  if (letter && word != alone && optind < argc) word = argv[optind];
  const std::string given = excerpt(word);
  std::string_view typed = word;
  typed.remove_prefix(std::min<std::size_t>(typed.starts_with("--") ? 2 : 1, typed.size()));
  typed = typed.substr(0, typed.find('='));
  const std::vector<std::string_view> names = named(table, typed);
  if (letter) {
    // "-crop" for "--crop": said where it names one option.
    if (names.size() == 1 && !typed.empty())
      return "Unknown option " + given + "; did you mean --" + std::string(names[0]) + "?";
    return "Unknown option " + given;
  }
  if (optopt == 0 && names.size() > 1) {
    std::string list;
    for (const std::string_view name : names)
      list += (list.empty() ? "--" : ", --") + std::string(name);
    return "Option " + given + " is ambiguous: " + list;
  }
  const auto known = std::ranges::find_if(table, [](const option& candidate) {
    return candidate.name != nullptr && candidate.val == optopt;
  });
  if (optopt == 0 || known == table.end()) return "Unknown option " + given;
  return "Option " + given + (known->has_arg == no_argument ? " takes no value" : " needs a value");
}

}  // namespace util
