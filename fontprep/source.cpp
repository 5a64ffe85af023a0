/*
 * Picks a reader for a source by the format recognised in its bytes, and leaves describing and
 * opening the font to that reader. describe() decompresses gzip data itself before it looks for a
 * reader, whereas open_font() looks at the bytes as they come. The rest is what readers have in
 * common: the glyph bitmap and the failures with their wording.
 */
#include "source.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "bytes.h"

namespace fontprep {

namespace {

// Every format fontprep reads, by the reader that knows it; a new format is
// a reader and a row here, in any order.
constexpr std::array<const Reader*, 4> readers = {&console_reader, &freetype_reader, &yaff_reader,
                                                  &hex_reader};

// The reader of the format of `bytes`, if fontprep reads it.
const Reader* reader_of(std::span<const std::uint8_t> bytes) {
  const std::optional<Format> format = formats::recognise(bytes);
  if (!format) return nullptr;
  const auto reader = std::ranges::find_if(readers, [&](const Reader* candidate) {
    // Any non-zero count is a match, and the first matching row wins.
    return std::ranges::count(candidate->reads, *format);
  });
  return reader == readers.end() ? nullptr : *reader;
}

// The name is shared with the namespace, but a lookup before :: ignores functions, so
// formats::recognise still resolves.
std::string formats() {
  std::string list;
  for (const Reader* reader : readers)
    list += (list.empty() ? "" : ", ") + std::string(reader->formats);
  return list;
}

}  // namespace

namespace {

// "x holds 3 fonts: 1 13 px, 2 16 px, 3 20 px; without loss: 1 (pick one
// with --strike)"
std::string listed(const std::string& name, const std::string& kind,
                   const std::vector<std::string>& items, long count,
                   std::optional<std::string> fitting, std::string_view pick) {
  std::string list = name + " holds " + std::to_string(count) + " " + kind + ":";
  for (std::size_t n = 0; n < items.size(); ++n)
    list += (n > 0 ? ", " : " ") + std::to_string(n + 1) + " " + items[n];
  // `items` may describe only the first of them: 10 items of a count of 12 end in "and 2 more".
  if (static_cast<long>(items.size()) < count)
    list += " and " + std::to_string(count - static_cast<long>(items.size())) + " more";
  // No value leaves the clause out, while an empty one says that none converts without loss.
  if (fitting) list += "; without loss: " + (fitting->empty() ? "none" : *fitting);
  return list + " (pick one with " + std::string(pick) + ")";
}

}  // namespace

// The base is initialised before the members, so the message is built from `items` before it is
// moved from.
SeveralFonts::SeveralFonts(const std::string& name, const std::string& kind,
                           std::vector<std::string> items, long count)
    : Failure(listed(name, kind, items, count, std::nullopt, "--strike")),
      name(name),
      kind(kind),
      items(std::move(items)),
      count(count) {}

std::string SeveralFonts::listing(std::optional<std::string> fitting, std::string_view pick) const {
  return listed(name, kind, items, count, std::move(fitting), pick);
}

// `bits` is declared last, so pitch() already sees the width here; the vector starts out zeroed,
// which is a blank glyph.
Glyph::Glyph(int left, int top, int width, int height)
    : left(left),
      top(top),
      width(width),
      height(height),
      bits(pitch() * static_cast<std::size_t>(height)) {}

Glyph::Glyph(int left, int top, int width, int height, const std::uint8_t* rows,
             std::ptrdiff_t stride)
    : Glyph(left, top, width, height) {
  const std::size_t bytes = pitch();
  // A glyph of no width has no last byte to mask: bytes - 1 would wrap around.
  if (bytes == 0) return;
  // For a width of 10, bytes is 2 and the shift is 6, giving 0xC0: the last byte keeps its top two
  // pixels.
  const auto last_byte_mask = static_cast<std::uint8_t>(0xFF << (8 * bytes - width));
  for (int index = 0; index < height; ++index) {
    std::uint8_t* to = bits.data() + static_cast<std::size_t>(index) * bytes;
    // The stride is signed, so rows stored bottom up can be read with `rows` at the top one and a
    // negative stride.
    std::copy_n(rows + index * stride, bytes, to);
    to[bytes - 1] &= last_byte_mask;
  }
}

std::string grey_note(const std::string& name) {
  return name + " has grey pixels: those of half intensity or more are drawn as ink";
}

void damaged(const std::string& name, const std::string& why) {
  throw Failure(name + " is damaged: " + why);
}

void needs_more_memory(const std::string& name) {
  throw Failure(name + " needs more memory than fontprep gives a font (" +
                std::to_string(freetype_memory >> 20) + " MiB)");
}

void no_such_strike(const std::string& name, long count, const std::string& what, int strike) {
  throw Failure(name + " holds " + std::to_string(count) + " " + what + (count == 1 ? "" : "s") +
                ": there is no " + what + " " + std::to_string(strike) + " to pick with --strike");
}

void refuse_other_strikes(const std::string& name, std::optional<int> strike) {
  // Picking strike 1 is the same as picking none; anything else, 0 included, is refused.
  if (strike && *strike != 1) no_such_strike(name, 1, "font", *strike);
}

Description describe(std::vector<std::uint8_t> bytes) {
  std::string compressed;
  try {
    // Noted before the bytes are replaced by their decompressed contents.
    if (formats::recognise(bytes) == Format::gzip) compressed = "a gzip-compressed ";
    // The name can be empty because the text of a failure is dropped below. TooLarge is a Failure,
    // so it has to be caught first.
    bytes = gunzip(std::move(bytes), "");
  } catch (const TooLarge&) {
    return {"gzip data of more than " + util::whole_file_limit_text() +
                " uncompressed, more than fontprep reads",
            false};
  } catch (const Failure&) {
    return {"broken gzip data", false};
  }
  const Reader* reader = reader_of(bytes);
  if (reader == nullptr) return {"not a font", false};
  Description description =
      reader->describe ? reader->describe(bytes)
                       : Description{std::string(formats::name(*formats::recognise(bytes)))};
  // Swaps the article for the prefix: "a console font" becomes "a gzip-compressed console font".
  // Without a space, npos + 1 wraps to 0 and the whole text is kept.
  if (!compressed.empty())
    description.what = compressed + description.what.substr(description.what.find(' ') + 1);
  return description;
}

double cpu_seconds() {
  timespec now{};
  // Counts the time of all threads of the process, not the time that passes while it waits.
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::unique_ptr<SourceFont> open_font(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike) {
  const Reader* reader = reader_of(*bytes);
  if (reader == nullptr)
    throw Failure(name + " is in no format fontprep reads (" + formats() +
                  "; any of them gzip-compressed)");
  return reader->open(std::move(bytes), name, strike);
}

}  // namespace fontprep
