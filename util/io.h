// Reading and writing whole files through plain descriptors.
#ifndef UTIL_IO_H
#define UTIL_IO_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace util {

// Writes all of `bytes` to `fd`, going on after a write interrupted by a
// signal or cut short; false, with errno set, if any of it could not be
// written.
bool write_all(int fd, std::span<const std::uint8_t> bytes);

struct FileBytes {
  std::vector<std::uint8_t> bytes;
  bool opened = false;    // false: the open failed, with `error`
  int error = 0;          // errno of a failed open or read, 0 if none
  bool too_long = false;  // the file holds more than the limit
};

// The whole file `path`, unless it holds more than `limit` bytes.
FileBytes read_file(const char* path, std::size_t limit);

// The most of a file fontprep and glyphview read whole, standard input
// among them; fontprep reads no more of a source once decompressed either.
inline constexpr std::size_t whole_file_limit = 64 << 20;
// The limit as a message says it: "64 MiB".
inline std::string whole_file_limit_text() {
  return std::to_string(whole_file_limit >> 20) + " MiB";
}

// The same for the operand of a program that reads a file: "-" is standard
// input, read to its end.
inline constexpr char standard_input[] = "-";
FileBytes read_operand(const char* path, std::size_t limit);
// The rest of what the open descriptor `fd` reads, unless it holds more than
// `limit` bytes.
FileBytes read_descriptor(int fd, std::size_t limit);

}  // namespace util

#endif
