// Runs a program of the kit as a child process in a scratch folder and
// captures every byte it writes, for end-to-end tests.
#ifndef TESTING_RUN_H
#define TESTING_RUN_H

#include <sys/resource.h>

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// A fresh, empty folder, removed with all it holds when the object goes.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  // The file's bytes, or nullopt if there is no such file.
  std::optional<std::string> read(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

struct Command {
  std::filesystem::path program{};
  std::vector<std::string> args{};               // after the program name
  std::optional<std::string> argv0{};            // the program name as typed, if not `program`
  std::string input{};                           // written to standard input through a pipe
  std::optional<std::string> stdin_path{};       // standard input opened from this file instead
  long stdin_offset = 0;                         // and positioned this far into it
  std::optional<std::string> stdout_path{};      // standard output written to this file instead
  bool stdout_append = false;                    // and opened to append, as ">>" opens it
  bool stdout_closed = false;                    // standard output is a pipe nobody reads
  bool unprivileged = false;                     // run as nobody when the tests run as root
  std::vector<int> closed{};                     // standard descriptors the child starts without
  std::vector<std::pair<int, rlim_t>> limits{};  // resource limits of the child (RLIMIT_...)
  // Variables set for the child ("LC_ALL=C.UTF-8"), over those of the
  // tests' own environment. A child runs in the C locale unless LC_ALL is
  // set here, so that what it writes of characters is the same anywhere.
  std::vector<std::string> environment{};
  // Through strace: the nth call of each of these system calls that reads a
  // descriptor of this file fails with EIO, or instead returns what
  // `failing_with` says in strace's words ("retval=0": the end of the file),
  // that call alone or, `failing_onwards`, every later one too.
  std::optional<std::string> failing_read_path{};
  int failing_read = 1;
  std::string failing_calls = "read,splice,copy_file_range,sendfile";
  std::string failing_with = "error=EIO";
  bool failing_onwards = false;
};

struct Outcome {
  std::string out{};
  std::string err{};
  int status = -1;  // the exit status, or -1 if a signal ended the child
  int signal = 0;   // the signal that ended it, if one did

  bool operator==(const Outcome&) const = default;
};

// Shows the bytes of a failing comparison, escaped.
void PrintTo(const Outcome& outcome, std::ostream* os);

// The limits a run on a hostile input is held to: 10 s of CPU and, where
// no sanitizer reserves address space, 1 GiB of it.
std::vector<std::pair<int, rlim_t>> hostile_input_limits();

// Runs `command` with `folder` as its working directory.
Outcome run(const Command& command, const std::filesystem::path& folder);

// `command` run through strace, which sends it `signal` as it enters its
// first `call` system call: a signal at a known point of the run. Needs
// strace, as failing_read_path does.
Command signalled_at(Command command, const std::string& call, int signal);

// Why a test that needs something a machine may lack must skip, or "" when
// `check`, a shell command, finds it there. With KIT_REQUIRE_TOOLS in the
// environment, as CI sets it, a missing thing fails the test instead.
std::string missing(const std::string& what, const std::string& check);
// The same for a command on the PATH.
std::string missing_tool(const std::string& tool);

// Makes character device nodes in a test's own folder: `null` of the kind
// of /dev/null, `full` of the kind of /dev/full and, if named, `zero` of the
// kind of /dev/zero. Returns "", or why they cannot be made or opened there
// (not root, a folder mounted nodev), for the test to skip.
std::string make_device_nodes(const std::filesystem::path& null, const std::filesystem::path& full,
                              const std::filesystem::path& zero = {});

// Reads a whole file; for the tests' own fixtures.
std::string slurp(const std::filesystem::path& file);

}  // namespace kit

#endif
