/*
 * Repeats write until the span is used up or a call fails.
 */
#include <unistd.h>

#include <cerrno>

#include "io.h"

namespace util {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    // Zero sets no errno, and retrying could spin forever.
    if (put == 0) {
      errno = EIO;
      return false;
    }
    // After 3 of 10 bytes, 7 remain.
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace util
