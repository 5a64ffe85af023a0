// Feeds arbitrary sources through fontprep's whole reading, mapping and
// fitting, and checks what every font it makes must be. An input is a byte
// of options (code page, crop, baseline, size), a byte that picks a strike
// (0 for none), then the source.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fnt.h"
#include "prepare.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

constexpr std::array<const char*, 4> codepages = {"CP1252", "CP437", "ISO-8859-1", "KOI8-R"};
constexpr std::size_t glyphs_at = 118 + 225 * 4;
constexpr std::size_t face_at = glyphs_at + 225 * 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fontprep::Options options;
  options.codepage = codepages[data[0] & 3];
  options.crop = data[0] & 4;
  if (const int baseline = data[0] >> 3 & 15; baseline >= 2 && baseline <= 10)
    options.baseline = baseline;
  if (data[0] & 0x80) options.size = 8;
  if (data[1] != 0) options.strike = data[1];
  const std::vector<std::uint8_t> source(data + 2, data + size);

  fontprep::Prepared prepared;
  try {
    prepared = fontprep::convert(source, "fuzz", options);
  } catch (const fontprep::Failure&) {
    return 0;
  }
  const std::vector<std::uint8_t>& font = prepared.fnt;
  // A whole font of 8 x 12 glyphs that glyphpick reads right, and a face name.
  check(font.size() > face_at && font.back() == 0);
  check(fontprep::check_fnt(font).empty());
  const int ascent = font[74] | font[75] << 8;
  check(ascent >= 3 && ascent <= 11);
  if (options.baseline) check(ascent == *options.baseline + 1);
  // No pixel outside the rows glyphpick keeps.
  for (std::size_t glyph = 0; glyph < 225; ++glyph)
    for (const std::size_t row : {0, 1, 11}) check(font[glyphs_at + glyph * 12 + row] == 0);
  // The same source always makes the same font.
  check(fontprep::convert(source, "fuzz", options).fnt == font);
  return 0;
}
