// gzip-compressed sources, of any format, decompressed by zlib.
#ifndef FONTPREP_GZIP_H
#define FONTPREP_GZIP_H

#include <cstdint>
#include <string>
#include <vector>

namespace fontprep {

// Decompresses gzip data, refusing more than source_limit bytes of it; any
// other data comes back unchanged.
std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t> bytes, const std::string& name);

}  // namespace fontprep

#endif
