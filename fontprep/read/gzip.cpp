/*
 * Sorts the outcomes of decompression, so that an oversized source is reported apart from a broken
 * one.
 */
#include "gzip.h"

#include "failure.h"
#include "formats.h"
#include "source.h"

namespace fontprep {

std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t> bytes, const std::string& name) {
  if (formats::recognise(bytes) != formats::Format::gzip) return bytes;
  formats::Gunzipped out = formats::gunzip(bytes, source_limit);
  if (out.status == formats::Gunzipped::too_large)
    throw TooLarge(name + " is larger than " + util::whole_file_limit_text() + " uncompressed");
  if (out.status != formats::Gunzipped::whole)
    damaged(name, "its gzip data is broken or ends early");
  // A member of a local is copied on return unless moved.
  return std::move(out.bytes);
}

}  // namespace fontprep
