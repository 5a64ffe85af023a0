/*
 * Turns source bytes into the finished font and its notes, or throws a Failure holding the line
 * for the user. Control enters by convert(), which unpacks and opens the source and hands the font
 * to prepare(). There the codes are mapped, the size is settled, the glyphs are laid out and the
 * baseline is chosen before the cells are rasterized. For a source of several fonts, the same
 * prepare() serves as the trial behind the listing.
 */
#include "convert.h"

#include <algorithm>
#include <new>

#include "codepage.h"
#include "codes.h"
#include "fit_font.h"
#include "gzip.h"
#include "listing.h"
#include "notes.h"
#include "place.h"
#include "sizes.h"
#include "writing.h"

namespace fontprep {

Prepared prepare(SourceFont& font, const std::string& name, const Options& given) {
  Options options = given;
  // The name settled here stays in options, so that later messages and the facts give the code
  // page really used.
  if (options.codepage.empty()) options.codepage = font.own_codepage.value_or("CP1252");
  const letters::OneByteCodepage found = letters::one_byte_codepage(options.codepage);
  if (!found.page) throw Failure(found.refusal);
  const std::optional<letters::Codepage>& wanted = found.page;
  Prepared prepared;
  const Mapping mapped = source_codes(font, wanted->characters, name, prepared.notes);
  const Letters letters = letters_of(wanted->characters);
  const int shift = console_baseline_shift(font, name, options);
  // This may draw the font at several sizes before it settles on one, so the glyphs are laid out
  // only afterwards.
  choose_size(font, mapped, letters, name, options, prepared.notes);
  const PlacedGlyphs placed = lay_out(font, mapped, shift);
  // The glyphs begin at code 32: begin() + 1 passes over the space, which may well be blank.
  if (std::all_of(placed.glyphs.begin() + 1, placed.glyphs.end(),
                  [](const Ink& glyph) { return glyph.empty(); }))
    throw Failure(inkless_refusal(font, name, options, shift));
  // A source's own row is kept where it is one of the rows a baseline may take.
  const std::optional<int> own_row =
      font.baseline_row && kept_row(*font.baseline_row) ? font.baseline_row : std::nullopt;
  int baseline = options.baseline.value_or(own_row.value_or(choose_baseline(placed.glyphs)));
  Raster raster = rasterize(placed, baseline);
  std::vector<std::string> fitting;
  if (options.fitting() && (!raster.lost_vertically.empty() || !raster.lost_horizontally.empty()))
    fitting = fit_lost(font, mapped, shift, letters, options, name, placed, raster, baseline);
  // Rows are tested before columns, as the vertical refusal names the wide glyphs too.
  if (!options.crop && !raster.lost_vertically.empty())
    throw Failure(vertical_refusal(placed, raster.lost_vertically, raster.lost_horizontally, font,
                                   mapped, options));
  if (!options.crop && !raster.lost_horizontally.empty())
    throw Failure(horizontal_refusal(raster.lost_horizontally));
  // With --crop, all the ink may have lain outside the kept cells.
  if (!raster.inked) throw Failure(inkless_kept_refusal(name));
  for (std::string& note : font.reading_notes()) prepared.notes.push_back(std::move(note));
  prepared.notes.push_back(baseline_note(baseline, font, options));
  for (std::string& note : fitting) prepared.notes.push_back(std::move(note));
  if (!raster.lost_counts.empty()) prepared.notes.push_back(cropped(raster.lost_counts));
  if (!placed.missing.empty()) prepared.notes.push_back(missing_note(placed.missing));
  prepared.cells = raster.cells;
  // Rows count from 0, so a baseline on row 8 makes an ascent of 9.
  prepared.facts = {.face = font.family, .codepage = options.codepage, .ascent = baseline + 1};
  // An FNT font names a face; one of a source that names none is fontprep's.
  fnt::Facts written = prepared.facts;
  // Only the copy is named: prepared.facts still shows that the source gave no family.
  if (written.face.empty()) written.face = "fontprep";
  prepared.fnt = fnt::write(prepared.cells, written);
  return prepared;
}

namespace {

// Runs the whole conversion and drops its result. SeveralFonts is a Failure too, and running out
// of memory counts as not converting, so neither ends the listing.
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
      // Strike 1 is picked only to get the source open; without an outline, control falls through
      // to the listing.
      const std::unique_ptr<SourceFont> font = open_font(bytes, name, 1);
      if (font->outline()) return prepare(*font, name, options);
    }
    throw Failure(listing(several, options,
                          [&](const Options& one) { return converts_here(bytes, name, one); }));
  }
}

}  // namespace fontprep
