#include "output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "bytes.h"
#include "io.h"

namespace util {
namespace {

// The signals that end a run by default and are sent from outside it (by
// the user, a timer, a CPU limit, a reader gone): a temporary file is
// removed before the run ends of one of them.
constexpr std::array<int, 11> ending_signals = {SIGINT,  SIGTERM, SIGHUP,   SIGQUIT,
                                                SIGALRM, SIGUSR1, SIGUSR2,  SIGXCPU,
                                                SIGPIPE, SIGPROF, SIGVTALRM};
std::array<struct sigaction, ending_signals.size()> earlier_actions;
std::array<bool, ending_signals.size()> handled{};

// The temporary file being written, for the signal handler; a name set
// before the file exists and cleared after it is gone or renamed.
std::atomic<const char*> temporary_file{nullptr};

extern "C" void remove_temporary_file(int number) {
  if (const char* name = temporary_file.load()) unlink(name);
  // The action is the default again (SA_RESETHAND): the run ends of the
  // signal, as it would have without this handler, once it returns.
  raise(number);
}

// Signals already ignored, as under nohup, stay ignored.
void handle_ending_signals() {
  struct sigaction action {};
  action.sa_handler = remove_temporary_file;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (const int number : ending_signals) sigaddset(&action.sa_mask, number);
  for (std::size_t n = 0; n < ending_signals.size(); ++n) {
    sigaction(ending_signals[n], nullptr, &earlier_actions[n]);
    handled[n] = earlier_actions[n].sa_handler != SIG_IGN;
    if (handled[n]) sigaction(ending_signals[n], &action, nullptr);
  }
}

void restore_ending_signals() {
  for (std::size_t n = 0; n < ending_signals.size(); ++n)
    if (handled[n]) sigaction(ending_signals[n], &earlier_actions[n], nullptr);
  handled = {};
}

// The folder part of `path`, with its "/", or "" for the working folder.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name of an open descriptor of a process: a number in a folder that is,
// its links followed, /proc/<pid>/fd or /proc/<pid>/task/<tid>/fd, as
// /dev/fd/1 and /proc/self/fd/1 are. What such a link names ("pipe:[7]",
// or a file the descriptor may append to) is no name to replace.
struct Descriptor {
  pid_t process;
  int number;
};

std::optional<Descriptor> descriptor_named(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::optional<int> number = whole_number(last, 0, INT_MAX);
  if (!number || last.front() == '+' || last.front() == '-') return std::nullopt;
  const std::string folder = folder_of(path);
  std::array<char, PATH_MAX> resolved;
  if (realpath(folder.empty() ? "." : folder.c_str(), resolved.data()) == nullptr)
    return std::nullopt;
  std::string_view rest = resolved.data();
  const auto take_number = [&](std::string_view prefix) -> std::optional<int> {
    if (!rest.starts_with(prefix)) return std::nullopt;
    rest.remove_prefix(prefix.size());
    const std::size_t end = std::min(rest.find('/'), rest.size());
    const std::optional<int> value = whole_number(rest.substr(0, end), 1, INT_MAX);
    rest.remove_prefix(end);
    return value;
  };
  const std::optional<int> process = take_number("/proc/");
  if (!process) return std::nullopt;
  if (rest.starts_with("/task/") && !take_number("/task/")) return std::nullopt;
  if (rest != "/fd") return std::nullopt;
  return Descriptor{static_cast<pid_t>(*process), *number};
}

// Follows the symbolic links of `path` to the name they end at, which may
// not exist yet, or to the name of an open descriptor; 0 or errno.
int follow_links(std::string& path, std::optional<Descriptor>& descriptor) {
  constexpr int most_links = 40;  // as the kernel follows
  for (int links = 0;; ++links) {
    if ((descriptor = descriptor_named(path))) return 0;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    if (links == most_links) return ELOOP;
    std::array<char, PATH_MAX> link;
    const ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) == link.size()) return ENAMETOOLONG;
    const std::string target(link.data(), static_cast<std::size_t>(length));
    path = target.starts_with('/') ? target : folder_of(path) + target;
  }
}

// Connects to the Unix stream socket `path`, which open() cannot open, as
// a client that writes into it; 0 or errno.
int connect_to(const std::string& path, int& fd) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
  path.copy(address.sun_path, path.size());
  fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return errno;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return 0;
  const int error = errno;
  close(fd);
  fd = -1;
  return error;
}

}  // namespace

Output::Output() : fd_(STDOUT_FILENO), owned_(false) {}

Output::Output(const std::string& path) : target_(path) {
  if (path.empty()) {
    error_ = ENOENT;
    return;
  }
  std::optional<Descriptor> descriptor;
  if ((error_ = follow_links(target_, descriptor)) != 0) return;
  if (descriptor && descriptor->process == getpid()) {
    // One of this run's own descriptors, written into as standard output is.
    fd_ = descriptor->number;
    owned_ = false;
    if (fcntl(fd_, F_GETFD) < 0) error_ = errno;
    return;
  }
  struct stat status;
  const bool exists = stat(target_.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) {
    error_ = EISDIR;
    return;
  }
  if (exists && S_ISSOCK(status.st_mode)) {
    error_ = connect_to(target_, fd_);
    return;
  }
  if (exists && (descriptor || !S_ISREG(status.st_mode))) {
    // Written as it stands, never replaced: its type is what it is for.
    fd_ = open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) error_ = errno;
    return;
  }
  if (exists) {
    // Refused as writing into it would be: renaming over it needs only the
    // folder's permission, not the file's.
    if (access(target_.c_str(), W_OK) != 0) {
      error_ = errno;
      return;
    }
    // A new file of ours: set-user-ID and set-group-ID would give it powers
    // the old one had under its owner.
    mode_ = status.st_mode & 0777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
  }
  // A short name, so that any name the output may have leaves room for it.
  temporary_ = folder_of(target_) + ".XXXXXX";
  // No signal comes between the file's making and the handler's knowing it.
  sigset_t ending, earlier;
  sigemptyset(&ending);
  for (const int number : ending_signals) sigaddset(&ending, number);
  sigprocmask(SIG_BLOCK, &ending, &earlier);
  fd_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    temporary_.clear();
  } else {
    handle_ending_signals();
    temporary_file.store(temporary_.c_str());
  }
  sigprocmask(SIG_SETMASK, &earlier, nullptr);
}

Output::~Output() { discard(); }

bool Output::write(std::span<const std::uint8_t> bytes) {
  if (error_ != 0 || fd_ < 0) return false;
  if (!write_all(fd_, bytes)) error_ = errno;
  return error_ == 0;
}

int Output::finish() {
  if (fd_ < 0) return error_;
  if (!temporary_.empty() && error_ == 0 && fchmod(fd_, mode_) != 0) error_ = errno;
  if (owned_ && close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (temporary_.empty()) return error_;
  if (error_ == 0 && rename(temporary_.c_str(), target_.c_str()) != 0) error_ = errno;
  if (error_ != 0) unlink(temporary_.c_str());
  temporary_file.store(nullptr);
  restore_ending_signals();
  temporary_.clear();
  return error_;
}

void Output::discard() {
  if (fd_ < 0) return;
  if (owned_) close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  temporary_file.store(nullptr);
  restore_ending_signals();
  temporary_.clear();
}

std::optional<Replaced> replaced_file(const std::string& path, std::size_t start_size) {
  std::string target = path;
  std::optional<Descriptor> descriptor;
  struct stat status;
  // Only a regular file is opened: opening a device may do something.
  if (path.empty() || follow_links(target, descriptor) != 0 ||
      (descriptor && descriptor->process == getpid()))
    return std::nullopt;
  // Another process's descriptor is written as it stands: the file it
  // leads to is what the output would write into.
  if (descriptor) target = path;
  if (stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0)
    return std::nullopt;
  Replaced replaced{status.st_dev, status.st_ino, std::vector<std::uint8_t>(start_size)};
  const int fd = open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    replaced.start.clear();
    replaced.read = false;
    return replaced;
  }
  std::size_t got = 0;
  while (got < start_size) {
    const ssize_t part =
        pread(fd, replaced.start.data() + got, start_size - got, static_cast<off_t>(got));
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  close(fd);
  replaced.start.resize(got);
  return replaced;
}

int write_output(const std::string& path, std::span<const std::uint8_t> bytes) {
  Output output(path);
  output.write(bytes);
  return output.finish();
}

}  // namespace util
