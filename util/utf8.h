// Reading UTF-8 strictly: what a font's own text must be.
#ifndef UTIL_UTF8_H
#define UTIL_UTF8_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace util {

// The code point whose UTF-8 starts at `at`, which moves past it; nullopt
// for bytes that are not UTF-8, overlong forms, surrogates and code points
// past U+10FFFF included.
std::optional<std::uint32_t> next_utf8(std::span<const std::uint8_t> bytes, std::size_t& at);

// How much of a file's text a message quotes.
inline constexpr std::size_t quoted_length = 60;

// `text` as a message quotes it: whole, or its first quoted_length bytes,
// cut where a character starts, and "...", shown as shown_name() shows it.
std::string excerpt(std::string_view text);

// A name the user gave as a message shows it, whole: a control character
// (a line feed, ESC, DEL) and a byte that is not UTF-8 as \xHH, a C1 control
// and the line and paragraph separators as \uHHHH, so that the message stays
// one line and a terminal shows it rather than acts on it.
std::string shown_name(std::string_view text);

// A name as shown_name() showed it, in at most `most` bytes: whole where it
// fits, else its start and its end, the end the longer, with "..." between,
// cut where a character or an escape starts. `most` is at least 5.
std::string shortened(std::string_view shown, std::size_t most);

// A name as a command line to copy gives it: as it stands where the shell
// takes it as one word and no option, "./" before one that starts with "-",
// else in single quotes. Shown as shown_name() shows it.
std::string shell_word(std::string_view name);

// The most characters a line the kit's programs write has.
inline constexpr std::size_t longest_line = 200;
// `line` within longest_line bytes: where it is longer, each of `names` in
// it (a file's name, as shown_name() or shell_word() gives it) is cut to
// "..." and its last characters, all alike, as far as the line needs; the
// words around the names stay whole.
std::string fitted_line(std::string_view line, std::span<const std::string> names);
// Writes each line of `text` to `stream` so fitted, each with a line feed.
void write_lines(std::FILE* stream, std::string_view text, std::span<const std::string> names);

}  // namespace util

#endif
