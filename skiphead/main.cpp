// skiphead: copies standard input to standard output without its first 128
// bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "copy.h"

namespace {

constexpr int binary_mode = 0;

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

// Where streams translate line ends, this would switch `fd` to binary mode;
// here streams pass every byte unchanged already.
void setmode(int /*fd*/, int /*mode*/) {}

}  // namespace

int main() {
  setmode(STDIN_FILENO, binary_mode);
  setmode(STDOUT_FILENO, binary_mode);
  switch (copy::skip_head(STDIN_FILENO, STDOUT_FILENO)) {
    case copy::Outcome::done:
      return 0;
    case copy::Outcome::read_failed:
      fail("Failed to read standard input\n");
    case copy::Outcome::write_failed:
      fail("Failed to write standard output\n");
  }
  return 0;
}
