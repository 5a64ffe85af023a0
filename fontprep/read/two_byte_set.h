// X11 fonts of the two-byte character sets of East Asia (GB 2312, JIS X
// 0208, KS C 5601): their codes are a character's row and cell in the set,
// each 0x21 to 0x7E, which EUC writes with 0x80 added to each byte. Their
// Latin letters, digits and signs are the set's full-width forms.
#ifndef FONTPREP_TWO_BYTE_SET_H
#define FONTPREP_TWO_BYTE_SET_H

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace fontprep {

class TwoByteSet {
 public:
  // The set of an X11 font of one, as its character set registry names it;
  // nullopt for any other font.
  static std::optional<TwoByteSet> of(FT_Face face);

  // The font's code of Unicode character `character`, or of its full-width
  // form; nullopt where the set has neither.
  std::optional<std::uint32_t> code(std::uint32_t character) const;

 private:
  explicit TwoByteSet(const char* euc) : euc_(euc) {}
  std::optional<std::uint32_t> converted(std::uint32_t character) const;

  const char* euc_;  // iconv's name of the set's EUC
  mutable std::map<std::uint32_t, std::optional<std::uint32_t>> codes_;
};

}  // namespace fontprep

#endif
