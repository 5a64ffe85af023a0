#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "io.h"

namespace util {

namespace {

// Reads `fd` to its end, or one byte past `limit`.
void read_all(int fd, std::size_t limit, FileBytes& file) {
  // A block at a time, one byte past the limit at most: enough to tell a
  // file longer than it.
  constexpr std::size_t block = 64 * 1024;
  for (;;) {
    const std::size_t had = file.bytes.size();
    const std::size_t room = std::min(block, limit + 1 - had);
    file.bytes.resize(had + room);
    const ssize_t got = read(fd, file.bytes.data() + had, room);
    file.bytes.resize(had + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) file.error = errno;
    if (got <= 0 || file.bytes.size() > limit) break;
  }
  file.too_long = file.error == 0 && file.bytes.size() > limit;
}

}  // namespace

FileBytes read_file(const char* path, std::size_t limit) {
  FileBytes file;
  const int fd = open(path, O_RDONLY);
  if (fd < 0) {
    file.error = errno;
    return file;
  }
  file.opened = true;
  read_all(fd, limit, file);
  close(fd);
  return file;
}

FileBytes read_operand(const char* path, std::size_t limit) {
  if (std::string_view(path) != standard_input) return read_file(path, limit);
  return read_descriptor(STDIN_FILENO, limit);
}

FileBytes read_descriptor(int fd, std::size_t limit) {
  FileBytes file;
  file.opened = true;
  read_all(fd, limit, file);
  return file;
}

}  // namespace util
