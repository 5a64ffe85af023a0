#include "prepare.h"

#include <algorithm>
#include <array>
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

// A set pixel of a glyph: its column, counted from the cell's left edge,
// and its row relative to the baseline row: 0 on it, -1 above it.
struct Pixel {
  int x;
  int dy;
};
using Pixels = std::vector<Pixel>;
using Mapping = std::array<std::optional<std::uint32_t>, codes>;

std::string label(int code) {
  return std::string(util::byte_label(static_cast<std::uint8_t>(code)).view());
}

// The glyph's pixels, its top row `top` rows above the baseline. A glyph
// whose ink leaves columns 0 to 7 but fits in 8 columns moves by the least
// that brings it in.
Pixels place(const Glyph& glyph, int top) {
  Pixels pixels;
  for (int row = 0; row < glyph.height; ++row)
    for (int column = 0; column < glyph.width; ++column)
      if (glyph.set(column, row)) pixels.push_back({glyph.left + column, row - top + 1});
  if (pixels.empty()) return pixels;
  const auto [least, most] = std::ranges::minmax(pixels, {}, &Pixel::x);
  const int width = most.x - least.x + 1;
  int shift = 0;
  if (width <= cell_width && least.x < 0) shift = -least.x;
  if (width <= cell_width && most.x >= cell_width) shift = cell_width - 1 - most.x;
  for (Pixel& pixel : pixels) pixel.x += shift;
  return pixels;
}

bool kept_row(int row) { return row >= first_kept_row && row <= last_kept_row; }
bool kept_column(int x) { return x >= 0 && x < cell_width; }
bool lost(Pixel pixel, int baseline) {
  return !kept_row(baseline + pixel.dy) || !kept_column(pixel.x);
}

int lost_rows(const Pixels& pixels, int baseline) {
  return static_cast<int>(
      std::ranges::count_if(pixels, [&](Pixel p) { return !kept_row(baseline + p.dy); }));
}

// The baseline row that loses the fewest pixels of the ASCII signs; of
// rows equally good, the one nearest row 9, and of two equally near, the
// upper one.
int choose_baseline(const std::array<Pixels, codes>& glyphs) {
  int best = first_kept_row;
  int best_loss = -1;
  for (int baseline = first_kept_row; baseline <= last_kept_row; ++baseline) {
    int loss = 0;
    for (int code = first_baseline_code; code <= last_baseline_code; ++code)
      loss += lost_rows(glyphs[code - first_code], baseline);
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
    for (unsigned byte = 256; byte-- > 0;)
      if ((*source)[byte]) source_byte[*(*source)[byte]] = byte;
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
  std::array<Pixels, codes> glyphs;
  std::string missing;
};

Layout lay_out(const SourceFont& font, const Mapping& mapped, int shift) {
  Layout layout;
  for (int code = first_code; code <= last_code; ++code) {
    std::optional<Glyph> glyph;
    if (const auto source_code = mapped[code - first_code]) glyph = font.glyph(*source_code);
    if (glyph)
      layout.glyphs[code - first_code] = place(*glyph, glyph->top + shift);
    else
      layout.missing += " " + label(code);
  }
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
    const Layout layout = lay_out(font, mapped, 0);
    const int baseline = options.baseline.value_or(choose_baseline(layout.glyphs));
    const bool fits =
        std::all_of(layout.glyphs.begin() + 1, layout.glyphs.end(), [&](const Pixels& glyph) {
          return std::ranges::none_of(glyph, [&](Pixel pixel) { return lost(pixel, baseline); });
        });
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
    int lost_here = 0;
    bool out_of_rows = false, out_of_columns = false;
    for (const Pixel pixel : layout.glyphs[code - first_code]) {
      const int row = baseline + pixel.dy;
      out_of_rows |= !kept_row(row);
      out_of_columns |= !kept_column(pixel.x);
      if (lost(pixel, baseline)) {
        ++lost_here;
        continue;
      }
      raster.cells[code - first_code][row] |= static_cast<std::uint8_t>(0x80 >> pixel.x);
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
  std::optional<Pixel> top, bottom;
  int top_code = first_code, bottom_code = first_code;
  for (int code = first_code; code <= last_code; ++code)
    for (const Pixel pixel : layout.glyphs[code - first_code]) {
      if (!top || pixel.dy < top->dy) top = pixel, top_code = code;
      if (!bottom || pixel.dy > bottom->dy) bottom = pixel, bottom_code = code;
    }
  const std::string refusal = "Glyphs would lose pixels outside rows 2 to 10:" + losing;
  const int rows = bottom->dy - top->dy + 1;
  const int kept = last_kept_row - first_kept_row + 1;
  if (rows <= kept) {
    const int row =
        std::clamp(preferred_baseline, first_kept_row - top->dy, last_kept_row - bottom->dy);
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
                  [](const Pixels& glyph) { return glyph.empty(); }))
    throw Failure(name + " has no glyph with ink for any code from 33 to 255 of " +
                  options.codepage);
  const int baseline = options.baseline.value_or(choose_baseline(layout.glyphs));
  const Raster raster = rasterize(layout, baseline);
  if (!options.crop && !raster.lost_vertically.empty())
    throw Failure(vertical_refusal(layout, raster.lost_vertically, font, mapped, options));
  if (!options.crop && !raster.lost_horizontally.empty())
    throw Failure("Glyphs would lose pixels outside columns 0 to 7:" + raster.lost_horizontally +
                  " (use --crop)");
  if (!raster.inked)
    throw Failure(name + " keeps no ink in rows 2 to 10 for any code from 33 to 255");
  prepared.notes.push_back(baseline_note(baseline, font, options));
  if (!raster.lost_counts.empty()) prepared.notes.push_back("Pixels cropped:" + raster.lost_counts);
  if (!layout.missing.empty()) prepared.notes.push_back("No glyph, left blank:" + layout.missing);
  prepared.fnt = fnt::write(raster.cells, {.face = font.family.empty() ? "fontprep" : font.family,
                                           .codepage = options.codepage,
                                           .ascent = baseline + 1});
  return prepared;
}

Prepared convert(std::vector<std::uint8_t> source, const std::string& name,
                 const Options& options) {
  try {
    const std::unique_ptr<SourceFont> font = open_font(source, name, options.strike);
    return prepare(*font, name, options);
  } catch (const SeveralFonts& several) {
    // Says which of them convert as they are.
    std::string fitting;
    for (std::size_t n = 1; n <= several.items.size(); ++n) {
      Options one = options;
      one.strike = static_cast<int>(n);
      one.crop = false;
      try {
        const std::unique_ptr<SourceFont> font = open_font(source, name, one.strike);
        prepare(*font, name, one);
        fitting += (fitting.empty() ? "" : ", ") + std::to_string(n);
      } catch (const Failure&) {
      }
    }
    throw Failure(several.listing(fitting));
  }
}

}  // namespace fontprep
