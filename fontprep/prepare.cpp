#include "prepare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "bytes.h"
#include "codepage.h"
#include "cpu.h"
#include "fit.h"
#include "fnt.h"
#include "gzip.h"
#include "marks.h"
#include "utf8.h"
#include "writing.h"

namespace fontprep {
namespace {

using fnt::cell_width;
using fnt::first_code;
using fnt::last_code;

constexpr int codes = last_code - first_code + 1;
// "rows 2 to 10", as messages name the rows glyphpick keeps.
std::string kept_rows() {
  return "rows " + std::to_string(first_kept_row) + " to " + std::to_string(last_kept_row);
}

// The codes whose ink decides the baseline: the printable ASCII letters,
// digits and signs, whatever code page is asked for.
constexpr int first_baseline_code = 33;
constexpr int last_baseline_code = 126;
constexpr int preferred_baseline = 9;

using Mapping = std::array<std::optional<std::uint32_t>, codes>;

std::string label(int code) {
  return std::string(util::byte_label(static_cast<std::uint8_t>(code)).view());
}

bool kept_row(int row) { return row >= first_kept_row && row <= last_kept_row; }
bool kept_column(int x) { return x >= 0 && x < cell_width; }

// A glyph's ink placed in its cell, each pixel's row counted from the
// baseline row (0 on it, -1 above it), and kept only as far as some
// baseline could keep it: what lies farther is counted, not stored, so a
// glyph of any size takes the same little memory.
struct Ink {
  // Rows from `reach` above the baseline to `reach` below it can be kept.
  static constexpr int reach = last_kept_row - first_kept_row;
  static constexpr std::size_t window = 2 * reach + 1;

  std::array<std::uint8_t, window> kept_columns{};  // by row, columns 0 to 7, MSB first
  std::array<int, window> beyond_columns{};         // by row, pixels left or right of the cell
  int beyond_rows = 0;                              // pixels no baseline keeps
  bool wide = false;                                // some pixel lies outside columns 0 to 7
  std::optional<int> top, bottom;                   // the highest and lowest inked rows

  bool empty() const { return !top; }

  // The pixels of window row `index`.
  int pixels(std::size_t index) const {
    return std::popcount(kept_columns[index]) + beyond_columns[index];
  }
  static int row(std::size_t index, int baseline) {
    return baseline + static_cast<int>(index) - reach;
  }

  // The pixels outside the kept rows with the baseline on row `baseline`.
  int lost_rows(int baseline) const {
    int lost = beyond_rows;
    for (std::size_t index = 0; index < window; ++index)
      if (!kept_row(row(index, baseline))) lost += pixels(index);
    return lost;
  }
  // Those and the pixels outside the kept columns.
  int lost(int baseline) const {
    int lost = lost_rows(baseline);
    for (std::size_t index = 0; index < window; ++index)
      if (kept_row(row(index, baseline))) lost += beyond_columns[index];
    return lost;
  }
  // Whether the glyph loses nothing with the baseline on row `baseline`,
  // or else on some row.
  bool fits(std::optional<int> baseline) const {
    if (baseline) return lost(*baseline) == 0;
    for (int row = first_kept_row; row <= last_kept_row; ++row)
      if (lost(row) == 0) return true;
    return false;
  }
};

int pixels_in(std::span<const std::uint8_t> row) {
  int count = 0;
  for (const std::uint8_t byte : row) count += std::popcount(byte);
  return count;
}

// The columns of a glyph's leftmost and rightmost ink from its pen
// position, and how far it moves to stand in the cell: a glyph whose ink
// leaves columns 0 to 7 but fits in 8 columns moves by the least that brings
// it in. Rows are taken a byte at a time: a glyph may be glyph_limit pixels square.
struct Columns {
  int least, most, shift;
};
std::optional<Columns> columns_of(const Glyph& glyph) {
  std::optional<int> least, most;
  for (int row = 0; row < glyph.height; ++row) {
    const std::span<const std::uint8_t> bits = glyph.row(row);
    const auto first = std::ranges::find_if(bits, [](std::uint8_t byte) { return byte != 0; });
    if (first == bits.end()) continue;
    const auto last =
        std::find_if(bits.rbegin(), bits.rend(), [](std::uint8_t byte) { return byte != 0; })
            .base() -
        1;
    const int row_least =
        glyph.left + 8 * static_cast<int>(first - bits.begin()) + std::countl_zero(*first);
    const int row_most =
        glyph.left + 8 * static_cast<int>(last - bits.begin()) + 7 - std::countr_zero(*last);
    least = std::min(least.value_or(row_least), row_least);
    most = std::max(most.value_or(row_most), row_most);
  }
  if (!least) return std::nullopt;
  const int width = *most - *least + 1;
  int shift = 0;
  if (width <= cell_width && *least < 0) shift = -*least;
  if (width <= cell_width && *most >= cell_width) shift = cell_width - 1 - *most;
  return Columns{*least, *most, shift};
}

// The glyph's ink, its top row `top` rows above the baseline.
Ink place(const Glyph& glyph, int top) {
  Ink ink;
  const std::optional<Columns> columns = columns_of(glyph);
  if (!columns) return ink;
  const int shift = columns->shift;
  ink.wide = !kept_column(columns->least + shift) || !kept_column(columns->most + shift);
  for (int row = 0; row < glyph.height; ++row) {
    const int count = pixels_in(glyph.row(row));
    if (count == 0) continue;
    const int dy = row - top + 1;
    ink.top = std::min(ink.top.value_or(dy), dy);
    ink.bottom = std::max(ink.bottom.value_or(dy), dy);
    if (dy < -Ink::reach || dy > Ink::reach) {
      ink.beyond_rows += count;
      continue;
    }
    const auto index = static_cast<std::size_t>(dy + Ink::reach);
    int kept = 0;
    for (int x = 0; x < cell_width; ++x) {
      const int column = x - glyph.left - shift;
      if (column < 0 || column >= glyph.width || !glyph.inked(column, row)) continue;
      ink.kept_columns[index] |= static_cast<std::uint8_t>(0x80 >> x);
      ++kept;
    }
    ink.beyond_columns[index] = count - kept;
  }
  return ink;
}

// The glyph's ink as fitting takes it, its top row `top` rows above the
// baseline, moved in as place() moves it.
fit::Drawing drawing_of(const Glyph& glyph, int top, const std::string& name) {
  fit::Drawing drawing;
  const std::optional<Columns> columns = columns_of(glyph);
  if (!columns) return drawing;
  int first = glyph.height, last = -1;
  for (int row = 0; row < glyph.height; ++row)
    if (pixels_in(glyph.row(row)) > 0) first = std::min(first, row), last = row;
  drawing.left = columns->least + columns->shift;
  drawing.moved_left = std::max(0, -columns->shift);
  drawing.width = columns->most - columns->least + 1;
  drawing.top = first - top + 1;
  if (drawing.width > fit::most_lines || last - first >= fit::most_lines)
    throw TooLargeAtSize(name + " has glyphs larger than fitting takes, " +
                         std::to_string(fit::most_lines) + " pixels (use --crop)");
  for (int row = first; row <= last; ++row) {
    fit::Line& line = drawing.rows.emplace_back();
    for (int x = 0; x < drawing.width; ++x)
      if (glyph.inked(columns->least + x - glyph.left, row)) line.set(static_cast<std::size_t>(x));
  }
  return drawing;
}

// The baseline row that loses the fewest pixels of the ASCII signs; of
// rows equally good, the one nearest row 9, and of two equally near, the
// upper one.
int choose_baseline(const std::array<Ink, codes>& glyphs) {
  int best = first_kept_row;
  int best_loss = -1;
  for (int baseline = first_kept_row; baseline <= last_kept_row; ++baseline) {
    int loss = 0;
    for (int code = first_baseline_code; code <= last_baseline_code; ++code)
      loss += glyphs[code - first_code].lost_rows(baseline);
    const auto distance = [](int row) { return std::abs(row - preferred_baseline); };
    if (best_loss < 0 || loss < best_loss ||
        (loss == best_loss && distance(baseline) < distance(best))) {
      best = baseline;
      best_loss = loss;
    }
  }
  return best;
}

// Which of the source's codes shows the character of each code of the code
// page asked for; nullopt where none does.
Mapping source_codes(const SourceFont& font, const letters::CodepageTable& wanted,
                     const std::string& name, std::vector<std::string>& notes) {
  Mapping mapped;
  std::map<std::uint32_t, std::uint32_t> source_byte;  // code point to byte, for a code page source
  std::optional<letters::CodepageTable> source;
  if (font.encoding == Encoding::codepage) {
    source = letters::codepage(font.codepage).value().characters;
    // A character of two bytes is found at the first.
    std::uint32_t byte = 0;
    for (const std::optional<std::uint32_t>& character : *source) {
      if (character) source_byte.try_emplace(*character, byte);
      ++byte;
    }
  }
  if (font.encoding == Encoding::unknown)
    notes.push_back(name +
                    " does not say which characters its glyphs show: code c gets its glyph c");
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<std::uint32_t>& source_code = mapped[code - first_code];
    const std::optional<std::uint32_t> character = wanted[code];
    if (font.encoding == Encoding::unknown || (source && *source == wanted)) {
      source_code = code;
    } else if (font.encoding == Encoding::unicode) {
      source_code = character;
    } else if (character) {
      if (const auto found = source_byte.find(*character); found != source_byte.end())
        source_code = found->second;
    }
  }
  return mapped;
}

// How far the glyphs' tops move so that a console font, which stands on the
// bottom of its cell, stands on the bottom of its capital H's ink instead.
int console_baseline_shift(const SourceFont& font, const std::string& name,
                           const Options& options) {
  if (font.has_baseline) return 0;
  if (const std::optional<Glyph> h = font.glyph('H')) {
    for (int row = h->height - 1; row >= 0; --row)
      for (int column = 0; column < h->width; ++column)
        if (h->inked(column, row)) return row + 1 - h->top;
  }
  if (!options.baseline)
    throw Failure(name + " has no H to find its baseline from (use --baseline)");
  return 0;
}

// The glyphs of codes 32 to 255 placed on their origin and baseline, and the
// codes that have none.
struct PlacedGlyphs {
  std::array<Ink, codes> glyphs;
  std::vector<int> missing;
  bool cut_short = false;  // a glyph loses pixels wherever the baseline lies
};

// Lays the glyphs out; with `fitting`, the options of a search for a size
// that loses nothing, only as far as the first glyph that loses pixels with
// any baseline the options allow, so that a size too large costs a glyph or
// two to rule out.
PlacedGlyphs lay_out(const SourceFont& font, const Mapping& mapped, int shift,
                     const Options* fitting = nullptr) {
  const unsigned fallbacks = font.fallbacks();
  PlacedGlyphs placed;
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<Glyph> glyph;
    if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
    if (!glyph) {
      placed.missing.push_back(code);
      continue;
    }
    Ink& ink = placed.glyphs[code - first_code];
    ink = place(*glyph, glyph->top + shift);
    if (fitting && code > first_code && !ink.fits(fitting->baseline)) {
      placed.cut_short = true;
      break;
    }
  }
  // Glyphs drawn before the font changed its way of drawing are drawn again.
  if (font.fallbacks() != fallbacks) return lay_out(font, mapped, shift, fitting);
  return placed;
}

// Which codes show a letter or a digit, in the code page asked for, and
// which of those are another letter of it with a mark: fitting keeps those
// apart, and their marks.
struct Letters {
  letters::Letters letters{};
  std::array<fit::Accent, codes> accents{};
};
Letters letters_of(const letters::CodepageTable& wanted) {
  Letters found{letters::letters_and_digits(wanted), {}};
  std::map<std::uint32_t, int> code_of;
  for (int code = last_code; code >= first_code; --code)
    if (wanted[code]) code_of[*wanted[code]] = code;
  // The base is the nearest letter of the code page under the marks: Ǖ is
  // drawn on Ü where the page has it, else on U.
  for (int code = first_code; code <= last_code; ++code) {
    if (!wanted[code] || !found.letters[code - first_code]) continue;
    std::optional<letters::Decomposition> decomposed = letters::decomposition(*wanted[code]);
    fit::Accent& accent = found.accents[code - first_code];
    if (decomposed) accent.below = decomposed->below(), accent.mark = decomposed->mark;
    for (; decomposed; decomposed = letters::decomposition(decomposed->base)) {
      if (const auto base = code_of.find(decomposed->base);
          base != code_of.end() && found.letters[base->second - first_code]) {
        accent.base = base->second;
        break;
      }
      // Drawn on a letter under two marks, it has no one mark.
      accent.mark = 0;
    }
  }
  return found;
}

// Chooses the rows and columns of the glyphs to keep. Throws Failure where
// they span too many.
fit::Result fit_glyphs(const SourceFont& font, const Mapping& mapped, int shift,
                       const Letters& letters, const Options& options, const std::string& name) {
  std::array<fit::Drawing, codes> drawings;
  const unsigned fallbacks = font.fallbacks();
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<Glyph> glyph;
    if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
    if (glyph) drawings[code - first_code] = drawing_of(*glyph, glyph->top + shift, name);
  }
  // Glyphs drawn before the font changed its way of drawing are drawn again.
  if (font.fallbacks() != fallbacks) return fit_glyphs(font, mapped, shift, letters, options, name);
  std::optional<fit::Result> result =
      fit::fit(drawings, letters.letters, letters.accents, options.baseline);
  if (!result)
    throw TooLargeAtSize(name + " has glyphs spread over more than " +
                         std::to_string(fit::most_lines) +
                         " rows or columns, more than fitting chooses from (use --crop)");
  return std::move(*result);
}

// The largest size, in pixels, at which an outline font's glyphs of codes
// 33 to 255 keep every pixel, the baseline chosen as for any font; nullopt
// where even the smallest loses some.
constexpr int largest_size = 32;
constexpr int smallest_size = 4;
std::optional<int> fitting_size(SourceFont& font, const Mapping& mapped, const Options& options,
                                int largest = largest_size) {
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

// The sizes an outline font reads best at in nine rows, best first: large
// enough for strokes and counters, small enough that few rows go.
constexpr std::array<int, 4> reading_sizes = {10, 9, 11, 12};

// For a font to be fitted, of the reading sizes larger than the largest
// that loses nothing, the first at which fitting makes the fewest letters
// alike and leaves the fewest glyphs without ink, and of those the fewest
// marks lost or alike; that largest size where it is a reading size itself.
int size_to_fit(SourceFont& font, const Mapping& mapped, const Letters& letters,
                const std::string& name, const Options& options) {
  const int lossless = fitting_size(font, mapped, options).value_or(0);
  // Letters alike and glyphs inkless, then marks lost or alike.
  using Problems = std::pair<std::size_t, std::size_t>;
  std::optional<std::pair<Problems, int>> best;  // problems, size
  std::optional<TooLargeAtSize> too_large;       // at the first size tried
  const auto try_size = [&](int size) {
    font.draw_at(size);
    try {
      const fit::Result result = fit_glyphs(font, mapped, 0, letters, options, name);
      const Problems problems{result.alike.size() + result.inkless.size(), result.unmarked.size()};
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

// Draws an outline font at the size asked for or else the size it reads
// best at fitted, or where it is not fitted the largest that loses nothing,
// and says which it chose; an outline copy of a bitmap font is drawn at the
// size of its pixel grid, as the bitmap font is.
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

// The kept pixels of every glyph in its cell on the baseline row, and the
// codes of the glyphs that lose pixels.
struct Raster {
  fnt::Cells cells{};
  std::vector<int> lost_vertically, lost_horizontally;
  std::vector<std::pair<int, int>> lost_counts;  // code, pixels
  bool inked = false;                            // some code 33 to 255 keeps a pixel
};

Raster rasterize(const PlacedGlyphs& placed, int baseline) {
  Raster raster;
  for (int code = first_code; code <= last_code; ++code) {
    const Ink& ink = placed.glyphs[code - first_code];
    const int lost_here = ink.lost(baseline);
    for (std::size_t index = 0; index < Ink::window; ++index) {
      const int row = Ink::row(index, baseline);
      if (!kept_row(row) || ink.kept_columns[index] == 0) continue;
      raster.cells[code - first_code][row] |= ink.kept_columns[index];
      raster.inked |= code > first_code;
    }
    if (ink.lost_rows(baseline) > 0) raster.lost_vertically.push_back(code);
    if (ink.wide) raster.lost_horizontally.push_back(code);
    if (lost_here > 0) raster.lost_counts.emplace_back(code, lost_here);
  }
  return raster;
}

// The codes without a glyph are listed as far as this many characters.
constexpr std::size_t missing_width = 160;

// How many pixels each glyph lost, the first few and a count of the rest.
constexpr std::size_t shown_counts = 12;
std::string cropped(const std::vector<std::pair<int, int>>& counts) {
  std::string text = "Pixels cropped:";
  for (std::size_t n = 0; n < std::min(counts.size(), shown_counts); ++n)
    text += (n > 0 ? ", " : " ") + label(counts[n].first) + " " + std::to_string(counts[n].second);
  if (counts.size() > shown_counts)
    text += " and " + std::to_string(counts.size() - shown_counts) + " more glyphs";
  return text;
}

// The rows the glyphs' ink spans, from the top of the highest to the bottom
// of the lowest.
struct Span {
  int top = 0, bottom = 0;
  int top_code = first_code, bottom_code = first_code;

  int rows() const { return bottom - top + 1; }
  bool taller_than_kept() const { return rows() > last_kept_row - first_kept_row + 1; }
  std::string said() const {
    return "the glyphs span " + std::to_string(rows()) + " rows, from the top of " +
           label(top_code) + " to the bottom of " + label(bottom_code);
  }
};
Span span_of(const PlacedGlyphs& placed) {
  std::optional<Span> span;
  for (int code = first_code; code <= last_code; ++code) {
    const Ink& ink = placed.glyphs[code - first_code];
    if (ink.empty()) continue;
    if (!span) span = Span{*ink.top, *ink.bottom, code, code};
    if (*ink.top < span->top) span->top = *ink.top, span->top_code = code;
    if (*ink.bottom > span->bottom) span->bottom = *ink.bottom, span->bottom_code = code;
  }
  return span.value_or(Span{});
}

// What a refusal of glyphs that lose pixels, refused as --no-fit asks,
// advises last: fitting them.
constexpr char fitting_advice[] = "drop --no-fit";

// Why glyphs lose rows, and columns too where `wide` ones do, and what
// helps: a baseline row from 2 to 10 that loses nothing, where there is one
// and no glyph is too wide; else, with the numbers, --crop, or a smaller
// size for an outline font; and last, fitting them.
std::string vertical_refusal(const PlacedGlyphs& placed, const std::vector<int>& losing,
                             const std::vector<int>& wide, SourceFont& font, const Mapping& mapped,
                             const Options& options) {
  const Span span = span_of(placed);
  // The baseline rows that keep every row, of those --baseline takes.
  const int lowest = std::max(first_kept_row, first_kept_row - span.top);
  const int highest = std::min(last_kept_row, last_kept_row - span.bottom);
  std::string advice = "--crop";
  if (lowest <= highest && wide.empty())
    advice = "--baseline " + std::to_string(std::clamp(preferred_baseline, lowest, highest)) +
             " or --crop";
  else if (font.outline())
    if (const auto size =
            fitting_size(font, mapped, options, options.size.value_or(largest_size) - 1))
      advice = "--crop or --size " + std::to_string(*size);
  advice = " (use " + advice + ", or " + fitting_advice + ")";
  std::string refusal = "Glyphs would lose pixels outside " + kept_rows() + ": " + fit::few(losing);
  // The wide glyphs named, or where the line would pass 200 characters,
  // counted.
  if (!wide.empty()) {
    const std::string named = ", and outside columns 0 to 7: " + fit::few(wide);
    refusal += refusal.size() + named.size() + advice.size() <= 200
                   ? named
                   : ", and " + std::to_string(wide.size()) + " outside columns 0 to 7";
  }
  if (span.taller_than_kept() && wide.empty()) refusal += ": " + span.said();
  return refusal + advice;
}

// The line that says why a font was fitted.
std::string fitted_note(const PlacedGlyphs& placed, const Raster& raster) {
  const Span span = span_of(placed);
  std::string why;
  if (span.taller_than_kept())
    why = span.said();
  else if (!raster.lost_vertically.empty())
    why = fit::few(raster.lost_vertically) + " would lose pixels outside " + kept_rows();
  if (!raster.lost_horizontally.empty()) {
    const std::size_t wide = raster.lost_horizontally.size();
    why += (why.empty() ? "" : ", and ") + std::to_string(wide) +
           (wide == 1 ? " glyph is" : " glyphs are") + " wider than 8 columns";
  }
  return "Fitted, as " + why;
}

// The code pages tried for a font with no ink in the one asked for: the
// common one-byte code pages, Western first.
constexpr std::array<const char*, 18> common_codepages = {
    "CP1252", "ISO-8859-1", "ISO-8859-15", "CP437",      "CP850",  "ISO-8859-2",
    "CP1250", "ISO-8859-5", "CP1251",      "KOI8-R",     "CP866",  "ISO-8859-7",
    "CP1253", "ISO-8859-6", "CP1256",      "ISO-8859-8", "CP1255", "TIS-620"};

// A common code page in which some code 33 to 255 has a glyph with ink.
std::optional<std::string> inked_codepage(const SourceFont& font, const std::string& name,
                                          const Options& options, int shift) {
  for (const char* candidate : common_codepages) {
    if (candidate == options.codepage) continue;
    const std::optional<letters::Codepage> page = letters::codepage(candidate);
    if (!page) continue;
    std::vector<std::string> ignored;
    const PlacedGlyphs placed =
        lay_out(font, source_codes(font, page->characters, name, ignored), shift);
    if (std::any_of(placed.glyphs.begin() + 1, placed.glyphs.end(),
                    [](const Ink& glyph) { return !glyph.empty(); }))
      return candidate;
  }
  return std::nullopt;
}

// Which baseline row the font has, and where it comes from.
std::string baseline_note(int baseline, const SourceFont& font, const Options& options) {
  const std::string row = "Baseline on row " + std::to_string(baseline);
  if (options.baseline) return row + " (--baseline)";
  if (font.baseline_row && *font.baseline_row == baseline)
    return row + " (the source's own: its glyphs are 8 x 12 cells)";
  if (font.has_baseline) return row + " (the source's own baseline, on the row fontprep chose)";
  return row + " (under H, as the source declares none, on the row fontprep chose)";
}

}  // namespace

Prepared prepare(SourceFont& font, const std::string& name, const Options& given) {
  Options options = given;
  if (options.codepage.empty()) options.codepage = font.own_codepage.value_or("CP1252");
  const letters::OneByteCodepage found = letters::one_byte_codepage(options.codepage);
  if (!found.page) throw Failure(found.refusal);
  const std::optional<letters::Codepage>& wanted = found.page;
  Prepared prepared;
  const Mapping mapped = source_codes(font, wanted->characters, name, prepared.notes);
  const Letters letters = letters_of(wanted->characters);
  const int shift = console_baseline_shift(font, name, options);
  choose_size(font, mapped, letters, name, options, prepared.notes);
  const PlacedGlyphs placed = lay_out(font, mapped, shift);
  if (std::all_of(placed.glyphs.begin() + 1, placed.glyphs.end(),
                  [](const Ink& glyph) { return glyph.empty(); })) {
    const std::string refusal =
        name + " has no glyph with ink for any code from 33 to 255 of " + options.codepage;
    if (const auto other = inked_codepage(font, name, options, shift))
      throw Failure(refusal + " (use --codepage " + *other + ")");
    throw Failure(refusal);
  }
  // A source's own row is kept where it is one of the rows a baseline may take.
  const std::optional<int> own_row =
      font.baseline_row && kept_row(*font.baseline_row) ? font.baseline_row : std::nullopt;
  int baseline = options.baseline.value_or(own_row.value_or(choose_baseline(placed.glyphs)));
  Raster raster = rasterize(placed, baseline);
  std::vector<std::string> fitting;
  if (options.fitting() && (!raster.lost_vertically.empty() || !raster.lost_horizontally.empty())) {
    // Where the rows fit as they are, they stay where they are.
    Options fixed = options;
    if (raster.lost_vertically.empty()) fixed.baseline = baseline;
    const fit::Result result = fit_glyphs(font, mapped, shift, letters, fixed, name);
    fitting.push_back(fitted_note(placed, raster));
    baseline = result.baseline;
    raster = Raster{};
    raster.cells = result.cells;
    raster.inked = std::any_of(result.cells.begin() + 1, result.cells.end(), [](const auto& cell) {
      return std::ranges::any_of(cell, [](std::uint8_t row) { return row != 0; });
    });
    for (std::string& note : fit::notes(result)) fitting.push_back(std::move(note));
  }
  if (!options.crop && !raster.lost_vertically.empty())
    throw Failure(vertical_refusal(placed, raster.lost_vertically, raster.lost_horizontally, font,
                                   mapped, options));
  if (!options.crop && !raster.lost_horizontally.empty())
    throw Failure("Glyphs would lose pixels outside columns 0 to 7: " +
                  fit::few(raster.lost_horizontally) + " (use --crop, or " + fitting_advice + ")");
  if (!raster.inked)
    throw Failure(name + " keeps no ink in " + kept_rows() + " for any code from " +
                  std::to_string(first_code + 1) + " to " + std::to_string(last_code));
  for (std::string& note : font.reading_notes()) prepared.notes.push_back(std::move(note));
  prepared.notes.push_back(baseline_note(baseline, font, options));
  for (std::string& note : fitting) prepared.notes.push_back(std::move(note));
  if (!raster.lost_counts.empty()) prepared.notes.push_back(cropped(raster.lost_counts));
  if (!placed.missing.empty())
    prepared.notes.push_back("No glyph, left blank: " + fit::few(placed.missing, missing_width));
  prepared.cells = raster.cells;
  prepared.facts = {.face = font.family, .codepage = options.codepage, .ascent = baseline + 1};
  // An FNT font names a face; one of a source that names none is fontprep's.
  fnt::Facts written = prepared.facts;
  if (written.face.empty()) written.face = "fontprep";
  prepared.fnt = fnt::write(prepared.cells, written);
  return prepared;
}

namespace {

bool converts_here(const SourceBytes& bytes, const std::string& name, const Options& one) {
  try {
    const std::unique_ptr<SourceFont> font = open_font(bytes, name, one.strike);
    prepare(*font, name, one);
    return true;
  } catch (const Failure&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Whether one font of several converts without loss, tried in a child
// process: a font whose hinting passes its limit ends the child, and is one
// that does not convert, instead of ending the run before the listing.
bool converts_without_loss(const SourceBytes& bytes, const std::string& name, const Options& one) {
  const ChildResult tried =
      in_child([&] { return converts_here(bytes, name, one) ? std::string("yes") : ""; });
  return tried.finished && tried.output == "yes";
}

}  // namespace

Prepared convert(std::vector<std::uint8_t> source, const std::string& name,
                 const Options& options) {
  // Decompressed once, and shared by each font opened from it.
  const SourceBytes bytes =
      std::make_shared<const std::vector<std::uint8_t>>(gunzip(std::move(source), name));
  try {
    const std::unique_ptr<SourceFont> font = open_font(bytes, name, options.strike);
    return prepare(*font, name, options);
  } catch (const SeveralFonts& several) {
    // --size draws a font of strikes and outlines from its outlines.
    if (several.kind == "sizes" && options.size && !options.strike) {
      const std::unique_ptr<SourceFont> font = open_font(bytes, name, 1);
      if (font->outline()) return prepare(*font, name, options);
    }
    // Says which of them convert as they are, of as many as a few seconds
    // try: a hostile font may take one or two.
    std::string fitting;
    const double start = cpu_seconds_with_children();
    std::size_t tried = 0;
    for (; tried < several.items.size() &&
           cpu_seconds_with_children() - start <= cpu_budgets().listing;
         ++tried) {
      Options one = options;
      one.strike = static_cast<int>(tried + 1);
      one.crop = false;
      one.fit = false;
      if (converts_without_loss(bytes, name, one))
        fitting += (fitting.empty() ? "" : ", ") + std::to_string(*one.strike);
    }
    const bool none = fitting.empty();
    if (tried < several.items.size())
      fitting = (fitting.empty() ? "none" : fitting) + " of the first " + std::to_string(tried);
    // The advice leads to a font in one step: where none is known to
    // convert as it is and --no-fit would refuse the one picked, without it.
    throw Failure(several.listing(fitting, none && !options.fit && !options.crop
                                               ? "--strike N and " + std::string(fitting_advice)
                                               : "--strike"));
  }
}

}  // namespace fontprep
