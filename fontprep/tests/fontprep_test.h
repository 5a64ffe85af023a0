// What the tests of fontprep's readers share: sources made of text, the
// cells of a font fontprep made drawn in # and ., the failure of a
// conversion, and a folder of its own to run fontprep in.
#ifndef FONTPREP_FONTPREP_TEST_H
#define FONTPREP_FONTPREP_TEST_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bytes.h"
#include "convert.h"
#include "fnt.h"
#include "run.h"

namespace fontprep_tests {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A cell of no ink, drawn.
inline const std::vector<std::string> blank_cell(fnt::cell_height,
                                                 std::string(fnt::cell_width, '.'));

// The 12 rows of code `code` in a font fontprep made, drawn in # and .;
// "no glyph" where the font has none.
inline std::vector<std::string> drawn_cell(const Bytes& fnt, int code) {
  const std::optional<fnt::Cell> rows = fnt::cell(fnt, code);
  if (!rows) return {"no glyph"};
  std::vector<std::string> drawn;
  for (const std::uint8_t row : *rows) {
    std::string line;
    for (std::size_t column = 0; column < fnt::cell_width; ++column)
      line += util::ink(std::span(&row, 1), column) ? '#' : '.';
    drawn.push_back(line);
  }
  return drawn;
}

// A cell drawn: rows `rows` from row `top` down, blank elsewhere.
inline std::vector<std::string> drawn_at(int top, const std::vector<std::string>& rows) {
  std::vector<std::string> cell = blank_cell;
  std::copy(rows.begin(), rows.end(), cell.begin() + top);
  return cell;
}

// The failure of converting `source`, the file `name`, or "" where it
// converts.
inline std::string failure_of(const Bytes& source, const std::string& name,
                              const fontprep::Options& options = {}) {
  try {
    fontprep::convert(source, name, options);
    return "";
  } catch (const fontprep::Failure& failure) {
    return failure.what();
  }
}

// Runs of the real program in a folder of their own.
class FontprepRun : public ::testing::Test {
 protected:
  kit::Scratch dir;
  kit::Outcome run(std::vector<std::string> args) {
    return kit::run({.program = FONTPREP, .args = std::move(args)}, dir.path());
  }
};

}  // namespace fontprep_tests

#endif
