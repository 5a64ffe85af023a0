/*
 * Words the failures that several readers share. The listing of a source's fonts is built in one
 * place, once for the exception's own text and again, with more known, when listing() is called.
 */
#include "failure.h"

#include "first_few.h"

namespace fontprep {
namespace {

// "x holds 3 fonts: 1 13 px, 2 16 px, 3 20 px; without loss: 1 (pick one
// with --strike)": as many of the items as the line holds within 200
// characters, and a count of the rest.
std::string listed(const std::string& name, const std::string& kind,
                   const std::vector<std::string>& items, long count,
                   std::optional<std::string> fitting, std::string_view pick) {
  constexpr std::size_t longest_line = 200;
  const std::string head = name + " holds " + std::to_string(count) + " " + kind;
  // No value leaves the clause out, as nothing was tried; an empty string means that none
  // converts, and says "none".
  const std::string tail =
      (fitting ? "; without loss: " + (fitting->empty() ? "none" : *fitting) : std::string()) +
      " (pick one with " + std::string(pick) + ")";
  const auto total = static_cast<std::size_t>(count);
  // Items are numbered from 1, as --strike takes them. The 2 in the sum is the ": " after the
  // head, and fonts counted but not described go into the rest.
  const std::string list = util::first_few(
      items.size(), total, ", ",
      [&](std::size_t n) { return std::to_string(n + 1) + " " + items[n]; },
      [&](const std::string& text, std::size_t shown) {
        return head.size() + 2 + text.size() +
                   util::more(shown < total ? total - shown : 0).size() + tail.size() <=
               longest_line;
      });
  return head + (list.empty() ? "" : ": " + list) + tail;
}

}  // namespace

// The base class is built first, so listed() reads the items before they are moved into the
// member.
SeveralFonts::SeveralFonts(const std::string& name, const std::string& kind,
                           std::vector<std::string> items, long count)
    : Failure(listed(name, kind, items, count, std::nullopt, "--strike")),
      name(name),
      kind(kind),
      items(std::move(items)),
      count(count) {}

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

// No --strike and --strike 1 both pass; 2 is refused with "holds 1 font".
void refuse_other_strikes(const std::string& name, std::optional<int> strike) {
  if (strike && *strike != 1) no_such_strike(name, 1, "font", *strike);
}

}  // namespace fontprep
