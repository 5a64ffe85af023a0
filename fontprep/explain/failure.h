// Why a source cannot be read or converted: one line for the user, thrown
// from wherever the reading finds it, and the failures the readers share.
#ifndef FONTPREP_FAILURE_H
#define FONTPREP_FAILURE_H

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fontprep {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source larger than fontprep reads, once decompressed.
class TooLarge : public Failure {
 public:
  using Failure::Failure;
};

// Glyphs of an outline font too large at the size they are drawn at, to
// draw or for --fit to choose rows from: a smaller size may do.
class TooLargeAtSize : public Failure {
 public:
  using Failure::Failure;
};

// A source of several fonts or sizes, opened without --strike to pick one:
// what they are, a short text each ("13 px").
class SeveralFonts : public Failure {
 public:
  // `count` of them in all, of which the first `items` are described.
  SeveralFonts(const std::string& name, const std::string& kind, std::vector<std::string> items,
               long count);
  // The line that lists as many of them as 200 characters hold, saying
  // after "without loss:" which of them convert as they are, where that is
  // known, and ending in the options that pick one ("(pick one with
  // --strike)").
  std::string listing(std::optional<std::string> fitting = std::nullopt,
                      std::string_view pick = "--strike") const;
  std::string name;
  std::string kind;  // "fonts" or "sizes"
  std::vector<std::string> items;
  long count;
};

[[noreturn]] void damaged(const std::string& name, const std::string& why);
// "x holds 3 fonts: there is no font 4 to pick with --strike".
[[noreturn]] void no_such_strike(const std::string& name, long count, const std::string& what,
                                 int strike);
// A source of one font has no other to pick.
void refuse_other_strikes(const std::string& name, std::optional<int> strike);

}  // namespace fontprep

#endif
