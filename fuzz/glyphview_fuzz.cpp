// Feeds any bytes to glyphview's reading as a file, a glyph file or a font,
// with and without a character list, and draws every sheet as text and as
// picture rows, and the list's text as lines, checking what every drawing
// must be. An input is one byte n,
// then a list of n - 1 bytes (none for n = 0: no list), then the file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "fnt.h"
#include "line.h"
#include "picture.h"
#include "sheet.h"
#include "text.h"
#include "writing.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// Draws the sheet's cells as picture rows at `scale`; the cells it gave.
std::size_t paint(sheet::Sheet& sheet, std::uint64_t cells, int scale) {
  const picture::Geometry geometry(sheet.kind(), cells, scale);
  check(geometry.width == geometry.left + 16 * geometry.cell_width() + 1);
  std::vector<std::uint8_t> pixels(geometry.width);
  std::array<sheet::LabelledRecord, picture::glyphs_per_row> row{};
  std::size_t given = 0, count = 0;
  for (std::uint64_t glyph_row = 0; glyph_row < geometry.rows; ++glyph_row) {
    count = sheet.next(row);
    given += count;
    for (std::uint64_t line = 0; line < geometry.cell_height(); ++line) {
      picture::paint_row(geometry, geometry.top + glyph_row * geometry.cell_height() + line,
                         std::span(row).first(count), pixels);
      check(std::ranges::all_of(pixels, [](std::uint8_t c) { return c <= picture::grid; }));
    }
  }
  return given;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t list_length = input[0] == 0 ? 0 : std::min<std::size_t>(input[0] - 1, size - 1);
  const auto list = input.subspan(1, list_length);
  const auto file = input.subspan(1 + list_length);
  const std::uint64_t records = (file.size() + 11) / 12;
  std::FILE* null = std::fopen("/dev/null", "w");
  // Labels of CP1252 written in UTF-8.
  static const letters::Written written =
      letters::written_in(letters::codepage("CP1252")->characters, "UTF-8");

  // As a glyph file: one cell a record, as text and as a picture.
  for (const int scale : {1, 3}) {
    std::FILE* glyphs = fmemopen(const_cast<std::uint8_t*>(file.data()), file.size(), "rb");
    if (glyphs == nullptr) break;  // fmemopen takes no empty buffer
    sheet::Sheet sheet(glyphs, list, written);
    check(paint(sheet, records, scale) == records);
    check(sheet.partial() == file.size() % 12 && !sheet.read_failed());
    std::rewind(glyphs);
    sheet::Sheet again(glyphs, list, written);
    check(text::draw(again, null) && again.drawn() == records);
    std::fclose(glyphs);
  }
  // As a font: 224 cells, whatever the bytes, and glyphpick's records.
  const auto font_bytes = file.first(std::min(file.size(), fnt::reach));
  sheet::Sheet font(font_bytes, written);
  check(paint(font, sheet::font_cells, 2) == sheet::font_cells);
  sheet::Sheet again(font_bytes, written);
  std::array<sheet::LabelledRecord, 224> cells;
  check(again.next(cells) == 224);
  const fnt::RecordCutter cut(font_bytes);
  for (unsigned n = 0; n < 224; ++n)
    check(cells[n].rows == cut.record(static_cast<std::uint8_t>(32 + n)) && cells[n].filled == 12);
  // The list's text as the device shows it: each record once, but those of
  // line feeds, no line wider than asked.
  std::vector<sheet::Rows> records_of_list;
  for (const std::uint8_t byte : list) records_of_list.push_back(cut.record(byte));
  const line::Lines lines = line::lay_out(records_of_list, list, 7);
  std::size_t laid = 0;
  for (const auto& glyphs : lines) {
    check(glyphs.size() <= 7);
    laid += glyphs.size();
  }
  check(laid == list.size() - static_cast<std::size_t>(std::ranges::count(list, '\n')));
  check(line::draw(lines, null));
  // The bytes glyphpick reads are all the checks need.
  check(fnt::check(file) == fnt::check(font_bytes, file.size()));
  std::fclose(null);
  return 0;
}
