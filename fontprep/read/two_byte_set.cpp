/*
 * Turns Unicode characters into the codes of an X11 font of a two-byte set. of() picks the EUC
 * encoding from the font's registry name; code() then tries the character itself and after it the
 * full-width or nearest forms, each through converted(), which asks iconv and strips the high
 * bits. Answers are kept in codes_, so each character is converted once per object.
 */
#include "two_byte_set.h"

#include FT_BDF_H
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

namespace fontprep {
namespace {

struct SetName {
  std::string_view registry;  // as X11 names it, in capitals
  const char* euc;
};
constexpr std::array<SetName, 4> sets = {{{"GB2312.1980", "EUC-CN"},
                                          {"JISX0208.1983", "EUC-JP"},
                                          {"JISX0208.1990", "EUC-JP"},
                                          {"KSC5601.1987", "EUC-KR"}}};

// The full-width forms of the printable ASCII characters, and the
// ideographic space of the space.
constexpr std::uint32_t full_width_offset = 0xFF01 - 0x21;
constexpr std::uint32_t ideographic_space = 0x3000;

// Signs JIS X 0208 has in no full-width form, and the nearest it has.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> nearest = {
    {{'"', 0x201D}, {'\'', 0x2019}, {'-', 0x2212}, {'~', 0x301C}}};

bool euc_byte(unsigned char byte) { return byte >= 0xA1 && byte <= 0xFE; }

}  // namespace

std::optional<TwoByteSet> TwoByteSet::of(FT_Face face) {
  const char* encoding = nullptr;
  const char* registry = nullptr;
  if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) != 0 || registry == nullptr)
    return std::nullopt;
  std::string name(registry);
  // The table is in capitals, so a registry written in small letters matches too.
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::toupper(c); });
  const auto found = std::ranges::find(sets, name, &SetName::registry);
  if (found == sets.end()) return std::nullopt;
  return TwoByteSet(found->euc);
}

std::optional<std::uint32_t> TwoByteSet::code(std::uint32_t character) const {
  // A kept nullopt counts as known, so a character the set lacks is not tried again.
  if (const auto known = codes_.find(character); known != codes_.end()) return known->second;
  std::optional<std::uint32_t> found = converted(character);
  if (!found && character == ' ') found = converted(ideographic_space);
  // For example, 'A' (0x41) plus 0xFEE0 gives 0xFF21, its full-width form.
  if (!found && character > ' ' && character < 0x7F)
    found = converted(character + full_width_offset);
  using Pair = std::pair<std::uint32_t, std::uint32_t>;
  // The nearest sign is used only when both earlier attempts failed.
  if (const auto sign = std::ranges::find(nearest, character, &Pair::first);
      !found && sign != nearest.end())
    found = converted(sign->second);
  codes_.emplace(character, found);
  return found;
}

std::optional<std::uint32_t> TwoByteSet::converted(std::uint32_t character) const {
  // The byte order is named so that iconv expects no mark; the bytes below go in lowest first to
  // match.
  const iconv_t converter = iconv_open(euc_, "UTF-32LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
  std::array<char, 4> in{
      static_cast<char>(character & 0xFF), static_cast<char>(character >> 8 & 0xFF),
      static_cast<char>(character >> 16 & 0xFF), static_cast<char>(character >> 24 & 0xFF)};
  std::array<char, 8> out{};
  char* in_at = in.data();
  char* out_at = out.data();
  std::size_t in_left = in.size(), out_left = out.size();
  // ASCII comes out as one byte and is refused here, which sends code() on to the full-width form.
  if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
      out_at - out.data() != 2)
    return std::nullopt;
  const auto first = static_cast<unsigned char>(out[0]),
             second = static_cast<unsigned char>(out[1]);
  // Also refuses EUC-JP's half-width katakana, two bytes of which the first is 0x8E.
  if (!euc_byte(first) || !euc_byte(second)) return std::nullopt;
  // Full-width A in EUC-JP is 0xA3 0xC1, which gives 0x2341.
  return static_cast<std::uint32_t>((first & 0x7F) << 8 | (second & 0x7F));
}

}  // namespace fontprep
