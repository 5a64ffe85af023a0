/*
 * Builds the lines a person reads and ends the run when something fails. shown() shortens an
 * operand's name and records it in the list that names_shown() shares with within_line(), which
 * searches a long line for those names and cuts them further. A name must therefore be recorded,
 * exactly as it appears, before its line is written.
 */
#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytes.h"
#include "source.h"
#include "utf8.h"

namespace fontprep {
namespace {

// No line fontprep writes is longer: a name in one is shown whole to
// longest_name bytes, and shortened further, to shortest_name at least,
// where the line would be longer still.
constexpr std::size_t longest_line = 200;
constexpr std::size_t longest_name = 100;
constexpr std::size_t shortest_name = 24;

}  // namespace

std::vector<std::string>& names_shown() {
  static std::vector<std::string> names;
  return names;
}

std::string within_line(std::string line) {
  for (const std::string& name : names_shown()) {
    if (line.size() <= longest_line) break;
    std::vector<std::size_t> found;
    for (std::size_t at = 0; (at = line.find(name, at)) != std::string::npos; at += name.size())
      found.push_back(at);
    // A name absent from the line, or already at the floor, has nothing to give, so the next one
    // is tried.
    if (found.empty() || name.size() <= shortest_name) continue;
    // Rounded up: a line of 261 bytes holding a name twice asks 31 bytes of each, not 30.
    const std::size_t over = (line.size() - longest_line + found.size() - 1) / found.size();
    // The cut is capped at the name's own size because the unsigned subtraction would otherwise
    // wrap to a huge length.
    const std::string shorter =
        util::shortened(name, std::max(shortest_name, name.size() - std::min(over, name.size())));
    // Replacing from the last find backwards keeps the earlier positions valid.
    for (auto at = found.rbegin(); at != found.rend(); ++at)
      line.replace(*at, name.size(), shorter);
  }
  return line;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", within_line(message).c_str());
  std::exit(1);
}

void say(const std::string& line) { std::printf("%s\n", within_line(line).c_str()); }

std::string system_reason() { return std::strerror(errno); }

std::string shown(const std::string& operand) {
  if (operand == util::standard_input) return "standard input";
  return names_shown().emplace_back(util::shortened(util::shown_name(operand), longest_name));
}

void fail_unread(const util::FileBytes& file, const char* what, const std::string& shown) {
  if (file.error == 0) return;
  // system_reason() reads errno, so the error saved with the file is put back first.
  errno = file.error;
  fail("Failed to " + std::string(file.opened ? "read " : "open ") + what + " " + shown + ": " +
       system_reason());
}

std::vector<std::uint8_t> read_file(const std::string& name, const char* what) {
  util::FileBytes file = util::read_operand(name.c_str(), fontprep::source_limit);
  fail_unread(file, what, shown(name));
  if (file.too_long) fail(shown(name) + " is larger than " + util::whole_file_limit_text());
  // Only standard input is refused when empty; an empty named file comes back as no bytes.
  if (name == util::standard_input && file.bytes.empty()) fail("standard input is empty");
  return std::move(file.bytes);
}

void flush_standard_output() {
  // Buffered output may fail only at the flush, while ferror still reports an earlier write that
  // failed.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) fail("Failed to write standard output");
}

}  // namespace fontprep
