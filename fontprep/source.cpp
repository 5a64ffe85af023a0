#include "source.h"

#include <ft2build.h>
#include <zlib.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string_view>

#include "codepage.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool starts_with(Bytes bytes, std::string_view magic) {
  return bytes.size() >= magic.size() &&
         std::equal(magic.begin(), magic.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::uint32_t little_endian(Bytes bytes, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

[[noreturn]] void damaged(const std::string& name, const std::string& why) {
  throw Failure(name + " is damaged: " + why);
}

// "x holds 3 fonts: there is no font 4 to pick with --strike".
[[noreturn]] void no_such_strike(const std::string& name, long count, const std::string& what,
                                 int strike) {
  throw Failure(name + " holds " + std::to_string(count) + " " + what + (count == 1 ? "" : "s") +
                ": there is no " + what + " " + std::to_string(strike) + " to pick with --strike");
}

void refuse_other_strikes(const std::string& name, std::optional<int> strike) {
  if (strike && *strike != 1) no_such_strike(name, 1, "font", *strike);
}

// Console fonts ------------------------------------------------------------

constexpr std::string_view psf1_magic = "\x36\x04";
constexpr std::string_view psf2_magic = "\x72\xB5\x4A\x86";
constexpr std::uint8_t psf1_512_glyphs = 0x01;
constexpr std::uint8_t psf1_has_table = 0x06;  // a table, with or without sequences
constexpr std::uint32_t psf2_has_table = 0x01;
constexpr std::uint32_t psf_max_glyphs = 65536;
constexpr std::uint32_t psf_max_side = 256;  // pixels a glyph may have across or down
// No bitmap font's glyph reaches this far from its origin; none that does
// could fit an 8 x 12 cell, and refusing it bounds the work and the memory.
constexpr int glyph_limit = 1024;

// A console font: glyphs of one cell size, each row padded to whole bytes,
// most significant bit leftmost, and perhaps a table of the characters each
// glyph shows. It declares no baseline.
class ConsoleFont : public Font {
 public:
  ConsoleFont(std::vector<std::uint8_t> bytes, std::size_t start, std::size_t count,
              std::size_t width, std::size_t height)
      : bytes_(std::move(bytes)), start_(start), count_(count), width_(width), height_(height) {
    has_baseline = false;
  }

  void map(std::uint32_t code_point, std::uint32_t glyph) { table_.try_emplace(code_point, glyph); }

  std::optional<Glyph> glyph(std::uint32_t code) const override {
    std::uint32_t index = code;
    if (encoding == Encoding::unicode) {
      const auto found = table_.find(code);
      if (found == table_.end()) return std::nullopt;
      index = found->second;
    }
    if (index >= count_) return std::nullopt;
    const std::size_t row_bytes = (width_ + 7) / 8;
    const Bytes cell =
        Bytes(bytes_).subspan(start_ + index * row_bytes * height_, row_bytes * height_);
    Glyph glyph{.left = 0,
                .top = static_cast<int>(height_),
                .width = static_cast<int>(width_),
                .height = static_cast<int>(height_),
                .ink = std::vector<std::uint8_t>(width_ * height_)};
    for (std::size_t row = 0; row < height_; ++row)
      for (std::size_t column = 0; column < width_; ++column)
        glyph.ink[row * width_ + column] =
            cell[row * row_bytes + column / 8] >> (7 - column % 8) & 1;
    return glyph;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t start_, count_, width_, height_;
  std::map<std::uint32_t, std::uint32_t> table_;
};

// Decodes one UTF-8 sequence at `at`, moving past it; nullopt for a byte
// that starts none.
std::optional<std::uint32_t> next_utf8(Bytes bytes, std::size_t& at, std::size_t end) {
  const std::uint8_t lead = bytes[at++];
  if (lead < 0x80) return lead;
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0 || lead >= 0xF8 || at + static_cast<std::size_t>(more) > end) return std::nullopt;
  std::uint32_t code_point = lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) {
    if ((bytes[at] & 0xC0) != 0x80) return std::nullopt;
    code_point = code_point << 6 | (bytes[at++] & 0x3F);
  }
  return code_point;
}

std::unique_ptr<Font> open_console_font(std::vector<std::uint8_t> file, const std::string& name) {
  const Bytes bytes = file;
  const bool psf2 = starts_with(bytes, psf2_magic);
  std::size_t header = 4, count = 256, width = 8, height = 0;
  bool has_table = false;
  if (psf2) {
    if (bytes.size() < 32) damaged(name, "its header ends early");
    header = little_endian(bytes, 8, 4);
    has_table = little_endian(bytes, 12, 4) & psf2_has_table;
    count = little_endian(bytes, 16, 4);
    const std::uint32_t glyph_size = little_endian(bytes, 20, 4);
    height = little_endian(bytes, 24, 4);
    width = little_endian(bytes, 28, 4);
    if (count == 0 || count > psf_max_glyphs) damaged(name, "its glyph count is out of range");
    if (width == 0 || height == 0 || width > psf_max_side || height > psf_max_side ||
        glyph_size != (width + 7) / 8 * height)
      damaged(name, "its glyph size is out of range");
    if (header < 32 || header > bytes.size()) damaged(name, "its header size is out of range");
  } else {
    if (bytes.size() < 4) damaged(name, "its header ends early");
    count = bytes[2] & psf1_512_glyphs ? 512 : 256;
    has_table = bytes[2] & psf1_has_table;
    height = bytes[3];
    if (height == 0) damaged(name, "its glyph size is out of range");
  }
  const std::size_t glyph_bytes = count * ((width + 7) / 8) * height;
  if (bytes.size() - header < glyph_bytes) damaged(name, "its glyphs end early");
  std::size_t at = header + glyph_bytes;
  // Moving the vector keeps its buffer, so `bytes` still shows it.
  auto font = std::make_unique<ConsoleFont>(std::move(file), header, count, width, height);
  if (!has_table) return font;

  // The table lists, glyph by glyph, the characters it shows, then sequences
  // of combining characters that it shows too, which are of no use here.
  // The markers are values no character takes in the table's own coding:
  // PSF1 holds UCS-2, where 0xFFFE and 0xFFFF are no characters, and PSF2
  // UTF-8, where the bytes 0xFE and 0xFF never stand.
  const std::uint32_t separator = psf2 ? 0xFE : 0xFFFE;
  const std::uint32_t terminator = psf2 ? 0xFF : 0xFFFF;
  for (std::uint32_t glyph = 0; glyph < count; ++glyph) {
    bool in_sequence = false;
    for (;;) {
      const std::size_t unit = psf2 ? 1 : 2;
      if (at + unit > bytes.size()) damaged(name, "its Unicode table ends early");
      const std::uint32_t marker = little_endian(bytes, at, static_cast<int>(unit));
      if (marker == terminator) {
        at += unit;
        break;
      }
      if (marker == separator) {
        at += unit;
        in_sequence = true;
        continue;
      }
      std::optional<std::uint32_t> code_point = marker;
      if (psf2)
        code_point = next_utf8(bytes, at, bytes.size());
      else
        at += unit;
      if (code_point && !in_sequence) font->map(*code_point, glyph);
    }
  }
  font->encoding = Encoding::unicode;
  return font;
}

// Fonts FreeType reads -----------------------------------------------------

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

std::string freetype_reason(FT_Error error) {
  const char* text = FT_Error_String(error);
  return text ? text : "FreeType error " + std::to_string(error);
}

// The code page of each character set a Windows font may name.
std::string windows_codepage(int charset) {
  static const std::map<int, std::string> codepages = {
      {0, "CP1252"},   {77, "MACINTOSH"}, {161, "CP1253"}, {162, "CP1254"},
      {163, "CP1258"}, {177, "CP1255"},   {178, "CP1256"}, {186, "CP1257"},
      {204, "CP1251"}, {222, "CP874"},    {238, "CP1250"}, {255, "CP437"},
  };
  const auto found = codepages.find(charset);
  return found == codepages.end() ? "" : found->second;
}

// iconv's name for an X11 character set: ISO8859-1 is ISO-8859-1, IBM-CP437
// is CP437, MICROSOFT-CP1251 is CP1251.
std::string x11_codepage(std::string registry, const std::string& encoding) {
  std::transform(registry.begin(), registry.end(), registry.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (registry == "ISO8859") return "ISO-8859-" + encoding;
  if (registry == "IBM" || registry == "MICROSOFT") return encoding;
  return registry + "-" + encoding;
}

class FreeTypeFont : public Font {
 public:
  FreeTypeFont(std::string name, std::vector<std::uint8_t> bytes, Library library, Face face,
               bool outline)
      : name_(std::move(name)),
        bytes_(std::move(bytes)),
        library_(std::move(library)),
        face_(std::move(face)),
        outline_(outline) {}

  bool outline() const override { return outline_; }

  void draw_at(int pixels) override {
    if (FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels)) != 0)
      damaged(name_, "it cannot be drawn " + std::to_string(pixels) + " pixels high");
  }

  std::optional<Glyph> glyph(std::uint32_t code) const override {
    const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
    // Outlines are drawn in black and white, hinted as the font itself says.
    const FT_Int32 load = outline_ ? FT_LOAD_RENDER | FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT;
    if (index == 0 || FT_Load_Glyph(face_.get(), index, load) != 0) return std::nullopt;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return std::nullopt;
    if (bitmap.width > glyph_limit || bitmap.rows > glyph_limit ||
        std::abs(slot->bitmap_left) > glyph_limit || std::abs(slot->bitmap_top) > glyph_limit)
      damaged(name_,
              "a glyph lies more than " + std::to_string(glyph_limit) + " pixels from its origin");
    Glyph glyph{.left = slot->bitmap_left,
                .top = slot->bitmap_top,
                .width = static_cast<int>(bitmap.width),
                .height = static_cast<int>(bitmap.rows),
                .ink = std::vector<std::uint8_t>(std::size_t{bitmap.width} * bitmap.rows)};
    if (bitmap.buffer == nullptr) return glyph;
    // The pitch goes from a row to the one below it; the top row comes
    // last in memory when the pitch is negative.
    const unsigned char* top_row =
        bitmap.buffer -
        (bitmap.pitch < 0 ? static_cast<std::ptrdiff_t>(bitmap.rows - 1) * bitmap.pitch : 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const unsigned char* line = top_row + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
      for (unsigned column = 0; column < bitmap.width; ++column)
        glyph.ink[row * bitmap.width + column] = line[column / 8] >> (7 - column % 8) & 1;
    }
    return glyph;
  }

 private:
  std::string name_;
  std::vector<std::uint8_t> bytes_;  // FreeType reads the face from these
  Library library_;
  Face face_;
  bool outline_;
};

Face open_face(FT_Library library, Bytes bytes, FT_Long index, const std::string& name) {
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face);
  if (error == FT_Err_Unknown_File_Format)
    throw Failure(name + " holds no bitmap font that fontprep reads (a vector font, perhaps)");
  if (error != 0) damaged(name, freetype_reason(error));
  return Face(face);
}

// "N fonts: 1 13 px, 2 16 px (pick one with --strike)", for a source that
// holds several, by their sizes or, for outline fonts, their styles.
std::string list_of(const std::string& what, const std::vector<std::string>& items) {
  std::string list = std::to_string(items.size()) + " " + what + ":";
  for (std::size_t n = 0; n < items.size(); ++n)
    list += (n > 0 ? ", " : " ") + std::to_string(n + 1) + " " + items[n];
  return list + " (pick one with --strike)";
}

std::string pixels(int height) { return std::to_string(height) + " px"; }

std::unique_ptr<Font> open_freetype_font(std::vector<std::uint8_t> bytes, const std::string& name,
                                         std::optional<int> strike) {
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) throw Failure("FreeType cannot start");
  Library library(raw_library);

  // The first font says how many there are; reading a large BDF twice would
  // double the run. --strike picks one font of several (a .fon, a font
  // collection) or else one size of a font's bitmap strikes.
  Face face = open_face(library.get(), bytes, 0, name);
  const long faces = face->num_faces;
  if (faces > 1) {
    if (!strike) {
      std::vector<std::string> items;
      for (long index = 0; index < faces; ++index) {
        const Face other = open_face(library.get(), bytes, index, name);
        items.push_back(other->num_fixed_sizes > 0 && !FT_IS_SCALABLE(other.get())
                            ? pixels(other->available_sizes[0].height)
                            : std::string(other->style_name ? other->style_name : "?"));
      }
      throw Failure(name + " holds " + list_of("fonts", items));
    }
    if (*strike < 1 || *strike > faces) no_such_strike(name, faces, "font", *strike);
    if (*strike > 1) face = open_face(library.get(), bytes, *strike - 1, name);
  }
  const int strikes = face->num_fixed_sizes;
  const bool scalable = FT_IS_SCALABLE(face.get());
  int size_index = 0;
  if (faces == 1 && strikes > 1 && !strike) {
    std::vector<std::string> items;
    for (int index = 0; index < strikes; ++index)
      items.push_back(pixels(face->available_sizes[index].height));
    throw Failure(name + " holds " + list_of("sizes", items));
  }
  if (faces == 1 && strike) {
    if (strikes <= 1) refuse_other_strikes(name, strike);
    if (strikes > 1 && (*strike < 1 || *strike > strikes))
      no_such_strike(name, strikes, "size", *strike);
    size_index = *strike - 1;
  }
  if (!scalable && strikes < 1) damaged(name, "it has neither outlines nor bitmaps");
  if (strikes > 0 && FT_Select_Size(face.get(), size_index) != 0)
    damaged(name, "its bitmap size cannot be used");

  std::string codepage;
  const char* encoding = nullptr;
  const char* registry = nullptr;
  FT_WinFNT_HeaderRec header;
  if (FT_IS_SFNT(face.get())) {
    // TrueType and OpenType fonts map Unicode, where they have such a map.
    if (FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) == 0) codepage = "UNICODE";
  } else if (FT_Get_BDF_Charset_ID(face.get(), &encoding, &registry) == 0 && encoding && registry) {
    if (std::string_view(registry) == "ISO10646")
      codepage = "UNICODE";
    else
      codepage = x11_codepage(registry, encoding);
  } else if (FT_Get_WinFNT_Header(face.get(), &header) == 0) {
    codepage = windows_codepage(header.charset);
  }
  if (codepage != "UNICODE" &&
      (face->num_charmaps < 1 || FT_Set_Charmap(face.get(), face->charmaps[0]) != 0))
    damaged(name, "it has no character map");

  const std::string family = face->family_name ? face->family_name : "";
  // An outline font with bitmap strikes is drawn from its strike.
  const bool outline = scalable && strikes == 0;
  auto font = std::make_unique<FreeTypeFont>(name, std::move(bytes), std::move(library),
                                             std::move(face), outline);
  font->family = family;
  if (codepage == "UNICODE") {
    font->encoding = Encoding::unicode;
  } else if (!codepage.empty() && codepage_table(codepage)) {
    font->encoding = Encoding::codepage;
    font->codepage = codepage;
  }
  return font;
}

}  // namespace

std::vector<std::uint8_t> gunzip(std::vector<std::uint8_t> bytes, const std::string& name) {
  if (!starts_with(bytes, "\x1F\x8B")) return bytes;
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw Failure("zlib cannot start");
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 64 * 1024> block;
  stream.next_in = bytes.data();
  stream.avail_in = static_cast<uInt>(bytes.size());
  int status = Z_OK;
  // Members one after another make one file, as gzip -d makes them.
  while (status != Z_STREAM_END || stream.avail_in > 0) {
    if (status == Z_STREAM_END) inflateReset(&stream);
    stream.next_out = block.data();
    stream.avail_out = block.size();
    status = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), block.data(), stream.next_out);
    if (out.size() > source_limit) {
      inflateEnd(&stream);
      throw Failure(name + " is larger than 64 MiB uncompressed");
    }
    if (status != Z_OK && status != Z_STREAM_END) {
      inflateEnd(&stream);
      damaged(name, "its gzip data is broken or ends early");
    }
  }
  inflateEnd(&stream);
  return out;
}

std::unique_ptr<Font> open_font(std::vector<std::uint8_t> bytes, const std::string& name,
                                std::optional<int> strike) {
  bytes = gunzip(std::move(bytes), name);
  if (starts_with(bytes, psf1_magic) || starts_with(bytes, psf2_magic)) {
    refuse_other_strikes(name, strike);
    return open_console_font(std::move(bytes), name);
  }
  // What FreeType is given: X11, Windows, TrueType and OpenType fonts.
  constexpr std::array<std::string_view, 9> freetype_magics = {
      "STARTFONT",
      std::string_view("\x01"
                       "fcp",
                       4),
      "MZ",
      std::string_view("\x00\x01\x00\x00", 4),
      "OTTO",
      "true",
      "ttcf",
      "wOFF",
      "wOF2"};
  const bool fnt = (starts_with(bytes, std::string_view("\x00\x02", 2)) ||
                    starts_with(bytes, std::string_view("\x00\x03", 2))) &&
                   bytes.size() >= 118;
  if (fnt && (bytes[66] & 1))
    throw Failure(name + " is a vector font; fontprep reads bitmap and outline fonts only");
  if (!fnt && std::ranges::none_of(freetype_magics, [&](std::string_view magic) {
        return starts_with(bytes, magic);
      }))
    throw Failure(name +
                  " is in no format fontprep reads (PSF1, PSF2, BDF, PCF, Windows FNT 2.0 or 3.0, "
                  ".fon, TrueType, OpenType; any of them gzip-compressed)");
  return open_freetype_font(std::move(bytes), name, strike);
}

}  // namespace fontprep
