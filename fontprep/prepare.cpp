#include "prepare.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <map>

#include "bytes.h"
#include "codepage.h"
#include "fnt.h"

namespace fontprep {
namespace {

using fnt::cell_width;
using fnt::first_code;
using fnt::last_code;

constexpr int codes = last_code - first_code + 1;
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

// The glyph's ink, its top row `top` rows above the baseline. A glyph whose
// ink leaves columns 0 to 7 but fits in 8 columns moves by the least that
// brings it in. Rows are taken a byte at a time: a glyph may be 1024 pixels
// square.
Ink place(const Glyph& glyph, int top) {
  std::optional<int> least, most;  // the columns of the leftmost and rightmost ink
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
  Ink ink;
  if (!least) return ink;
  const int width = *most - *least + 1;
  int shift = 0;
  if (width <= cell_width && *least < 0) shift = -*least;
  if (width <= cell_width && *most >= cell_width) shift = cell_width - 1 - *most;
  ink.wide = !kept_column(*least + shift) || !kept_column(*most + shift);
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
      if (column < 0 || column >= glyph.width || !glyph.set(column, row)) continue;
      ink.kept_columns[index] |= static_cast<std::uint8_t>(0x80 >> x);
      ++kept;
    }
    ink.beyond_columns[index] = count - kept;
  }
  return ink;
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
Mapping source_codes(const SourceFont& font, const CodepageTable& wanted, const std::string& name,
                     std::vector<std::string>& notes) {
  Mapping mapped;
  std::map<std::uint32_t, std::uint32_t> source_byte;  // code point to byte, for a code page source
  std::optional<CodepageTable> source;
  if (font.encoding == Encoding::codepage) {
    source = codepage(font.codepage).value().characters;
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
        if (h->set(column, row)) return row + 1 - h->top;
  }
  if (!options.baseline)
    throw Failure(name + " has no H to find its baseline from (use --baseline)");
  return 0;
}

// The glyphs of codes 32 to 255 placed on their origin and baseline, and the
// codes that have none.
struct Layout {
  std::array<Ink, codes> glyphs;
  std::string missing;
  bool cut_short = false;  // a glyph loses pixels wherever the baseline lies
};

// Lays the glyphs out; with `fitting`, the options of a search for a size
// that loses nothing, only as far as the first glyph that loses pixels with
// any baseline the options allow, so that a size too large costs a glyph or
// two to rule out.
Layout lay_out(const SourceFont& font, const Mapping& mapped, int shift,
               const Options* fitting = nullptr) {
  const unsigned fallbacks = font.fallbacks();
  Layout layout;
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<Glyph> glyph;
    if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
    if (!glyph) {
      layout.missing += " " + label(code);
      continue;
    }
    Ink& ink = layout.glyphs[code - first_code];
    ink = place(*glyph, glyph->top + shift);
    if (fitting && code > first_code && !ink.fits(fitting->baseline)) {
      layout.cut_short = true;
      break;
    }
  }
  // Glyphs drawn before the font changed its way of drawing are drawn again.
  if (font.fallbacks() != fallbacks) return lay_out(font, mapped, shift, fitting);
  return layout;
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
    const Layout layout = lay_out(font, mapped, 0, &options);
    if (layout.cut_short) continue;
    const int baseline = options.baseline.value_or(choose_baseline(layout.glyphs));
    const bool fits = std::all_of(layout.glyphs.begin() + 1, layout.glyphs.end(),
                                  [&](const Ink& glyph) { return glyph.lost(baseline) == 0; });
    if (fits) return size;
  }
  return std::nullopt;
}

// Draws an outline font at the size asked for or else the largest that
// loses nothing, and says which it chose.
void choose_size(SourceFont& font, const Mapping& mapped, const std::string& name,
                 const Options& options, std::vector<std::string>& notes) {
  if (!font.outline()) {
    if (options.size)
      throw Failure(name + " is a bitmap font of its own size: --size is for outline fonts");
    return;
  }
  if (font.strike_selected && !options.size) return;
  const std::optional<int> size = options.size ? options.size : fitting_size(font, mapped, options);
  if (!size)
    throw Failure(name + " loses pixels at every size from " + std::to_string(smallest_size) +
                  " to " + std::to_string(largest_size) + " (use --size and --crop)");
  font.draw_at(*size);
  if (!options.size) notes.push_back("Drawn " + std::to_string(*size) + " pixels high");
}

// The kept pixels of every glyph in its cell on the baseline row, and the
// codes of the glyphs that lose pixels.
struct Raster {
  fnt::Cells cells{};
  std::string lost_vertically, lost_horizontally, lost_counts;
  bool inked = false;  // some code 33 to 255 keeps a pixel
};

Raster rasterize(const Layout& layout, int baseline) {
  Raster raster;
  for (int code = first_code; code <= last_code; ++code) {
    const Ink& ink = layout.glyphs[code - first_code];
    const int lost_here = ink.lost(baseline);
    const bool out_of_rows = ink.lost_rows(baseline) > 0, out_of_columns = ink.wide;
    for (std::size_t index = 0; index < Ink::window; ++index) {
      const int row = Ink::row(index, baseline);
      if (!kept_row(row) || ink.kept_columns[index] == 0) continue;
      raster.cells[code - first_code][row] |= ink.kept_columns[index];
      raster.inked |= code > first_code;
    }
    if (out_of_rows) raster.lost_vertically += " " + label(code);
    if (out_of_columns) raster.lost_horizontally += " " + label(code);
    if (lost_here > 0)
      raster.lost_counts +=
          (raster.lost_counts.empty() ? " " : ", ") + label(code) + " " + std::to_string(lost_here);
  }
  return raster;
}

// Why glyphs lose rows, and what can help: a baseline row that loses
// nothing, where there is one; else, with the numbers, --crop, or a smaller
// size for an outline font.
std::string vertical_refusal(const Layout& layout, const std::string& losing, SourceFont& font,
                             const Mapping& mapped, const Options& options) {
  std::optional<int> top, bottom;
  int top_code = first_code, bottom_code = first_code;
  for (int code = first_code; code <= last_code; ++code) {
    const Ink& ink = layout.glyphs[code - first_code];
    if (ink.empty()) continue;
    if (!top || *ink.top < *top) top = ink.top, top_code = code;
    if (!bottom || *ink.bottom > *bottom) bottom = ink.bottom, bottom_code = code;
  }
  const std::string refusal = "Glyphs would lose pixels outside rows 2 to 10:" + losing;
  const int rows = *bottom - *top + 1;
  const int kept = last_kept_row - first_kept_row + 1;
  if (rows <= kept) {
    const int row = std::clamp(preferred_baseline, first_kept_row - *top, last_kept_row - *bottom);
    return refusal + " (use --baseline " + std::to_string(row) + " or --crop)";
  }
  std::string advice = "--crop";
  if (font.outline())
    if (const auto size =
            fitting_size(font, mapped, options, options.size.value_or(largest_size) - 1))
      advice += ", or --size " + std::to_string(*size) + " or less";
  return refusal + ": the glyphs span " + std::to_string(rows) + " rows, from the top of " +
         label(top_code) + " to the bottom of " + label(bottom_code) + "; " + std::to_string(kept) +
         " are kept (use " + advice + ")";
}

// Which baseline row the font has, and where it comes from.
std::string baseline_note(int baseline, const SourceFont& font, const Options& options) {
  const std::string row = "Baseline on row " + std::to_string(baseline);
  if (options.baseline) return row + " (--baseline)";
  if (font.baseline_row && *font.baseline_row == baseline)
    return row + " (the source's own: its glyphs are 8 x 12 cells)";
  if (font.has_baseline) return row + " (the source's own baseline; fontprep chose the row)";
  return row + " (under H: the source declares none; fontprep chose the row)";
}

}  // namespace

Prepared prepare(SourceFont& font, const std::string& name, const Options& options) {
  const std::optional<Codepage> wanted = codepage(options.codepage);
  if (!wanted) throw Failure("Unknown code page " + options.codepage);
  if (!wanted->one_byte)
    throw Failure(options.codepage +
                  " is not a one-byte code page (iconv -l lists the code pages)");
  Prepared prepared;
  const Mapping mapped = source_codes(font, wanted->characters, name, prepared.notes);
  const int shift = console_baseline_shift(font, name, options);
  choose_size(font, mapped, name, options, prepared.notes);
  const Layout layout = lay_out(font, mapped, shift);
  if (std::all_of(layout.glyphs.begin() + 1, layout.glyphs.end(),
                  [](const Ink& glyph) { return glyph.empty(); }))
    throw Failure(name + " has no glyph with ink for any code from 33 to 255 of " +
                  options.codepage);
  // A source's own row is kept where it is one of the rows a baseline may take.
  const std::optional<int> own_row =
      font.baseline_row && kept_row(*font.baseline_row) ? font.baseline_row : std::nullopt;
  const int baseline = options.baseline.value_or(own_row.value_or(choose_baseline(layout.glyphs)));
  const Raster raster = rasterize(layout, baseline);
  if (!options.crop && !raster.lost_vertically.empty())
    throw Failure(vertical_refusal(layout, raster.lost_vertically, font, mapped, options));
  if (!options.crop && !raster.lost_horizontally.empty())
    throw Failure("Glyphs would lose pixels outside columns 0 to 7:" + raster.lost_horizontally +
                  " (use --crop)");
  if (!raster.inked)
    throw Failure(name + " keeps no ink in rows 2 to 10 for any code from 33 to 255");
  for (std::string& note : font.reading_notes()) prepared.notes.push_back(std::move(note));
  prepared.notes.push_back(baseline_note(baseline, font, options));
  if (!raster.lost_counts.empty()) prepared.notes.push_back("Pixels cropped:" + raster.lost_counts);
  if (!layout.missing.empty()) prepared.notes.push_back("No glyph, left blank:" + layout.missing);
  prepared.cells = raster.cells;
  prepared.facts = {.face = font.family, .codepage = options.codepage, .ascent = baseline + 1};
  // An FNT font names a face; one of a source that names none is fontprep's.
  fnt::Facts written = prepared.facts;
  if (written.face.empty()) written.face = "fontprep";
  prepared.fnt = fnt::write(prepared.cells, written);
  return prepared;
}

// CPU seconds spent finding which of several fonts convert as they are.
constexpr double trying_budget = 2;

Prepared convert(std::vector<std::uint8_t> source, const std::string& name,
                 const Options& options) {
  // Decompressed once, and shared by each font opened from it.
  const SourceBytes bytes =
      std::make_shared<const std::vector<std::uint8_t>>(gunzip(std::move(source), name));
  try {
    const std::unique_ptr<SourceFont> font = open_font(bytes, name, options.strike);
    return prepare(*font, name, options);
  } catch (const SeveralFonts& several) {
    // Says which of them convert as they are, of as many as a few seconds
    // try: a hostile font may take one or two.
    std::string fitting;
    const double start = cpu_seconds();
    std::size_t tried = 0;
    for (; tried < several.items.size() && cpu_seconds() - start <= trying_budget; ++tried) {
      Options one = options;
      one.strike = static_cast<int>(tried + 1);
      one.crop = false;
      try {
        const std::unique_ptr<SourceFont> font = open_font(bytes, name, one.strike);
        prepare(*font, name, one);
        fitting += (fitting.empty() ? "" : ", ") + std::to_string(*one.strike);
      } catch (const Failure&) {
      }
    }
    if (tried < several.items.size())
      fitting = (fitting.empty() ? "none" : fitting) + " of the first " + std::to_string(tried);
    throw Failure(several.listing(fitting));
  }
}

}  // namespace fontprep
