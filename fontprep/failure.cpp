/*
 * Builds the messages for sources that hold several fonts, are damaged or lack the strike asked
 * for, and throws the last two as Failure.
 */
#include "failure.h"

namespace fontprep {
namespace {

// "x holds 3 fonts: 1 13 px, 2 16 px, 3 20 px; without loss: 1 (pick one
// with --strike)"
std::string listed(const std::string& name, const std::string& kind,
                   const std::vector<std::string>& items, long count,
                   std::optional<std::string> fitting, std::string_view pick) {
  std::string list = name + " holds " + std::to_string(count) + " " + kind + ":";
  for (std::size_t n = 0; n < items.size(); ++n)
    list += (n > 0 ? ", " : " ") + std::to_string(n + 1) + " " + items[n];
  // The items may be only the first of `count`: 3 items of 20 end in "and 17 more".
  if (static_cast<long>(items.size()) < count)
    list += " and " + std::to_string(count - static_cast<long>(items.size())) + " more";
  // Without a value this part is left out; an empty string says that none fits.
  if (fitting) list += "; without loss: " + (fitting->empty() ? "none" : *fitting);
  return list + " (pick one with " + std::string(pick) + ")";
}

}  // namespace

SeveralFonts::SeveralFonts(const std::string& name, const std::string& kind,
                           std::vector<std::string> items, long count)
    : Failure(listed(name, kind, items, count, std::nullopt, "--strike")),
      name(name),
      kind(kind),
      items(std::move(items)),
      count(count) {}

// Words the list anew from the kept fields, so it can name the fitting fonts and another option.
std::string SeveralFonts::listing(std::optional<std::string> fitting, std::string_view pick) const {
  return listed(name, kind, items, count, std::move(fitting), pick);
}

void damaged(const std::string& name, const std::string& why) {
  throw Failure(name + " is damaged: " + why);
}

void no_such_strike(const std::string& name, long count, const std::string& what, int strike) {
  throw Failure(name + " holds " + std::to_string(count) + " " + what + (count == 1 ? "" : "s") +
                ": there is no " + what + " " + std::to_string(strike) + " to pick with --strike");
}

// Strikes count from 1, so a lone font accepts no choice or 1; 2 throws "holds 1 font: there is no
// font 2".
void refuse_other_strikes(const std::string& name, std::optional<int> strike) {
  if (strike && *strike != 1) no_such_strike(name, 1, "font", *strike);
}

}  // namespace fontprep
