// Feeds arbitrary name lists through namecodes' numbering and checks that
// the definitions are the list's line-feed-terminated lines, in order, each
// cut at its first zero byte, with consecutive codes from 0xB1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "names.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

std::string expected_definitions(std::string_view list) {
  std::string definitions;
  std::uint8_t code = 0xB1;
  for (std::size_t end; (end = list.find('\n')) != std::string_view::npos;) {
    const std::string_view line = list.substr(0, end);
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X\n", code++);
    definitions.append("#define ").append(line.substr(0, line.find('\0'))).append(hex);
    list.remove_prefix(end + 1);
  }
  return definitions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;  // fmemopen takes no empty buffer
  std::FILE* list = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  check(list != nullptr && out != nullptr);
  check(names::number(list, out) == names::Outcome::done);
  std::fclose(list);
  std::fclose(out);
  check(std::string_view(text, length) ==
        expected_definitions({reinterpret_cast<const char*>(data), size}));
  std::free(text);
  return 0;
}
