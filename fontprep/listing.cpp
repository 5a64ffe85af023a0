#include "listing.h"

#include "cpu.h"
#include "notes.h"

namespace fontprep {
namespace {

// Whether one font of several converts without loss, tried in a child
// process: a font whose hinting passes its limit ends the child, and is one
// that does not convert, instead of ending the run before the listing.
bool converts_without_loss(const std::function<bool(const Options&)>& converts,
                           const Options& one) {
  const ChildResult tried = in_child([&] { return converts(one) ? std::string("yes") : ""; });
  return tried.finished && tried.output == "yes";
}

}  // namespace

std::string listing(const SeveralFonts& several, const Options& options,
                    const std::function<bool(const Options&)>& converts) {
  // Says which of them convert as they are, of as many as a few seconds
  // try: a hostile font may take one or two.
  std::string fitting;
  const double start = cpu_seconds_with_children();
  std::size_t tried = 0;
  for (;
       tried < several.items.size() && cpu_seconds_with_children() - start <= cpu_budgets().listing;
       ++tried) {
    Options one = options;
    one.strike = static_cast<int>(tried + 1);
    one.crop = false;
    one.fit = false;
    if (converts_without_loss(converts, one))
      fitting += (fitting.empty() ? "" : ", ") + std::to_string(*one.strike);
  }
  const bool none = fitting.empty();
  if (tried < several.items.size())
    fitting = (fitting.empty() ? "none" : fitting) + " of the first " + std::to_string(tried);
  // The advice leads to a font in one step: where none is known to
  // convert as it is and --no-fit would refuse the one picked, without it.
  return several.listing(fitting, none && !options.fit && !options.crop
                                      ? "--strike N and " + std::string(fitting_advice)
                                      : "--strike");
}

}  // namespace fontprep
