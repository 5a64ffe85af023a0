// Feeds arbitrary fonts and character lists through glyphpick's record cutter
// and checks what every run must give, whatever the font. An input is one
// byte n, then a character list of n bytes (fewer where the input ends),
// then the font.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fnt_layout.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The records of the listed bytes, one after another, as glyphpick writes
// them, and whether each byte has a glyph, as its report says.
std::vector<std::uint8_t> records(const fnt::RecordCutter& font, fnt::Bytes list,
                                  std::vector<bool>& has_glyph) {
  std::vector<std::uint8_t> bytes;
  for (const std::uint8_t c : list) {
    const fnt::Record record = font.record(c);
    bytes.insert(bytes.end(), record.begin(), record.end());
    has_glyph.push_back(font.glyph_offset(c).has_value());
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const std::size_t list_length = std::min<std::size_t>(input[0], size - 1);
  const fnt::Bytes list = input.subspan(1, list_length);
  // glyphpick reads no more of a font than its reach.
  const fnt::Bytes rest = input.subspan(1 + list_length);
  const fnt::Bytes bytes = rest.first(std::min(rest.size(), fnt::reach));

  std::vector<bool> has_glyph;
  const std::vector<std::uint8_t> written = records(fnt::RecordCutter(bytes), list, has_glyph);
  // One record per listed byte, all zero where the report says there is no glyph.
  check(written.size() == list.size() * glyph_file::record_size);
  for (std::size_t n = 0; n < list.size(); ++n) {
    const auto record =
        std::span(written).subspan(n * glyph_file::record_size, glyph_file::record_size);
    if (!has_glyph[n]) check(std::ranges::all_of(record, [](std::uint8_t b) { return b == 0; }));
    if (list[n] < 32) check(!has_glyph[n]);
  }
  // The same font and list always give the same bytes.
  std::vector<bool> again;
  check(records(fnt::RecordCutter(bytes), list, again) == written && again == has_glyph);
  return 0;
}
