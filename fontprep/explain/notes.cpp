/*
 * Words the notes and refusals of a conversion from the placed glyphs, the raster and the options.
 * Most only put numbers into a sentence, but two search for advice that works: vertical_refusal()
 * for a baseline or a smaller size, and inkless_refusal() for another code page. Glyphs are
 * indexed by code less first_code, and their rows count from the baseline, negative above it.
 */
#include "notes.h"

#include <algorithm>
#include <array>

#include "bytes.h"
#include "few_codes.h"
#include "first_few.h"
#include "sizes.h"

namespace fontprep {
namespace {

using fnt::first_code;
using fnt::last_code;

std::string label(int code) {
  return std::string(util::byte_label(static_cast<std::uint8_t>(code)).view());
}

constexpr std::size_t shown_counts = 12;

// The rows the glyphs' ink spans, from the top of the highest to the bottom
// of the lowest.
struct Span {
  int top = 0, bottom = 0;
  int top_code = first_code, bottom_code = first_code;

  // Both ends count: ink from row -7 to row 2 spans 10 rows, one more than the nine kept.
  int rows() const { return bottom - top + 1; }
  bool taller_than_kept() const { return rows() > fnt::kept_row_count; }
  std::string said() const {
    return "the glyphs span " + std::to_string(rows()) + " rows, from the top of " +
           label(top_code) + " to the bottom of " + label(bottom_code);
  }
};
// The first glyph with ink sets both ends, and later ones must pass them, so of equal glyphs the
// lowest code is named. Blank glyphs have no top or bottom to read and are skipped.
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

// The code pages tried for a font with no ink in the one asked for: the
// common one-byte code pages, Western first.
constexpr std::array<const char*, 18> common_codepages = {
    "CP1252", "ISO-8859-1", "ISO-8859-15", "CP437",      "CP850",  "ISO-8859-2",
    "CP1250", "ISO-8859-5", "CP1251",      "KOI8-R",     "CP866",  "ISO-8859-7",
    "CP1253", "ISO-8859-6", "CP1256",      "ISO-8859-8", "CP1255", "TIS-620"};

// The codes without a glyph are listed as far as this many characters.
constexpr std::size_t missing_width = 160;

// A common code page in which some code 33 to 255 has a glyph with ink.
std::optional<std::string> inked_codepage(const SourceFont& font, const std::string& name,
                                          const Options& options, int shift) {
  // The first page that shows ink is advised, so the order of the list decides between several
  // that would do.
  for (const char* candidate : common_codepages) {
    // This page has just been found without ink. The comparison is of text, as options.codepage is
    // a string.
    if (candidate == options.codepage) continue;
    const std::optional<letters::Codepage> page = letters::codepage(candidate);
    if (!page) continue;
    // Notes from a trial mapping say nothing of the user's conversion and are dropped.
    std::vector<std::string> ignored;
    const PlacedGlyphs placed =
        lay_out(font, source_codes(font, page->characters, name, ignored), shift);
    if (std::any_of(placed.glyphs.begin() + 1, placed.glyphs.end(),
                    [](const Ink& glyph) { return !glyph.empty(); }))
      return candidate;
  }
  return std::nullopt;
}

}  // namespace

std::string kept_rows_named() {
  return "rows " + std::to_string(fnt::first_kept_row) + " to " +
         std::to_string(fnt::last_kept_row);
}

std::string cropped(const std::vector<std::pair<int, int>>& counts) {
  return "Pixels cropped: " +
         util::first_few(
             counts.size(), counts.size(), ", ",
             [&](std::size_t n) {
               return label(counts[n].first) + " " + std::to_string(counts[n].second);
             },
             [](const std::string&, std::size_t shown) { return shown <= shown_counts; }, "glyphs");
}

std::string vertical_refusal(const PlacedGlyphs& placed, const std::vector<int>& losing,
                             const std::vector<int>& wide, SourceFont& font, const Mapping& mapped,
                             const Options& options) {
  const Span span = span_of(placed);
  // The baseline rows that keep every row, of those --baseline takes.
  const int lowest = std::max(fnt::first_kept_row, fnt::first_kept_row - span.top);
  // With ink from row -7 to row 1, lowest is 2 + 7 = 9 and highest is 10 - 1 = 9, so only row 9
  // keeps everything. Were the bottom 2, highest would be 8, below lowest, and no row would do.
  const int highest = std::min(fnt::last_kept_row, fnt::last_kept_row - span.bottom);
  std::string advice = "--crop";
  // Moving the baseline cannot save columns, so it is advised only where no glyph is too wide. A
  // smaller size may cure both; the search starts one below the size asked for, so --size 14 tries
  // 13 first. It redraws the font, which is therefore left at another size.
  if (lowest <= highest && wide.empty())
    advice = "--baseline " + std::to_string(std::clamp(preferred_baseline, lowest, highest)) +
             " or --crop";
  else if (font.outline())
    if (const auto size =
            fitting_size(font, mapped, options, options.size.value_or(largest_size) - 1))
      advice = "--crop or --size " + std::to_string(*size);
  advice = " (use " + advice + ", or " + fitting_advice + ")";
  std::string refusal =
      "Glyphs would lose pixels outside " + kept_rows_named() + ": " + few(losing);
  // The wide glyphs named, or where the line would pass 200 characters,
  // counted.
  if (!wide.empty()) {
    const std::string named = ", and outside columns 0 to 7: " + few(wide);
    // The advice is counted before it is added, since it must still fit on the line.
    refusal += refusal.size() + named.size() + advice.size() <= 200
                   ? named
                   : ", and " + std::to_string(wide.size()) + " outside columns 0 to 7";
  }
  if (span.taller_than_kept() && wide.empty()) refusal += ": " + span.said();
  return refusal + advice;
}

// Needs the raster as it was before fitting, with its losses listed: they are the reason the
// sentence gives. A span of more than nine rows explains the lost rows by itself, so the glyphs
// are named only when the span would fit.
std::string fitted_note(const PlacedGlyphs& placed, const Raster& raster) {
  const Span span = span_of(placed);
  std::string why;
  if (span.taller_than_kept())
    why = span.said();
  else if (!raster.lost_vertically.empty())
    why = few(raster.lost_vertically) + " would lose pixels outside " + kept_rows_named();
  if (!raster.lost_horizontally.empty()) {
    const std::size_t wide = raster.lost_horizontally.size();
    why += (why.empty() ? "" : ", and ") + std::to_string(wide) +
           (wide == 1 ? " glyph is" : " glyphs are") + " wider than 8 columns";
  }
  return "Fitted, as " + why;
}

std::string inkless_refusal(const SourceFont& font, const std::string& name, const Options& options,
                            int shift) {
  const std::string refusal =
      name + " has no glyph with ink for any code from 33 to 255 of " + options.codepage;
  // The search lays the font out once for each page tried, and so runs only when the conversion
  // has already failed.
  if (const auto other = inked_codepage(font, name, options, shift))
    return refusal + " (use --codepage " + *other + ")";
  return refusal;
}

std::string horizontal_refusal(const std::vector<int>& wide) {
  return "Glyphs would lose pixels outside columns 0 to 7: " + few(wide) + " (use --crop, or " +
         fitting_advice + ")";
}

// Unlike inkless_refusal(), this is for a font that has ink, but none left in the cells.
std::string inkless_kept_refusal(const std::string& name) {
  return name + " keeps no ink in " + kept_rows_named() + " for any code from " +
         std::to_string(first_code + 1) + " to " + std::to_string(last_code);
}

// Takes more width than other lists, as these codes are the note's whole content.
std::string missing_note(const std::vector<int>& missing) {
  return "No glyph, left blank: " + few(missing, missing_width);
}

// The cases go from the most particular to the least. A source's own row is credited only if the
// baseline ended there: own row 8 with the baseline on 9 falls through to the next case.
std::string baseline_note(int baseline, const SourceFont& font, const Options& options) {
  const std::string row = "Baseline on row " + std::to_string(baseline);
  if (options.baseline) return row + " (--baseline)";
  if (font.baseline_row && *font.baseline_row == baseline)
    return row + " (the source's own: its glyphs are 8 x 12 cells)";
  if (font.has_baseline) return row + " (the source's own baseline, on the row fontprep chose)";
  return row + " (under H, as the source declares none, on the row fontprep chose)";
}

}  // namespace fontprep
