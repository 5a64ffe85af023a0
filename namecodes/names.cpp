#include "names.h"

#include <cstdlib>
#include <cstring>

namespace names {
namespace {

// getline's buffer, which it grows to fit the longest line.
struct LineBuffer {
  char* data = nullptr;
  std::size_t capacity = 0;
  LineBuffer() = default;
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  ~LineBuffer() { std::free(data); }
};

}  // namespace

Outcome number(std::FILE* list, std::FILE* out) {
  std::uint8_t code = first_code;
  LineBuffer line;
  ssize_t length = 0;
  while ((length = getline(&line.data, &line.capacity, list)) > 0 &&
         line.data[length - 1] == '\n') {
    const std::size_t name_length = strnlen(line.data, static_cast<std::size_t>(length) - 1);
    std::fputs("#define ", out);
    std::fwrite(line.data, 1, name_length, out);
    std::fprintf(out, " 0x%02X\n", code++);
    if (std::ferror(out)) return Outcome::write_failed;
  }
  // getline also stops without setting the error flag, when memory runs out.
  return std::feof(list) && !std::ferror(list) ? Outcome::done : Outcome::read_failed;
}

}  // namespace names
