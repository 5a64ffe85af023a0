// The fonts FreeType reads: X11 fonts (BDF, PCF), Windows raster fonts (FNT
// 2.0 and 3.0, and .fon files of several), TrueType and OpenType fonts and
// their collections, drawn in black and white.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <cstdlib>

#include "bytes.h"
#include "codepage.h"
#include "fnt.h"
#include "source.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

// No bitmap font's glyph reaches this far from its origin; none that does
// could fit an 8 x 12 cell, and refusing it bounds the work and the memory.
constexpr int glyph_limit = 1024;

struct LibraryCloser {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryCloser>;
using Face = std::unique_ptr<FT_FaceRec_, FaceCloser>;

// FreeType's own words for its errors, from its error header: a library
// built without them gives FT_Error_String nothing to say.
const char* freetype_error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERROR_START_LIST switch (error) {
#define FT_ERRORDEF(e, v, s) \
  case v:                    \
    return s;
#define FT_ERROR_END_LIST }
#include FT_ERRORS_H
  return nullptr;
}

std::string freetype_reason(FT_Error error) {
  const char* text = freetype_error_text(error);
  return text ? text : "FreeType error " + std::to_string(error);
}

// iconv's name for an X11 character set: ISO8859-1 and KOI8-R as they
// stand, IBM-CP437 as CP437, MICROSOFT-CP1251 as CP1251.
std::string x11_codepage(std::string registry, const std::string& encoding) {
  std::transform(registry.begin(), registry.end(), registry.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  if (registry == "IBM" || registry == "MICROSOFT") return encoding;
  return registry + "-" + encoding;
}

// Whether an X11 character set registry names Unicode, in any case:
// ISO10646, or UCS as UCS-2 and UCS-4 fonts name it.
bool unicode_registry(std::string registry) {
  std::transform(registry.begin(), registry.end(), registry.begin(),
                 [](unsigned char c) { return std::toupper(c); });
  return registry == "ISO10646" || registry == "UCS";
}

class FreeTypeFont : public SourceFont {
 public:
  FreeTypeFont(std::string name, SourceBytes bytes, Library library, Face face, bool outline)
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
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0) return std::nullopt;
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
    // FreeType draws the fonts it reads top row first: a positive pitch.
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const Bytes line(bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch,
                       static_cast<std::size_t>(bitmap.pitch));
      for (unsigned column = 0; column < bitmap.width; ++column)
        glyph.ink[row * bitmap.width + column] = util::ink(line, column);
    }
    return glyph;
  }

 private:
  std::string name_;
  SourceBytes bytes_;  // FreeType reads the face from these
  Library library_;
  Face face_;
  bool outline_;
};

Face open_face(FT_Library library, Bytes bytes, FT_Long index, const std::string& name) {
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face);
  if (error == FT_Err_Unknown_File_Format)
    throw Failure(name + " holds no font that fontprep reads (a vector font, perhaps)");
  if (error != 0) damaged(name, freetype_reason(error));
  return Face(face);
}

std::string pixels(int height) { return std::to_string(height) + " px"; }

// Each face of a source of several, by its size or, for an outline font, its
// style; where that leaves two alike, with its style, weight and character
// set too.
std::vector<std::string> describe_faces(FT_Library library, Bytes bytes, long faces,
                                        const std::string& name) {
  std::vector<std::string> items, details;
  for (long index = 0; index < faces; ++index) {
    const Face face = open_face(library, bytes, index, name);
    const std::string style = face->style_name ? face->style_name : "?";
    const bool bitmap = face->num_fixed_sizes > 0 && !FT_IS_SCALABLE(face.get());
    items.push_back(bitmap ? pixels(face->available_sizes[0].height) : style);
    std::string detail = bitmap ? style : "";
    FT_WinFNT_HeaderRec header;
    if (FT_Get_WinFNT_Header(face.get(), &header) == 0) {
      detail +=
          (detail.empty() ? "" : ", ") + std::string("weight ") + std::to_string(header.weight);
      const auto codepage = fnt::codepage_of(header.charset);
      detail +=
          ", " + (codepage ? std::string(*codepage) : "charset " + std::to_string(header.charset));
    }
    details.push_back(detail);
  }
  std::vector<std::string> sorted = items;
  std::ranges::sort(sorted);
  if (std::ranges::adjacent_find(sorted) != sorted.end())
    for (std::size_t n = 0; n < items.size(); ++n)
      if (!details[n].empty()) items[n] += " (" + details[n] + ")";
  return items;
}

// The face --strike picks of a source of several fonts (a .fon, a font
// collection); a source of one font gives its only face.
Face pick_face(FT_Library library, Bytes bytes, const std::string& name,
               std::optional<int> strike) {
  // The first font says how many there are; reading a large BDF twice would
  // double the run.
  Face face = open_face(library, bytes, 0, name);
  const long faces = face->num_faces;
  if (faces == 1) return face;
  if (!strike) throw SeveralFonts(name, "fonts", describe_faces(library, bytes, faces, name));
  if (*strike < 1 || *strike > faces) no_such_strike(name, faces, "font", *strike);
  return open_face(library, bytes, *strike - 1, name);
}

// Selects the bitmap strike --strike picks of a single font of several
// sizes, or its only one; a font of outlines alone has none.
void pick_size(FT_Face face, const std::string& name, std::optional<int> strike,
               bool one_of_several_faces) {
  const int strikes = face->num_fixed_sizes;
  int size_index = 0;
  if (!one_of_several_faces) {
    if (strikes > 1 && !strike) {
      std::vector<std::string> items;
      for (int index = 0; index < strikes; ++index)
        items.push_back(pixels(face->available_sizes[index].height));
      throw SeveralFonts(name, "sizes", items);
    }
    if (strike) {
      if (strikes <= 1) refuse_other_strikes(name, strike);
      if (strikes > 1 && (*strike < 1 || *strike > strikes))
        no_such_strike(name, strikes, "size", *strike);
      size_index = *strike - 1;
    }
  }
  if (!FT_IS_SCALABLE(face) && strikes < 1) damaged(name, "it has neither outlines nor bitmaps");
  if (strikes > 0 && FT_Select_Size(face, size_index) != 0)
    damaged(name, "its bitmap size cannot be used");
}

// What the face's codes mean, from its own character set, and the character
// map that gives them.
void choose_encoding(FT_Face face, const std::string& name, SourceFont& font) {
  std::string codepage;
  const char* encoding = nullptr;
  const char* registry = nullptr;
  FT_WinFNT_HeaderRec header;
  if (FT_IS_SFNT(face)) {
    // TrueType and OpenType fonts map Unicode, where they have such a map.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) codepage = "UNICODE";
  } else if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && encoding && registry) {
    codepage = unicode_registry(registry) ? "UNICODE" : x11_codepage(registry, encoding);
  } else if (FT_Get_WinFNT_Header(face, &header) == 0) {
    codepage = fnt::codepage_of(header.charset).value_or("");
  }
  // A BDF or PCF font of a Unicode set that FreeType does not know as one
  // (UCS-4, a lowercase name) maps its codes as they stand, as any other.
  const bool mapped = codepage == "UNICODE" && face->charmap != nullptr;
  if (!mapped && (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0))
    damaged(name, "it has no character map");
  if (codepage == "UNICODE") {
    font.encoding = Encoding::unicode;
  } else if (!codepage.empty() && fontprep::codepage(codepage)) {
    font.encoding = Encoding::codepage;
    font.codepage = codepage;
  }
}

// What FreeType is given: X11, Windows, TrueType and OpenType fonts.
constexpr std::array<std::string_view, 9> magics = {"STARTFONT",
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

bool recognises(Bytes bytes) {
  return fnt::read_header(bytes) || std::ranges::any_of(magics, [&](std::string_view magic) {
           return util::starts_with(bytes, magic);
         });
}

std::string describe(Bytes bytes) {
  if (const auto header = fnt::read_header(bytes))
    return header->version == fnt::version_3 ? "an FNT 3.0 font" : "an FNT 2.0 font";
  if (util::starts_with(bytes, "STARTFONT")) return "an X11 BDF font";
  if (util::starts_with(bytes, magics[1])) return "an X11 PCF font";
  if (util::starts_with(bytes, "MZ")) {
    // How many fonts FreeType finds in it, by opening none of them.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    long count = -1;
    if (FT_Init_FreeType(&library) == 0) {
      if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), -1,
                             &face) == 0) {
        count = face->num_faces;
        FT_Done_Face(face);
      }
      FT_Done_FreeType(library);
    }
    if (count < 0) return "a Windows program file holding no font fontprep reads";
    return "a .fon file holding " + std::to_string(count) + (count == 1 ? " font" : " fonts");
  }
  return "a TrueType or OpenType font";
}

std::unique_ptr<SourceFont> open(SourceBytes bytes, const std::string& name,
                                 std::optional<int> strike) {
  if (const auto header = fnt::read_header(bytes); header && header->vector)
    throw Failure(name + " is a vector font; fontprep reads bitmap and outline fonts only");
  FT_Library raw_library = nullptr;
  if (FT_Init_FreeType(&raw_library) != 0) throw Failure("FreeType cannot start");
  Library library(raw_library);

  Face face = pick_face(library.get(), bytes, name, strike);
  pick_size(face.get(), name, strike, face->num_faces > 1);
  // An outline font with bitmap strikes is drawn from its strike.
  const bool outline = FT_IS_SCALABLE(face.get()) && face->num_fixed_sizes == 0;
  const std::string family = face->family_name ? face->family_name : "";
  FT_Face raw_face = face.get();
  auto font = std::make_unique<FreeTypeFont>(name, std::move(bytes), std::move(library),
                                             std::move(face), outline);
  font->family = family;
  choose_encoding(raw_face, name, *font);
  return font;
}

}  // namespace

const Reader freetype_reader = {"BDF, PCF, Windows FNT 2.0 or 3.0, .fon, TrueType, OpenType",
                                recognises, describe, open};

}  // namespace fontprep
