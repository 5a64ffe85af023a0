// The first few items of a list and a count of the rest, "a b c and 12
// more": the one way the kit words a list it cuts short, so that a line
// naming many things stays short.
#ifndef UTIL_FIRST_FEW_H
#define UTIL_FIRST_FEW_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace util {

// " and 12 more", or " and 12 more glyphs" of a `noun`, for `left` items
// left out; empty where none is.
std::string more(std::size_t left, std::string_view noun = "");

// The first of `total` items, as many as `fits` takes, each named by
// `item` (from 0, below `available`) and apart by `separator`, then more()
// of the rest. `fits(text, shown)` is asked of the text naming the first
// `shown` items, for each item in turn; where it takes none, the text is
// empty.
std::string first_few(std::size_t available, std::size_t total, std::string_view separator,
                      const std::function<std::string(std::size_t)>& item,
                      const std::function<bool(const std::string&, std::size_t)>& fits,
                      std::string_view noun = "");

}  // namespace util

#endif
