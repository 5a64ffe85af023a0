// drawfont: turns a font drawing (see font_builder.h) into an FNT 2.0 file.
// Usage: drawfont < drawing > font.fnt
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "font_builder.h"

int main() {
  try {
    const std::string drawing{std::istreambuf_iterator<char>(std::cin), {}};
    std::cout << kit::build(kit::parse_drawing(drawing)) << std::flush;
    return std::cout ? 0 : 1;
  } catch (const std::exception& fault) {
    std::cerr << "drawfont: " << fault.what() << '\n';
    return 1;
  }
}
