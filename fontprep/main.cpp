// fontprep: turns a font of any common format, bitmap or outline, into
// NAME.fnt, an FNT 2.0 font that glyphpick reads right, or says why it
// cannot; with --check, says what in NAME.fnt would make glyphpick's records
// wrong.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fnt.h"
#include "io.h"
#include "prepare.h"

namespace {

constexpr char usage[] =
    "Usage: fontprep [--codepage NAME] [--baseline ROW] [--crop] [--strike N] [--size PX]"
    " SOURCE NAME"
    " | fontprep --check NAME";

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

// A standard descriptor the caller left closed is held on /dev/null without
// read or write access, so that no file opened here takes its number and
// writes meant for it still fail.
void hold_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) < 0 && open("/dev/null", O_PATH) != fd) std::exit(1);
}

std::string system_reason() { return std::strerror(errno); }

// The whole file, or a failure naming it as `what`.
std::vector<std::uint8_t> read_file(const std::string& name, const char* what) {
  util::FileBytes file = util::read_file(name.c_str(), fontprep::source_limit);
  if (file.error != 0) {
    errno = file.error;
    fail("Failed to " + std::string(file.opened ? "read " : "open ") + what + " " + name + ": " +
         system_reason());
  }
  if (file.too_long) fail(name + " is larger than 64 MiB");
  return std::move(file.bytes);
}

// Writes the font whole or not at all: into a new file beside it, renamed
// over it only when every byte is out.
void write_font(const std::string& path, const std::vector<std::uint8_t>& font) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) fail("Failed to write " + path + ": " + system_reason());
  const mode_t mask = umask(0);
  umask(mask);
  const bool written = util::write_all(fd, font) && fchmod(fd, 0666 & ~mask) == 0;
  if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = system_reason();
    unlink(temporary.c_str());
    fail("Failed to write " + path + ": " + reason);
  }
}

int check(const std::string& name) {
  const std::string path = name + ".fnt";
  const std::vector<std::string> problems = fnt::check(read_file(path, "font"));
  for (const std::string& problem : problems)
    std::printf("%s: %s\n", path.c_str(), problem.c_str());
  if (problems.empty()) std::printf("%s is ready for glyphpick\n", path.c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output");
  return problems.empty() ? 0 : 1;
}

// A whole number from `low` to `high`, or a failure naming the option.
int number(std::string_view text, int low, int high, const char* option) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    fail(std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
         std::to_string(high) + ", not " + std::string(text));
  return value;
}

}  // namespace

int main(int argc, char* argv[]) {
  hold_standard_descriptors();
  const std::vector<std::string_view> args(argv + (argc > 0), argv + argc);
  if (args.size() == 2 && args[0] == "--check") return check(std::string(args[1]));

  fontprep::Options options;
  std::vector<std::string> operands;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--crop") {
      options.crop = true;
    } else if (args[i] == "--codepage" && has_value) {
      options.codepage = args[++i];
    } else if (args[i] == "--baseline" && has_value) {
      options.baseline =
          number(args[++i], fontprep::first_kept_row, fontprep::last_kept_row, "--baseline");
    } else if (args[i] == "--size" && has_value) {
      options.size = number(args[++i], 1, 256, "--size");
    } else if (args[i] == "--strike" && has_value) {
      options.strike = number(args[++i], 1, 1 << 16, "--strike");
    } else if (args[i].starts_with("--")) {
      fail(usage);
    } else {
      operands.emplace_back(args[i]);
    }
  }
  if (operands.size() != 2) fail(usage);
  const std::string& source = operands[0];
  const std::string& name = operands[1];

  fontprep::Prepared prepared;
  try {
    prepared = fontprep::convert(read_file(source, "source font"), source, options);
  } catch (const fontprep::Failure& failure) {
    fail(failure.what());
  }
  write_font(name + ".fnt", prepared.fnt);
  for (const std::string& note : prepared.notes) std::fprintf(stderr, "%s\n", note.c_str());
  return 0;
}
