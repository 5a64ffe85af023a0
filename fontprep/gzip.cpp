/*
 * Undoes gzip compression in memory, hands back input of another format as it came, and throws
 * once the output passes the size limit or the data proves broken.
 */
#include "gzip.h"

#include <zlib.h>

#include <memory>

#include "failure.h"
#include "formats.h"
#include "source.h"

namespace fontprep {

std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t> bytes, const std::string& name) {
  if (formats::recognise(bytes) != formats::Format::gzip) return bytes;
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw Failure("zlib cannot start");
  const std::unique_ptr<z_stream, int (*)(z_stream*)> end(&stream, inflateEnd);
  std::vector<std::uint8_t> out;
  constexpr std::size_t block = 64 * 1024;
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  // Members one after another make one file, as gzip -d makes them.
  while (status != Z_STREAM_END || stream.avail_in > 0) {
    if (status == Z_STREAM_END) inflateReset(&stream);
    const std::size_t had = out.size();
    out.resize(had + block);
    stream.next_out = out.data() + had;
    stream.avail_out = block;
    status = inflate(&stream, Z_NO_FLUSH);
    out.resize(had + block - stream.avail_out);
    // Checked after each block of 64 KiB, so a small file that expands hugely is stopped at most
    // one block past the limit.
    if (out.size() > source_limit)
      throw TooLarge(name + " is larger than " + util::whole_file_limit_text() + " uncompressed");
    // Input that stops inside a member ends here too: inflate can make no progress and returns
    // Z_BUF_ERROR.
    if (status != Z_OK && status != Z_STREAM_END)
      damaged(name, "its gzip data is broken or ends early");
  }
  return out;
}

}  // namespace fontprep
