/*
 * Turns between the bytes of a one-byte code page and what a person reads in messages. The
 * locale's character set, from terminal_charset, goes into written_in, which converts each defined
 * byte of a page through iconv; shown_byte then reads that table and falls back to a hex label.
 * The other two functions prepare answers about input: utf8_list recognises a list saved as UTF-8,
 * and one_byte_codepage yields either a usable page or a line of refusal.
 */
#include "writing.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <memory>

#include "bytes.h"
#include "utf8.h"

namespace letters {

std::string terminal_charset() {
  const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  // Copied into a string before freelocale, since the text nl_langinfo_l returns may belong to the
  // locale.
  std::string charset = nl_langinfo_l(CODESET, user);
  freelocale(user);
  return charset;
}

namespace {

// Blanks and marks that show nothing on their own, and control characters.
bool invisible(std::uint32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || (c >= 0x300 && c <= 0x36F);
}

// The longest character a character set writes in one go: a longer one
// shifts state or escapes, as ISO-2022 does, and would not stay put in a
// label.
constexpr std::size_t longest_character = 4;

}  // namespace

Written written_in(const CodepageTable& page, const std::string& charset) {
  Written written;
  // iconv_open takes the target first. Naming the byte order in UTF-32LE means no byte order mark
  // is expected, matching the little-endian bytes put in below.
  const iconv_t converter = iconv_open(charset.c_str(), "UTF-32LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return written;
  const std::unique_ptr<void, int (*)(iconv_t)> closer(converter, iconv_close);
  for (std::size_t byte = 0; byte < page.size(); ++byte) {
    if (!page[byte] || invisible(*page[byte])) continue;
    std::array<unsigned char, 4> in;
    util::put_little_endian(in, 0, 4, *page[byte]);
    std::array<char, 16> out;
    char* in_at = reinterpret_cast<char*>(in.data());
    char* out_at = out.data();
    std::size_t in_left = in.size(), out_left = out.size();
    // Back to the initial shift state, so that nothing left by the previous character, even a
    // failed one, affects this one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // The second call appends whatever returns the output to its initial state, so the length
    // counts it: in ISO-2022-JP a two-byte kanji between two three-byte escapes makes 8 bytes,
    // over the limit, and its entry stays empty.
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<std::size_t>(-1) ||
        iconv(converter, nullptr, nullptr, &out_at, &out_left) == static_cast<std::size_t>(-1))
      continue;
    const std::size_t length = out.size() - out_left;
    if (length > 0 && length <= longest_character) written[byte].assign(out.data(), length);
  }
  return written;
}

std::string shown_byte(const Written& written, std::uint8_t byte) {
  return written[byte].empty() ? std::string(util::byte_label(byte).view()) : written[byte];
}

std::optional<std::string> utf8_list(std::span<const std::uint8_t> list, const std::string& path,
                                     const std::string& codepage) {
  std::optional<std::string> first;  // of the characters of two bytes or more
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t start = at;
    if (!util::next_utf8(list, at)) return std::nullopt;
    if (at - start > 1 && !first)
      first.emplace(reinterpret_cast<const char*>(list.data() + start), at - start);
  }
  if (!first) return std::nullopt;
  const std::string file = util::shell_word(path);
  // The shell empties a redirection's target before iconv reads, so the output goes to a second
  // file, and && replaces the list only if iconv succeeds.
  const std::string temporary = util::shell_word(path + ".new");
  const std::string bytes = std::to_string(first->size());
  return util::shown_name(path) + " is UTF-8 text, where " + *first + " takes " + bytes +
         " bytes and so " + bytes + " records; iconv -f UTF-8 -t " + util::shell_word(codepage) +
         " " + file + " > " + temporary + " && mv " + temporary + " " + file + " writes it in " +
         util::shown_name(codepage);
}

OneByteCodepage one_byte_codepage(const std::string& name) {
  OneByteCodepage found{.page = codepage(name), .refusal = {}};
  if (!found.page) {
    found.refusal = "Unknown code page " + util::excerpt(name);
  } else if (!found.page->one_byte) {
    // Dropped so that a page is present only when the refusal is empty.
    found.page.reset();
    found.refusal =
        util::excerpt(name) + " is not a one-byte code page (iconv -l lists the code pages)";
  }
  return found;
}

}  // namespace letters
