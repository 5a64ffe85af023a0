// The readers of the formats fontprep reads, one module each: a reader's
// own file adds it to fontprep's readers, and fontprep opens each source by
// the reader of the format formats::recognise tells. No order among them
// matters, and a format is read by one reader at the most.
#ifndef FONTPREP_READER_H
#define FONTPREP_READER_H

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats.h"
#include "source.h"

namespace fontprep {

using Format = ::formats::Format;

// A reader of one family of formats.
struct Reader {
  std::string_view names;  // of its formats, as the refusal of an unknown format lists them
  std::span<const Format> reads;
  // What bytes of its formats are, as describe() says it, where the
  // format's name does not say enough; null where it does.
  Description (*describe)(std::span<const std::uint8_t> bytes);
  // Opens the font in `bytes`, the contents of the file `name`; `strike`
  // (counted from 1) picks one font of several. Throws Failure.
  std::unique_ptr<SourceFont> (*open)(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike);
};

// Readers by the formats they read.
class Readers {
 public:
  // Throws std::logic_error where another reader reads one of its formats
  // already: which of the two a source would get is no one's choice.
  void add(const Reader& reader);
  // The reader of `format`, or null where none reads it.
  const Reader* of(Format format) const;
  // Every reader's names, in the order of the first format each reads:
  // "PSF1, PSF2, BDF, ...".
  std::string names() const;

 private:
  std::map<Format, const Reader*> by_format_;
};

// fontprep's readers.
Readers& readers();

// Adds a reader to fontprep's readers as the program starts. Its file
// holds, beside the reader:
//   const Registration registration(reader);
class Registration {
 public:
  explicit Registration(const Reader& reader) { readers().add(reader); }
};

}  // namespace fontprep

#endif
