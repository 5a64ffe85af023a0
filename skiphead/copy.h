// Copies a stream without its head: the first 128 bytes are read and
// dropped, every later byte is passed on unchanged, as soon as it comes.
#ifndef SKIPHEAD_COPY_H
#define SKIPHEAD_COPY_H

#include <cstddef>

namespace copy {

inline constexpr std::size_t head_size = 128;

enum class Outcome { done, read_failed, write_failed };

// Copies descriptor `in` to descriptor `out` from the 129th byte on, counted
// from where `in` stands, never seeking; stops at the end of `in` or at the
// first read or write that fails, and never writes a byte of the head.
// Every byte read is written before more is read. Where either side is a
// pipe, the kernel moves the bytes itself.
Outcome skip_head(int in, int out);

}  // namespace copy

#endif
