/*
 * Guards the place a font is written to, then writes it. keep_other_files() looks at what the path
 * already holds and calls fail() where that must stay; write_font() makes no such check, so the
 * guard has to run before it.
 */
#include "font_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "formats.h"
#include "io.h"
#include "messages.h"
#include "output.h"
#include "yaff_grammar.h"

namespace fontprep {

void write_font(const std::string& path, std::span<const std::uint8_t> font) {
  if (const int error = util::write_output(path, font); error != 0)
    fail("Failed to write " + shown(path) + ": " + std::strerror(error));
}

void keep_other_files(const std::string& path, const std::string& source, bool as_yaff) {
  const std::optional<util::Replaced> replaced = util::replaced_file(path, formats::yaff_reach);
  if (!replaced) return;
  struct stat status;
  const bool found = source == util::standard_input ? fstat(STDIN_FILENO, &status) == 0
                                                    : stat(source.c_str(), &status) == 0;
  const std::string failure = "Failed to write " + shown(path) + ": it is ";
  // Device and inode together identify a file, so a second name for the source is caught, which
  // comparing the two paths would miss.
  if (found && status.st_dev == replaced->device && status.st_ino == replaced->inode)
    fail(failure + "the source font, which it would replace; name another");
  if (!replaced->read)
    fail("Failed to write " + shown(path) +
         ": it cannot be read, to see that it is a font; remove it or name another");
  const std::optional<formats::Format> format = formats::recognise(replaced->start);
  const bool own_kind = as_yaff
                            ? format == formats::Format::yaff
                            : format == formats::Format::fnt2 || format == formats::Format::fnt3;
  // Content of no known format leaves `format` empty, which equals neither kind, so an
  // unrecognised file is refused as well.
  if (!own_kind)
    fail(failure + (format ? std::string(formats::name(*format)) + ", not" : std::string("not")) +
         (as_yaff ? " a yaff text font" : " an FNT font") + "; remove it or name another");
}

}  // namespace fontprep
