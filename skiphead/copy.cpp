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
  std::fread(block.data(), 1, head_size, in);
  for (std::size_t got = 0; (got = std::fread(block.data(), 1, block.size(), in)) > 0;) {
    if (std::fwrite(block.data(), 1, got, out) != got) return Outcome::write_failed;
  }
  return std::ferror(in) ? Outcome::read_failed : Outcome::done;
}

}  // namespace copy
