// namecodes: prints a "#define" line for every name of the name list
// "vexol.v", giving the names one-byte codes from 0xB1 upward.
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "names.h"

namespace {

constexpr char list_name[] = "vexol.v";

[[noreturn]] void fail(const char* message) {
  std::fputs(message, stderr);
  std::exit(1);
}

struct Closer {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

}  // namespace

int main() {
  hold_standard_descriptors();
  const std::unique_ptr<std::FILE, Closer> list(std::fopen(list_name, "r"));
  if (list == nullptr) return 1;
  const names::Outcome outcome = names::number(list.get(), stdout);
  // Flushed before any message, so that what was copied is out first.
  const bool written =
      outcome != names::Outcome::write_failed && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (outcome == names::Outcome::read_failed) fail("Failed to read name list VEXOL.V\n");
  if (!written) fail("Failed to write standard output\n");
  return 0;
}
