// The sheet glyphview draws, worked out once for every way of drawing it:
// the glyph records of a glyph file, each under its listed byte or its
// number, or the records glyphpick would cut from a font for codes 32 to
// 255, each under its code; a byte labelled with its character, as the
// terminal writes it, and its code in hexadecimal, or where the terminal
// cannot show the character, its code in hexadecimal and decimal.
#ifndef GLYPHVIEW_SHEET_H
#define GLYPHVIEW_SHEET_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "fnt_layout.h"
#include "glyph_file.h"
#include "writing.h"

namespace sheet {

using Bytes = std::span<const std::uint8_t>;
using Rows = std::array<std::uint8_t, glyph_file::record_size>;

// One glyph of the sheet: its record, of which a glyph file's last may be
// partial, and its label.
struct LabelledRecord {
  Rows rows{};                   // one byte a row, most significant bit leftmost
  std::size_t filled;            // rows the file holds, the others blank
  std::array<char, 24> label{};  // "É 0xC9", "0x81 129", "17"; NUL-terminated
  std::size_t label_columns;     // the label's width on a terminal
};

enum class Kind {
  glyph_file,  // records, labelled from the character list
  font,        // records of codes 32 to 255, labelled with their codes
};

// The cells of a sheet, drawn in order by whoever asks.
class Sheet {
 public:
  // The records of a glyph file, read from `file` as they are asked for;
  // record n within `list` is labelled with its listed byte, any other
  // with its number.
  Sheet(std::FILE* file, Bytes list, const letters::Written& written);
  // The records glyphpick cuts for codes 32 to 255 from the font in
  // `font`, the bytes read from the start of its file, labelled with their
  // codes.
  Sheet(Bytes font, const letters::Written& written);

  Kind kind() const { return kind_; }
  // Fills `cells` with the next cells; fewer at the end, none after it or
  // after a read error.
  std::size_t next(std::span<LabelledRecord> cells);
  bool read_failed() const { return read_error_ != 0; }
  // errno of the failed read, 0 if none.
  int read_error() const { return read_error_; }
  // How many cells have been given.
  std::size_t drawn() const { return drawn_; }
  // Bytes of a last, incomplete record, once the end is reached.
  std::size_t partial() const { return partial_; }

 private:
  Kind kind_;
  std::FILE* file_ = nullptr;
  Bytes list_;
  Bytes font_;
  const letters::Written* written_;
  std::size_t drawn_ = 0;
  int read_error_ = 0;
  std::size_t partial_ = 0;
};

// The cells of a font's sheet, one a code from fnt::first_code up.
inline constexpr unsigned font_cells = fnt::last_code - fnt::first_code + 1;

}  // namespace sheet

#endif
