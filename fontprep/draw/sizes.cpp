#include "sizes.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "fit_font.h"
#include "place.h"
#include "shapes_lost.h"

namespace fontprep {

std::optional<int> fitting_size(SourceFont& font, const Mapping& mapped, const Options& options,
                                int largest) {
  for (int size = largest; size >= smallest_size; --size) {
    font.draw_at(size);
    PlacedGlyphs placed;
    try {
      placed = lay_out(font, mapped, 0, &options);
    } catch (const TooLargeAtSize&) {
      continue;  // a glyph too large to draw at this size loses pixels
    }
    if (placed.cut_short) continue;
    const int baseline = options.baseline.value_or(choose_baseline(placed.glyphs));
    const bool fits = std::all_of(placed.glyphs.begin() + 1, placed.glyphs.end(),
                                  [&](const Ink& glyph) { return glyph.lost(baseline) == 0; });
    if (fits) return size;
  }
  return std::nullopt;
}

namespace {

// The sizes an outline font reads best at in nine rows, best first: large
// enough for strokes and counters, small enough that few rows go.
constexpr std::array<int, 4> reading_sizes = {10, 9, 11, 12};

// For a font to be fitted, of the reading sizes larger than the largest
// that loses nothing, the first at which fitting makes the fewest letters
// alike and leaves the fewest glyphs without ink, and of those loses the
// fewest rows of the letters' bodies (a size too large for nine rows cuts
// the tops of capitals and the bars of e and s, and reads far worse than
// the next smaller), and then the fewest marks lost or alike; that largest
// size where it is a reading size itself.
int size_to_fit(SourceFont& font, const Mapping& mapped, const Letters& letters,
                const std::string& name, const Options& options) {
  const int lossless = fitting_size(font, mapped, options).value_or(0);
  // Letters alike and glyphs inkless, rows of letters lost, then marks
  // lost or alike.
  using Problems = std::tuple<std::size_t, int, std::size_t>;
  std::optional<std::pair<Problems, int>> best;  // problems, size
  std::optional<TooLargeAtSize> too_large;       // at the first size tried
  const auto try_size = [&](int size) {
    font.draw_at(size);
    try {
      std::array<fit::Drawing, codes> drawings;
      const fit::Result result = fit_glyphs(font, mapped, 0, letters, options, name, &drawings);
      const Problems problems{result.alike.size() + result.inkless.size(),
                              rows_lost(drawings, letters.letters, result), result.unmarked.size()};
      if (!best || problems < best->first) best = {problems, size};
    } catch (const TooLargeAtSize& failure) {
      if (!too_large) too_large = failure;
    }
  };
  for (const int size : reading_sizes)
    if (size > lossless) try_size(size);
  // Glyphs too large at every reading size: the largest smaller size that
  // takes them.
  for (int size = std::ranges::min(reading_sizes) - 1;
       !best && too_large && size > lossless && size >= smallest_size; --size)
    try_size(size);
  if (!best && !lossless && too_large) throw *too_large;
  return best ? best->second : lossless;
}

}  // namespace

void choose_size(SourceFont& font, const Mapping& mapped, const Letters& letters,
                 const std::string& name, const Options& options, std::vector<std::string>& notes) {
  if (!font.outline()) {
    if (options.size)
      throw Failure(name + " is a bitmap font of its own size: --size is for outline fonts");
    return;
  }
  if (font.strike_selected && !options.size) return;
  if (font.pixel_grid && !options.size) {
    font.draw_at(*font.pixel_grid);
    notes.push_back("Drawn " + std::to_string(*font.pixel_grid) +
                    " pixels high, the size at which its outlines lie on whole pixels");
    return;
  }
  const std::optional<int> size = options.size ? options.size
                                  : options.fitting()
                                      ? size_to_fit(font, mapped, letters, name, options)
                                      : fitting_size(font, mapped, options);
  if (!size) {
    const std::string every = name + " loses pixels at every size from " +
                              std::to_string(smallest_size) + " to " + std::to_string(largest_size);
    // Fitting is advised where it makes a font.
    try {
      size_to_fit(font, mapped, letters, name, options);
    } catch (const TooLargeAtSize&) {
      throw Failure(every + ", and its glyphs are too large to fit at any of them");
    }
    throw Failure(every + (options.crop ? " (use --size to crop it, or drop --crop to fit it)"
                                        : " (drop --no-fit to fit it)"));
  }
  font.draw_at(*size);
  if (!options.size) notes.push_back("Drawn " + std::to_string(*size) + " pixels high");
}

}  // namespace fontprep
