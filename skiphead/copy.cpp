#include "copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace copy {
namespace {

// Bytes asked of one call; a pipe passes up to 64 KiB a call.
constexpr std::size_t block_size = 64 * 1024;
// What the kernel may move in one zero-copy call.
constexpr std::size_t zero_copy_size = 1 << 30;

enum class Step { moved, ended, unsupported, read_failed, write_failed };

// Whether a failed zero-copy call failed on the way out: what the output's
// end of the kernel says when it cannot take the bytes. Any other failure is
// the input's.
bool output_error(int error) {
  return error == EPIPE || error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// A failed zero-copy call that moved nothing because the kernel cannot move
// bytes between these two descriptors that way; the next way is tried.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV ||
         error == EBADF;
}

Step zero_copy(bool between_files, int in, int out) {
  for (;;) {
    const ssize_t moved = between_files
                              ? copy_file_range(in, nullptr, out, nullptr, zero_copy_size, 0)
                              : splice(in, nullptr, out, nullptr, zero_copy_size, SPLICE_F_MOVE);
    if (moved > 0) return Step::moved;
    if (moved == 0) return Step::ended;
    if (errno == EINTR) continue;
    if (unsupported(errno)) return Step::unsupported;
    return output_error(errno) ? Step::write_failed : Step::read_failed;
  }
}

bool write_all(int out, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t put = write(out, bytes, length);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
  return true;
}

// Reads what comes, up to a block, and writes it before reading more.
Step read_and_write(int in, int out) {
  static std::array<char, block_size> block;
  for (;;) {
    const ssize_t got = read(in, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Step::read_failed;
    if (got == 0) return Step::ended;
    return write_all(out, block.data(), static_cast<std::size_t>(got)) ? Step::moved
                                                                       : Step::write_failed;
  }
}

// Reads and drops the head; true unless a read fails.
bool drop_head(int in) {
  std::array<char, head_size> head;
  std::size_t dropped = 0;
  while (dropped < head.size()) {
    const ssize_t got = read(in, head.data(), head.size() - dropped);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    dropped += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace

Outcome skip_head(int in, int out) {
  if (!drop_head(in)) return Outcome::read_failed;
  // Each way is kept while it works; one the kernel refuses for these two
  // descriptors gives way to the next, down to reading and writing.
  enum class Way { between_files, splice, read_and_write } way = Way::between_files;
  bool moved_between_files = false;
  for (;;) {
    const Step step = way == Way::read_and_write ? read_and_write(in, out)
                                                 : zero_copy(way == Way::between_files, in, out);
    // Files of the kernel's own, such as those of /proc, say they are empty
    // and copy nothing that way: an end before any byte is no end yet.
    const bool refused = step == Step::unsupported ||
                         (way == Way::between_files && step == Step::ended && !moved_between_files);
    if (refused) {
      way = way == Way::between_files ? Way::splice : Way::read_and_write;
      continue;
    }
    if (way == Way::between_files) moved_between_files = true;
    if (step == Step::ended) return Outcome::done;
    if (step == Step::read_failed) return Outcome::read_failed;
    if (step == Step::write_failed) return Outcome::write_failed;
  }
}

}  // namespace copy
