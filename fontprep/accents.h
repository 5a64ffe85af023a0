// Letters drawn as another letter with a mark, as Unicode's canonical
// decompositions make them: É is E with an acute accent above, Ç is C with
// a cedilla below.
#ifndef FONTPREP_ACCENTS_H
#define FONTPREP_ACCENTS_H

#include <cstdint>
#include <optional>

namespace fontprep {

struct Decomposition {
  std::uint32_t base;  // the letter under the mark, itself perhaps marked
  bool below;          // the mark goes below the letter: a cedilla, an ogonek
};

// The decomposition of a Latin, Greek or Cyrillic letter with one mark;
// nullopt for any other character.
std::optional<Decomposition> decomposition(std::uint32_t character);

}  // namespace fontprep

#endif
