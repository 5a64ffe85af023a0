// highchart: prints the codes 128 to 254, each with its own byte beside it,
// to show what the output device makes of the upper half of the byte range.
#include <cstdio>
#include <cstdlib>

#include "chart.h"

namespace {

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

}  // namespace

int main() {
  std::fwrite(chart::text.data(), 1, chart::text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output\n");
  return 0;
}
