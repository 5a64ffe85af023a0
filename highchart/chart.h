// The chart of the upper codes: a line "%d:\t%c\n" for each code from 128 to
// 254, its number in decimal and then its own raw byte.
#ifndef HIGHCHART_CHART_H
#define HIGHCHART_CHART_H

#include <array>
#include <cstddef>

namespace chart {

inline constexpr unsigned first_code = 128;
inline constexpr unsigned last_code = 254;
inline constexpr std::size_t line_size = 7;  // three digits, ':', tab, the byte, line feed
inline constexpr std::size_t size = (last_code - first_code + 1) * line_size;

// The whole chart, made at compile time.
inline constexpr std::array<char, size> text = [] {
  std::array<char, size> chart{};
  std::size_t at = 0;
  for (unsigned code = first_code; code <= last_code; ++code) {
    chart[at++] = static_cast<char>('0' + code / 100);
    chart[at++] = static_cast<char>('0' + code / 10 % 10);
    chart[at++] = static_cast<char>('0' + code % 10);
    chart[at++] = ':';
    chart[at++] = '\t';
    chart[at++] = static_cast<char>(code);
    chart[at++] = '\n';
  }
  return chart;
}();

}  // namespace chart

#endif
