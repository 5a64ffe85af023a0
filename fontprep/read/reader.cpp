/*
 * Maps each format to the one reader of it, filled by add() and then asked by of() and names().
 */
#include "reader.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace fontprep {

void Readers::add(const Reader& reader) {
  // All formats are checked before any is stored, so a refused reader leaves the map unchanged.
  for (const Format format : reader.reads)
    if (by_format_.contains(format))
      throw std::logic_error("two readers read " + std::string(formats::name(format)));
  for (const Format format : reader.reads) by_format_[format] = &reader;
}

const Reader* Readers::of(Format format) const {
  const auto found = by_format_.find(format);
  return found == by_format_.end() ? nullptr : found->second;
}

std::string Readers::names() const {
  std::vector<const Reader*> listed;
  for (const auto& [format, reader] : by_format_)
    if (std::ranges::find(listed, reader) == listed.end()) listed.push_back(reader);
  std::string list;
  for (const Reader* reader : listed)
    list += (list.empty() ? "" : ", ") + std::string(reader->names);
  return list;
}

Readers& readers() {
  // Built on the first call, so registrations in other files may run in any order at start-up.
  static Readers all;
  return all;
}

}  // namespace fontprep
