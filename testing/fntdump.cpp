// fntdump: prints a font fontprep made as the tests' comparison scripts read
// it: "baseline B", then a line "CODE ROWS" for each code 32 to 255, ROWS the
// glyph's 12 rows in hexadecimal, top row first, "-" for a code without one.
// Usage: fntdump FONT.fnt
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fnt.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "Usage: fntdump FONT.fnt\n");
    return 1;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> font{std::istreambuf_iterator<char>(file), {}};
  const std::optional<fnt::Header> header = fnt::read_header(font);
  if (!file.is_open() || !header) {
    std::fprintf(stderr, "fntdump: %s is no FNT font\n", argv[1]);
    return 1;
  }
  std::printf("baseline %d\n", static_cast<int>(header->ascent) - 1);
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    std::printf("%d ", code);
    const std::optional<fnt::Cell> cell = fnt::cell(font, code);
    if (!cell) std::printf("-");
    if (cell)
      for (const std::uint8_t row : *cell) std::printf("%02X", row);
    std::printf("\n");
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
