// Writing the font made: to a file whole or not at all, never over the
// source or a file of another kind.
#ifndef FONTPREP_FONT_FILE_H
#define FONTPREP_FONT_FILE_H

#include <cstdint>
#include <span>
#include <string>

namespace fontprep {

// Writes the font as util::Output writes any output: a file whole or not
// at all, a FIFO or device as it stands.
void write_font(const std::string& path, std::span<const std::uint8_t> font);

// The font written replaces neither the source it is made of nor a file of
// another kind than its own: each is kept, for the user to remove or name
// another.
void keep_other_files(const std::string& path, const std::string& source, bool as_yaff);

}  // namespace fontprep

#endif
