/*
 * Hands out the glyphs of a font or a glyph file in batches, each with its label. The caller
 * repeats next with room for at least one cell until it returns 0, at the end or after a failed
 * read. drawn_ runs on across calls and gives each cell its code or its place in the list.
 */
#include "sheet.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "bytes.h"

namespace sheet {
namespace {

// "É 0xC9", "0x20 32": a byte as a person reads it, and its code.
void label_byte(LabelledRecord& cell, std::uint8_t byte, const letters::Written& written) {
  const std::string& character = written[byte];
  // If É is written in two bytes, "É 0xC9" has length 7 but takes 6 columns.
  const int length = character.empty()
                         ? std::snprintf(cell.label.data(), cell.label.size(), "%s %d",
                                         util::byte_label(byte).text.data(), byte)
                         : std::snprintf(cell.label.data(), cell.label.size(), "%s 0x%02X",
                                         character.c_str(), byte);
  // A character is one column, however many bytes the terminal writes it in.
  cell.label_columns =
      static_cast<std::size_t>(length) - (character.empty() ? 0 : character.size() - 1);
}

}  // namespace

Sheet::Sheet(std::FILE* file, Bytes list, const letters::Written& written)
    : kind_(Kind::glyph_file), file_(file), list_(list), written_(&written) {}

Sheet::Sheet(Bytes font, const letters::Written& written)
    : kind_(Kind::font), font_(font), written_(&written) {}

std::size_t Sheet::next(std::span<LabelledRecord> cells) {
  if (read_error_ != 0) return 0;
  std::size_t count = 0;
  if (kind_ == Kind::font) {
    const fnt::RecordCutter font(font_);
    for (; count < cells.size() && drawn_ < font_cells; ++count, ++drawn_) {
      LabelledRecord& cell = cells[count];
      const auto code = static_cast<std::uint8_t>(fnt::first_code + drawn_);
      cell.rows = font.record(code);
      cell.filled = glyph_file::record_size;
      label_byte(cell, code, *written_);
    }
    return count;
  }
  std::array<std::uint8_t, glyph_file::record_size * 64> bytes;
  const std::size_t wanted = std::min(cells.size(), std::size_t{64}) * glyph_file::record_size;
  const std::size_t got = std::fread(bytes.data(), 1, wanted, file_);
  // Records after a failed read would be drawn out of place.
  if (std::ferror(file_)) {
    // Not 0 even when errno is, so the check at the top stops later calls.
    read_error_ = errno != 0 ? errno : EIO;
    return 0;
  }
  for (std::size_t at = 0; at < got; at += glyph_file::record_size, ++count, ++drawn_) {
    LabelledRecord& cell = cells[count];
    // With a record_size of 12, 100 bytes make 9 cells, the last with 4 filled.
    cell.filled = std::min(glyph_file::record_size, got - at);
    // The caller may pass the same cells again; a short record must not show an earlier one's
    // rows.
    cell.rows = {};
    std::memcpy(cell.rows.data(), bytes.data() + at, cell.filled);
    if (drawn_ < list_.size())
      label_byte(cell, list_[drawn_], *written_);
    else
      cell.label_columns = static_cast<std::size_t>(
          std::snprintf(cell.label.data(), cell.label.size(), "%zu", drawn_));
  }
  // The read that finds the end gets 0 bytes and must not erase the remainder of the one before.
  if (got > 0) partial_ = got % glyph_file::record_size;
  return count;
}

}  // namespace sheet
