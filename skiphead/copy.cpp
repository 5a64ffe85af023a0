#include "copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace copy {
namespace {

// Reading and writing moves blocks this large, page-aligned: as fast as a
// copy through user space goes.
constexpr std::size_t block_size = 128 * 1024;
// A pipe this large lets one splice move 16 times the default 64 KiB; where
// the system allows less, the pipe keeps its size.
constexpr int pipe_size = 1024 * 1024;
constexpr std::size_t splice_size = 1 << 30;

enum class Step { moved, ended, unsupported, read_failed, write_failed };

// Whether a failed splice failed on the way out: what the output's end says
// when it cannot take the bytes. Any other failure is the input's.
bool output_error(int error) {
  return error == EPIPE || error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// Moves what the input has, up to a pipe's worth, without copying it
// through user space; only where one side is a pipe.
Step splice_some(int in, int out) {
  for (;;) {
    const ssize_t moved = splice(in, nullptr, out, nullptr, splice_size, SPLICE_F_MOVE);
    if (moved > 0) return Step::moved;
    if (moved == 0) return Step::ended;
    if (errno == EINTR) continue;
    // Neither side a pipe, or one that cannot splice, such as a terminal.
    if (errno == EINVAL || errno == ENOSYS || errno == EBADF) return Step::unsupported;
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
  alignas(4096) static std::array<char, block_size> block;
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
  // Where a side is a pipe the kernel moves the bytes itself; where the
  // kernel refuses that, as between two files or to a terminal, they are
  // read and written. Between two files the kernel's own copy
  // (copy_file_range) was measured slower than reading and writing: the
  // 128-byte shift keeps it from sharing or moving whole pages.
  fcntl(in, F_SETPIPE_SZ, pipe_size);
  fcntl(out, F_SETPIPE_SZ, pipe_size);
  bool splicing = true;
  for (;;) {
    const Step step = splicing ? splice_some(in, out) : read_and_write(in, out);
    switch (step) {
      case Step::moved:
        break;
      case Step::unsupported:
        splicing = false;
        break;
      case Step::ended:
        return Outcome::done;
      case Step::read_failed:
        return Outcome::read_failed;
      case Step::write_failed:
        return Outcome::write_failed;
    }
  }
}

}  // namespace copy
