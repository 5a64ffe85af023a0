/*
 * Picks a reader by the format recognised from a source's bytes and name, then hands the bytes on.
 * describe() unpacks gzip data itself and answers with a description where unpacking fails or no
 * reader is found; open_font() expects bytes already decompressed and throws instead.
 */
#include "source.h"

#include "formats.h"
#include "gzip.h"
#include "reader.h"

namespace fontprep {
namespace {

// The reader of the format of `bytes`, of the file `name`, if fontprep
// reads it.
const Reader* reader_of(std::span<const std::uint8_t> bytes, const std::string& name) {
  const std::optional<Format> format = formats::recognise(bytes, name);
  return format ? readers().of(*format) : nullptr;
}

}  // namespace

Description describe(std::vector<std::uint8_t> bytes, const std::string& name) {
  std::string compressed;
  try {
    // Asked before gunzip() replaces the bytes, which afterwards no longer show that they were
    // compressed.
    if (formats::recognise(bytes) == Format::gzip) compressed = "a gzip-compressed ";
    bytes = gunzip(std::move(bytes), "");
  } catch (const TooLarge&) {
    return {"gzip data of more than " + util::whole_file_limit_text() +
                " uncompressed, more than fontprep reads",
            false};
  } catch (const Failure&) {
    return {"broken gzip data", false};
  }
  const Reader* reader = reader_of(bytes, name);
  if (reader == nullptr) return {"not a font", false};
  Description description =
      reader->describe ? reader->describe(bytes)
                       : Description{std::string(formats::name(*formats::recognise(bytes, name)))};
  // The article gives way to the prefix: "a console font" becomes "a gzip-compressed console
  // font". Without a space, npos + 1 wraps to 0 and the whole text is kept.
  if (!compressed.empty())
    description.what = compressed + description.what.substr(description.what.find(' ') + 1);
  return description;
}

std::unique_ptr<SourceFont> open_font(SourceBytes bytes, const std::string& name,
                                      std::optional<int> strike) {
  const Reader* reader = reader_of(*bytes, name);
  if (reader == nullptr)
    throw Failure(name + " is in no format fontprep reads (" + readers().names() +
                  "; any of them gzip-compressed)");
  return reader->open(std::move(bytes), name, strike);
}

}  // namespace fontprep
