// Writing an output file so that nothing of it is lost or half-written: a
// regular file (or a name not taken yet) is written whole into a temporary
// file beside it and renamed over it at the end, keeping an existing file's
// permissions (0777; one the caller may not write is refused); a symbolic
// link is followed and the file it names replaced; anything else that exists
// (a FIFO, a device, a terminal) is written into as it stands, a Unix stream
// socket connected to, and a name of one of the run's own descriptors
// (/dev/stdout, /dev/fd/3) written into through that descriptor. A folder is
// refused.
#ifndef UTIL_OUTPUT_H
#define UTIL_OUTPUT_H

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace util {

class Output {
 public:
  // Opens the output `path`; error() says whether that failed.
  explicit Output(const std::string& path);
  // Standard output, written as it stands.
  Output();
  // Unless finished, the temporary file is removed.
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // errno of the first failure, 0 while there is none.
  int error() const { return error_; }
  // Writes all of `bytes`; after a failure writes nothing more.
  bool write(std::span<const std::uint8_t> bytes);
  // Ends the output: the temporary file, if every byte of it was written,
  // takes the output's name, else it is removed. Returns error().
  int finish();
  // Drops what was written into a temporary file. A FIFO or device keeps
  // what it was given.
  void discard();

 private:
  int fd_ = -1;
  bool owned_ = true;      // the descriptor is closed here
  std::string target_;     // the file replaced, its symbolic links followed
  std::string temporary_;  // "" where the output is written as it stands
  mode_t mode_ = 0;        // the mode the replacing file gets
  int error_ = 0;
};

// The regular file, not empty, that an Output of `path` would replace or
// write into, its links followed: which file it is and its first bytes, up
// to `start_size`, by which a program keeps a file of another kind from
// being replaced by its output. nullopt where the output replaces nothing,
// or writes into one of the run's own descriptors.
struct Replaced {
  dev_t device;
  ino_t inode;
  std::vector<std::uint8_t> start;
  bool read = true;  // false: the file cannot be read, to tell its kind
};
std::optional<Replaced> replaced_file(const std::string& path, std::size_t start_size);

// Writes `bytes` as the output `path`; returns 0 or the errno of a failure.
int write_output(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace util

#endif
