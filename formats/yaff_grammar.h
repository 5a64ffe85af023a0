// yaff, a bitmap font as text a person edits, as the kit reads and writes
// it: the one place its grammar is written, for recognising a yaff, for
// fontprep's reader and for its writer.
//
// A yaff is lines of "key: value" properties (a value may go on over
// indented lines), comments ("#") and glyphs: labels ("0x41:", "'A':",
// "u+0041:", one under another), each a line of its own, over the glyph's
// rows, indented, of ink and paper ("@@..") or of grey levels, or "-" for
// a glyph of no pixels.
#ifndef FORMATS_YAFF_GRAMMAR_H
#define FORMATS_YAFF_GRAMMAR_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace formats {

// A yaff glyph row's pixels: ink and paper, or in a grey font of `levels`
// levels (given by "levels:": 4, 16 or 256) paper, full ink and the levels
// between them, '1' to '2' of 4 and '1' to 'E' of 16; of 256, two
// characters a pixel, ".." and "@@" the ends and "01" to "FE" between.
inline constexpr char yaff_ink = '@';
inline constexpr char yaff_paper = '.';
// Whether a yaff font may have `levels` levels.
bool yaff_levels(int levels);
// The characters a pixel takes in a font of `levels` levels.
std::size_t yaff_pixel_size(int levels);
// The level, 0 for paper to levels - 1 for full ink, of `pixel`, the
// characters of one pixel of a font of `levels` levels, if it is one.
std::optional<int> yaff_level(std::string_view pixel, int levels);
// Whether each pixel of `row`, a glyph row without its indent, is one of
// such a font.
bool yaff_row(std::string_view row, int levels);
// How far into a text yaff's first glyph is looked for.
inline constexpr std::size_t yaff_reach = 64 << 10;

// Whether text is written as a yaff property key or tag label is: an ASCII
// letter, then at least one more letter, digit, "_", "-" or ".".
bool yaff_key_like(std::string_view text);
// A yaff key as it is read: without regard to case, "_" as "-".
std::string yaff_normal_key(std::string_view key);
// The row of a glyph of no pixels.
inline constexpr std::string_view yaff_empty_glyph = "-";

// The blanks that indent a line and stand around its text: space and tab.
bool yaff_blank(char c);
// `text` without the blanks at either end.
std::string_view yaff_trimmed(std::string_view text);
// Whether `line` is a glyph row of a font of `levels` levels, indent and
// blanks around it aside.
bool yaff_glyph_row(std::string_view line, int levels);

// Whether `bytes` hold a yaff: a glyph within the first yaff_reach bytes,
// after comments, blank lines and properties. Any other line ends the
// search: a text with keys and colons alone, as a licence, a mail or a
// configuration is, holds no glyph.
bool yaff_text(std::span<const std::uint8_t> bytes);

}  // namespace formats

#endif
