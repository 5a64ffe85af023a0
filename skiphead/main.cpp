// skiphead: copies standard input to standard output without its first 128
// bytes.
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
  setmode(fileno(stdin), binary_mode);
  setmode(fileno(stdout), binary_mode);
  const copy::Outcome outcome = copy::skip_head(stdin, stdout);
  // Flushed before any message, so that what was copied is out first.
  const bool written =
      outcome != copy::Outcome::write_failed && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (outcome == copy::Outcome::read_failed) fail("Failed to read standard input\n");
  if (!written) fail("Failed to write standard output\n");
  return 0;
}
