// glyphpick's records of a font cut again from the FNT layout's description
// alone, none of the kit's code: what the programs cut is compared with it.
#ifndef TESTING_GLYPHPICK_RECORDS_H
#define TESTING_GLYPHPICK_RECORDS_H

#include <string>
#include <string_view>

namespace kit {

// The 12-byte record glyphpick cuts for byte c from `font`, the bytes of an
// FNT file: rows 2, 3, 4, 4, 5, 6, 6, 7, 7, 8, 9 and 10 of the glyph whose
// offset stands in entry c - 32 of the character table, wherever the font's
// codes begin, if the font's first and last codes give it that many entries
// and the entry lies in the file; zeros otherwise, and for rows past the
// end of the file.
std::string glyphpick_record(std::string_view font, unsigned char c);

// The records of codes 32 to 255, one after another.
std::string glyphpick_records(std::string_view font);

}  // namespace kit

#endif
