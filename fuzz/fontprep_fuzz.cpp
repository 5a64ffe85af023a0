// Feeds arbitrary sources through fontprep's whole reading, mapping and
// fitting, and --check's description of them, and checks what every font it
// makes must be. An input is a byte of options (code page, crop, baseline,
// size), a byte of fitting (its high bit; clear for --no-fit) and the strike
// it picks (its other bits, 0 for none), then the source.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "convert.h"
#include "fnt.h"
#include "formats.h"
#include "source.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

constexpr std::array<const char*, 4> codepages = {"CP1252", "CP437", "ISO-8859-1", "KOI8-R"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fontprep::Options options;
  options.codepage = codepages[data[0] & 3];
  options.crop = data[0] & 4;
  if (const int baseline = data[0] >> 3 & 15; baseline >= 2 && baseline <= 10)
    options.baseline = baseline;
  if (data[0] & 0x80) options.size = 8;
  options.fit = data[1] & 0x80;
  if (const int strike = data[1] & 0x7F; strike != 0) options.strike = strike;
  const std::vector<std::uint8_t> source(data + 2, data + size);

  // What --check says the source is, and whether glyphview takes it for a
  // font of bitmaps alone, end as any reading does.
  try {
    check(fontprep::describe(source, "fuzz").fonts >= 1);
  } catch (const fontprep::Failure&) {
  }
  static_cast<void>(formats::bitmaps_alone(source));

  fontprep::Prepared prepared;
  try {
    prepared = fontprep::convert(source, "fuzz", options);
  } catch (const fontprep::Failure&) {
    return 0;
  }
  const std::vector<std::uint8_t>& font = prepared.fnt;
  // A whole font of 8 x 12 glyphs that glyphpick reads right, ending in a
  // face name.
  const std::optional<fnt::Header> header = fnt::read_header(font);
  check(header && header->file_size == font.size() && font.back() == 0);
  check(fnt::check(font).empty());
  check(header->ascent >= 3 && header->ascent <= 11);
  if (options.baseline) check(header->ascent == static_cast<unsigned>(*options.baseline) + 1);
  // No pixel outside the rows glyphpick keeps.
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    const std::optional<fnt::Cell> cell = fnt::cell(font, code);
    check(cell && (*cell)[0] == 0 && (*cell)[1] == 0 && (*cell)[11] == 0);
  }
  // The same source makes the same font, unless hinting that takes too long
  // was given up in one run only (its notes say so).
  const fontprep::Prepared again = fontprep::convert(source, "fuzz", options);
  if (again.notes == prepared.notes) check(again.fnt == font);
  return 0;
}
