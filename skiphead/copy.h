// Copies a stream without its head: the first 128 bytes are read and
// dropped, every later byte is passed on unchanged.
#ifndef SKIPHEAD_COPY_H
#define SKIPHEAD_COPY_H

#include <cstddef>
#include <cstdio>

namespace copy {

inline constexpr std::size_t head_size = 128;

enum class Outcome { done, read_failed, write_failed };

// Copies `in` to `out` from its 129th byte on, counted from where `in`
// stands, never seeking; stops at the end of `in` or the first read or
// write that fails. Bytes copied may still wait in `out`'s buffer.
Outcome skip_head(std::FILE* in, std::FILE* out);

}  // namespace copy

#endif
