// Characters of a code page as a person sees them: written in the
// terminal's character set, and a character list written in UTF-8 where
// glyphpick takes each byte for a character of the code page.
#ifndef LETTERS_WRITING_H
#define LETTERS_WRITING_H

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "codepage.h"

namespace letters {

// The character set of the user's terminal as their locale names it
// (LC_ALL, LC_CTYPE, LANG), as nl_langinfo(CODESET) says; the program's own
// locale stays as it is.
std::string terminal_charset();

// Each byte's character of `page`, written in `charset`: "" for a byte the
// page leaves undefined, a control character, a blank (the space, the
// no-break space, the soft hyphen), a combining mark, and a character
// `charset` cannot write in one character.
using Written = std::array<std::string, 256>;
Written written_in(const CodepageTable& page, const std::string& charset);

// A byte as a message names it: its character as written, or 0xNN.
std::string shown_byte(const Written& written, std::uint8_t byte);

// Where `list`, a character list, is UTF-8 text holding a character of two
// bytes or more, the line that says so and gives the iconv command that
// writes the list `path` in `codepage`, glyphpick's one byte a character;
// nullopt for any other list.
std::optional<std::string> utf8_list(std::span<const std::uint8_t> list, const std::string& path,
                                     const std::string& codepage);

// The one-byte code page iconv knows by `name`, or the line that says why
// there is none.
struct OneByteCodepage {
  std::optional<Codepage> page;
  std::string refusal;
};
OneByteCodepage one_byte_codepage(const std::string& name);

}  // namespace letters

#endif
