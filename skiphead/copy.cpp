#include "copy.h"

#include <array>

namespace copy {
namespace {

// Blocks this large go straight between the streams and the system: stdio
// bypasses its own small buffers for them, and a pipe passes up to 64 KiB
// a call.
constexpr std::size_t block_size = 64 * 1024;

}  // namespace

Outcome skip_head(std::FILE* in, std::FILE* out) {
  static std::array<char, block_size> block;
  // The first read error ends the copy: a later read may succeed, and what
  // it gives would be written in the wrong place.
  std::fread(block.data(), 1, head_size, in);
  while (!std::ferror(in)) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), in);
    if (std::fwrite(block.data(), 1, got, out) != got) return Outcome::write_failed;
    if (got < block.size() && !std::ferror(in)) return Outcome::done;
  }
  return Outcome::read_failed;
}

}  // namespace copy
