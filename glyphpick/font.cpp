/*
 * Moves whole buffers through POSIX descriptors, whose read and write may handle fewer bytes than
 * asked, by looping on what is left.
 */
#include "font.h"

#include <unistd.h>

#include <cerrno>

namespace font {

Read read_up_to(int fd, std::span<std::uint8_t> buffer) {
  std::size_t length = 0;
  while (length < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + length, buffer.size() - length);
    if (got < 0 && errno == EINTR) continue;
    // The bytes of earlier reads are kept, and the flag tells this apart from a plain end of file.
    if (got < 0) return {buffer.first(length), true};
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  return {buffer.first(length), false};
}

bool write_all(int fd, fnt::Bytes bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace font
