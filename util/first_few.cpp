/*
 * Grows the text one item at a time, keeping each longer text only if the caller's test takes it,
 * then appends the count of the rest.
 */
#include "first_few.h"

namespace util {

std::string more(std::size_t left, std::string_view noun) {
  if (left == 0) return "";
  return " and " + std::to_string(left) + " more" + (noun.empty() ? "" : " " + std::string(noun));
}

std::string first_few(std::size_t available, std::size_t total, std::string_view separator,
                      const std::function<std::string(std::size_t)>& item,
                      const std::function<bool(const std::string&, std::size_t)>& fits,
                      std::string_view noun) {
  std::string text;
  std::size_t shown = 0;
  for (; shown < available; ++shown) {
    std::string longer = text + (shown > 0 ? std::string(separator) : "") + item(shown);
    // The text tested lacks the count added below, so `fits` must itself leave room for it.
    if (!fits(longer, shown + 1)) break;
    text = std::move(longer);
  }
  if (shown == 0) return "";
  // 3 shown of 15 gives " and 12 more"; a total below `shown` counts as none left, since the
  // unsigned subtraction would wrap.
  return text + more(total > shown ? total - shown : 0, noun);
}

}  // namespace util
