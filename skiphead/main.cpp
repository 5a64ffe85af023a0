// skiphead: copies standard input to standard output without its first 128
// bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "copy.h"

namespace {

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

}  // namespace

int main() {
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
