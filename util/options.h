// What is wrong with an option getopt_long refused, in the words the user
// typed, for every program of the kit that takes long options.
#ifndef UTIL_OPTIONS_H
#define UTIL_OPTIONS_H

#include <getopt.h>

#include <span>
#include <string>

namespace util {

// The failure getopt_long just returned '?' for, among the options of
// `table` (which may end in a zero entry), from optind and optopt: "Unknown
// option -crop; did you mean --crop?", "Option --c is ambiguous: --codepage,
// --crop", "Option --crop=yes takes no value", "Option --strike needs a
// value". `argv` is the vector getopt_long was given.
std::string option_error(std::span<const option> table, int argc, char* const argv[]);

}  // namespace util

#endif
