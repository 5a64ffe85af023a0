/*
 * Runs a program as a child process for the tests and reports its output, error output, exit
 * status or ending signal. run prepares the arguments, environment and pipes, then forks:
 * exec_child sets up descriptors, limits and user as the Command asks, while the parent trades
 * data in exchange and then waits for the child. A set-up step that fails in the child is reported
 * through its error pipe. Around this stand scratch folders that remove themselves, checks for
 * what a machine lacks, and a printer for outcomes. run changes how the whole process handles
 * SIGPIPE while it exchanges data.
 */
#include "run.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace kit {
namespace {

// Serves as both the user and the group number.
constexpr uid_t nobody = 65534;

// Must follow the failed call directly, before anything else can change errno.
[[noreturn]] void throw_errno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Owns both ends of a pipe, with -1 for an end that is closed, so closing twice does nothing.
// Close-on-exec keeps spare ends out of the program: if it held the write end of its own input, it
// would never see the end of that input.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) throw_errno("pipe");
    read_end = ends[0];
    write_end = ends[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_end >= 0) close(std::exchange(read_end, -1));
  }
  void close_write() {
    if (write_end >= 0) close(std::exchange(write_end, -1));
  }
};

// Says on the tests' error pipe which step of the child's set-up failed and
// why, and ends the child.
[[noreturn]] void die(int err_fd, const char* step) {
  // Read before the first write, which may change errno. Unlike strerror, this call may be used
  // between fork and exec.
  const char* reason = strerrordesc_np(errno);
  for (const char* text : {"runner: ", step, ": ", reason != nullptr ? reason : "?", "\n"})
    if (write(err_fd, text, strlen(text)) < 0) break;
  // Skips exit handlers and the flushing of stdio buffers copied from the parent, which would run
  // or print twice.
  _exit(126);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const Command& command, const std::filesystem::path& folder,
                             const char* program, std::vector<char*>& argv,
                             std::vector<char*>& environment, Pipe& in, Pipe& out, Pipe& err) {
  // Stays open beside descriptor 2, so die can still report after the command has had 2 closed.
  const int err_fd = err.write_end;
  int stdin_fd = in.read_end;
  // Files are opened before the change of user and folder, so they are reached with the caller's
  // rights and relative paths start from the caller's folder.
  if (command.stdin_path && (stdin_fd = open(command.stdin_path->c_str(), O_RDONLY)) < 0)
    die(err_fd, "open standard input");
  if (command.stdin_offset != 0 && lseek(stdin_fd, command.stdin_offset, SEEK_SET) < 0)
    die(err_fd, "seek standard input");
  int stdout_fd = out.write_end;
  // The file must exist, as it is neither created nor emptied.
  if (command.stdout_path &&
      (stdout_fd = open(command.stdout_path->c_str(),
                        O_WRONLY | (command.stdout_append ? O_APPEND : 0))) < 0)
    die(err_fd, "open standard output");
  if (dup2(stdin_fd, 0) < 0 || dup2(stdout_fd, 1) < 0 || dup2(err_fd, 2) < 0) die(err_fd, "dup2");
  // Has to come after dup2, which would fill the descriptors again.
  for (const int fd : command.closed) close(fd);
  for (const auto& [resource, limit] : command.limits) {
    // Sets the soft and the hard limit alike.
    const rlimit both{limit, limit};
    if (setrlimit(resource, &both) != 0) die(err_fd, "setrlimit");
  }
  // Groups go first and the user last, because giving up root also gives up the right to change
  // groups.
  if (command.unprivileged && geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0))
    die(err_fd, "become nobody");
  if (chdir(folder.c_str()) != 0) die(err_fd, "chdir");
  // An ignored signal stays ignored across exec, so the default is restored in case the tests were
  // started with SIGPIPE ignored.
  signal(SIGPIPE, SIG_DFL);
  // Searches the PATH for a name without a slash, as with strace, and returns only on failure.
  execvpe(program, argv.data(), environment.data());
  die(err_fd, "exec");
}

// A copy of a program in a folder that every user may enter, for running it
// as nobody: the build folder may lie where nobody cannot reach it.
class ReachableCopy {
 public:
  explicit ReachableCopy(const std::filesystem::path& program) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "kit-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw_errno("mkdtemp");
    folder_ = pattern;
    // mkdtemp gives access to the owner alone, so reading and entering are opened to everyone
    // else.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    path_ = folder_ / program.filename();
    fs::copy_file(program, path_);
  }
  ~ReachableCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  // A second owner would remove the folder while the first still used it.
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path path_;
};

// Feeds `input` to the child and collects what it writes, all at once, so
// that no pipe fills up while the other side waits.
void exchange(std::string_view input, Pipe& in, Pipe& out, Pipe& err, Outcome& outcome) {
  // With nothing to send, the child must see the end of its input at once.
  if (input.empty()) in.close_write();
  std::array<char, 65536> buffer;
  while (in.write_end >= 0 || out.read_end >= 0 || err.read_end >= 0) {
    // poll skips negative descriptors, so closed pipes can keep their places in the array.
    std::array<pollfd, 3> fds{
        {{in.write_end, POLLOUT, 0}, {out.read_end, POLLIN, 0}, {err.read_end, POLLIN, 0}}};
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw_errno("poll");
    }
    if (fds[0].revents != 0) {
      // May take part of the input: if 65536 of 100000 bytes go through, 34464 wait for the next
      // round. When the child no longer reads, the write fails and the pipe is closed.
      const ssize_t put = write(in.write_end, input.data(), input.size());
      if (put > 0) input.remove_prefix(static_cast<std::size_t>(put));
      if ((put < 0 && errno != EAGAIN) || input.empty()) in.close_write();
    }
    for (auto [fd, text] : {std::pair{&fds[1], &outcome.out}, std::pair{&fds[2], &outcome.err}}) {
      if (fd->revents == 0) continue;
      // A result of 0 means that the last writer has closed its end.
      const ssize_t got = read(fd->fd, buffer.data(), buffer.size());
      if (got > 0) {
        text->append(buffer.data(), static_cast<std::size_t>(got));
      } else {
        (fd == &fds[1] ? out : err).close_read();
      }
    }
  }
}

}  // namespace

Scratch::Scratch() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kit-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw_errno("mkdtemp");
  path_ = pattern;
}

// Gives the owner full access again first, in case a test took it away. Errors are ignored, since
// a destructor should not throw.
Scratch::~Scratch() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void Scratch::write(std::string_view name, std::string_view bytes) const {
  std::ofstream file(path_ / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Data may wait in the stream's buffer until here, so this catches a failed write as well as a
  // file that did not open.
  if (!file.flush()) throw std::runtime_error("cannot write " + (path_ / name).string());
}

std::optional<std::string> Scratch::read(std::string_view name) const {
  // A missing file gives nullopt, while a file that exists but cannot be read makes slurp throw.
  if (!std::filesystem::is_regular_file(path_ / name)) return std::nullopt;
  return slurp(path_ / name);
}

// Returns "" when the shell command succeeds, otherwise the reason to skip. With KIT_REQUIRE_TOOLS
// set, even to nothing, the lack also counts as a test failure.
std::string missing(const std::string& what, const std::string& check) {
  if (std::system((check + " >/dev/null 2>&1").c_str()) == 0) return "";
  const std::string why = what + " is not installed; this test needs it";
  if (std::getenv("KIT_REQUIRE_TOOLS") != nullptr) ADD_FAILURE() << why;
  return why;
}

std::string missing_tool(const std::string& tool) {
  return missing(tool, "command -v '" + tool + "'");
}

std::string make_device_nodes(const std::filesystem::path& null, const std::filesystem::path& full,
                              const std::filesystem::path& zero) {
  // On Linux, major number 1 holds these memory devices: minor 3 is null, 7 is full and 5 is zero.
  // An empty zero path leaves that node out.
  if (mknod(null.c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0 ||
      mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0 ||
      (!zero.empty() && mknod(zero.c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0))
    return std::string("device nodes cannot be made here: ") + std::strerror(errno);
  // Making a node can succeed where opening it does not, as on a file system mounted with nodev.
  const int fd = open(null.c_str(), O_WRONLY);
  if (fd < 0) return std::string("device nodes cannot be opened here: ") + std::strerror(errno);
  close(fd);
  return "";
}

std::string slurp(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Allows 10 seconds of processor time and 1 GiB of address space. AddressSanitizer reserves far
// more address space than that, so its builds go without the second limit.
std::vector<std::pair<int, rlim_t>> hostile_input_limits() {
  std::vector<std::pair<int, rlim_t>> limits = {{RLIMIT_CPU, 10}};
#ifndef __SANITIZE_ADDRESS__
  limits.emplace_back(RLIMIT_AS, rlim_t{1} << 30);
#endif
  return limits;
}

Outcome run(const Command& command, const std::filesystem::path& folder) {
  // Lives until run returns, so the copied program outlasts the child.
  std::optional<ReachableCopy> copy;
  if (command.unprivileged && geteuid() == 0) copy.emplace(command.program);
  const std::string program = copy ? copy->path().string() : command.program.string();

  std::vector<std::string> words;
  if (command.failing_read_path) {
    const std::string& reads = command.failing_calls;
    // With failing_read 2 and failing_onwards set, this ends in ":when=2+", which means the second
    // matching call and those after it.
    const std::string inject = "inject=" + reads + ":" + command.failing_with +
                               ":when=" + std::to_string(command.failing_read) +
                               (command.failing_onwards ? "+" : "");
    // LeakSanitizer cannot work under ptrace, as strace runs the program.
    const char* const asan_options = std::getenv("ASAN_OPTIONS");
    const std::string no_leak_check =
        "ASAN_OPTIONS=" + std::string(asan_options ? asan_options : "") + ":detect_leaks=0";
    // The trace goes to /dev/null so that it does not mix with the program's error output, and -P
    // narrows it to calls that touch the one path.
    words = {"strace", "-qq",
             "-o",     "/dev/null",
             "-P",     *command.failing_read_path,
             "-e",     "trace=" + reads,
             "-e",     inject,
             "-E",     no_leak_check,
             "--",     program};
  } else {
    words = {command.argv0.value_or(program)};
  }
  words.insert(words.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of words, which must not change from here on. All of this
  // is built before the fork, because the child may not allocate memory.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const char* const executable = command.failing_read_path ? "strace" : program.c_str();
  std::vector<std::string> variables = command.environment;
  const auto set_here = [&](std::string_view variable) {
    // The name keeps its "=", so that "PATH=" does not match "PATHS=x". An entry without "=" gives
    // an empty name, which matches whatever is set, and is thus left out.
    const std::string_view name = variable.substr(0, variable.find('=') + 1);
    return std::ranges::any_of(variables,
                               [&](const std::string& set) { return set.starts_with(name); });
  };
  // The command's own variables win, then this default, then the inherited ones, so an LC_ALL from
  // the caller's environment does not get through.
  if (!set_here("LC_ALL=")) variables.emplace_back("LC_ALL=C");
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (!set_here(*variable)) variables.emplace_back(*variable);
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);

  Pipe in, out, err;
  // Closed before the child starts, so that its first write meets no reader
  // however soon it comes.
  if (command.stdout_closed) out.close_read();
  const pid_t child = fork();
  if (child < 0) throw_errno("fork");
  if (child == 0) exec_child(command, folder, executable, argv, environment, in, out, err);
  in.close_read();
  // Writes that would block must return, so that the output is read meanwhile.
  fcntl(in.write_end, F_SETFL, O_NONBLOCK);
  // While the parent held a write end itself, reading would never reach the end of the output.
  out.close_write();
  err.close_write();

  Outcome outcome;
  // Set after the fork, so the child does not inherit it.
  const auto previous = signal(SIGPIPE, SIG_IGN);  // a child that stops reading early
  exchange(command.input, in, out, err, outcome);
  signal(SIGPIPE, previous);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw_errno("waitpid");
  }
  // Just one of the two is set; the other keeps its default.
  if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
}

// Rewrites a command so that strace runs it and sends it the signal at its first such call:
// "write" and 15 give "inject=write:signal=15:when=1". The result goes to run like any other
// command, with its remaining settings kept.
Command signalled_at(Command command, const std::string& call, int signal) {
  // LeakSanitizer cannot work under ptrace, as strace runs the program.
  const char* const asan_options = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> words = {
      "-qq",
      "-o",
      "/dev/null",
      "-e",
      "trace=" + call,
      "-e",
      "inject=" + call + ":signal=" + std::to_string(signal) + ":when=1",
      "-E",
      "ASAN_OPTIONS=" + std::string(asan_options ? asan_options : "") + ":detect_leaks=0",
      "--",
      command.program.string()};
  // Program and arguments are taken over before both are replaced below.
  words.insert(words.end(), command.args.begin(), command.args.end());
  command.program = "strace";
  command.args = std::move(words);
  return command;
}

// GoogleTest finds this by its name and namespace and calls it when a comparison of outcomes
// fails.
void PrintTo(const Outcome& outcome, std::ostream* os) {
  const auto quoted = [](const std::string& bytes) {
    std::ostringstream text;
    text << '"';
    // Unsigned, so that bytes above 127 give valid digit positions: 0xB1 prints as \xb1, and a
    // newline as \x0a.
    for (const unsigned char c : bytes) {
      if (c == '\\' || c == '"')
        text << '\\' << c;
      else if (c >= 32 && c < 127)
        text << c;
      else
        text << "\\x"
             << "0123456789abcdef"[c >> 4] << "0123456789abcdef"[c & 15];
    }
    return text.str() + '"';
  };
  *os << "{out " << quoted(outcome.out) << ", err " << quoted(outcome.err) << ", status "
      << outcome.status << ", signal " << outcome.signal << '}';
}

}  // namespace kit
