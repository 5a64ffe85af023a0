// The lines fontprep writes to a person, on standard error and, for
// --check, on standard output: none longer than 200 characters, the names
// of files in them shortened where they would pass that.
#ifndef FONTPREP_MESSAGES_H
#define FONTPREP_MESSAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "io.h"

namespace fontprep {

// The names of files, as shown, that the lines written may hold.
std::vector<std::string>& names_shown();

// `line` with each name in it shortened alike where it passes longest_line.
std::string within_line(std::string line);

// Writes `message` to standard error and ends the run with status 1.
[[noreturn]] void fail(const std::string& message);

// A line of --check's on standard output.
void say(const std::string& line);

std::string system_reason();

// An operand as a message names it: "-" as standard input, any other name
// with what a terminal would act on escaped, a long one shortened.
std::string shown(const std::string& operand);

// Fails where `file`, `what` named `shown`, could not be opened or read.
void fail_unread(const util::FileBytes& file, const char* what, const std::string& shown);

// The whole file, or standard input for "-", or a failure naming it as `what`.
std::vector<std::uint8_t> read_file(const std::string& name, const char* what);

// Ends the run with status 1 where standard output could not be written.
void flush_standard_output();

}  // namespace fontprep

#endif
