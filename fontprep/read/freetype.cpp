// The fonts FreeType reads: X11 fonts (BDF, PCF), Windows raster fonts (FNT
// 2.0 and 3.0, and .fon files of several), TrueType and OpenType fonts,
// their collections and WOFF fonts, drawn in black and white.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H
#include FT_BITMAP_H
#include FT_MODULE_H
#include FT_WINFONTS_H

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <exception>

#include "bytes.h"
#include "codepage.h"
#include "cpu.h"
#include "fnt.h"
#include "memory.h"
#include "pixel_grid.h"
#include "reader.h"
#include "two_byte_set.h"

namespace fontprep {
namespace {

using Bytes = std::span<const std::uint8_t>;

// A source of more fonts or sizes than this lists these and counts the
// rest: a longer list would make too long a line to read.
constexpr long listed_faces = 20;

// A font collection: "ttcf", a version, the count of its fonts and where
// each starts, then the fonts.
struct Collection {
  static constexpr std::size_t starts_at = 12;  // the first font's start, 4 bytes
  Bytes bytes;
  std::uint32_t fonts;
  std::uint32_t start(std::uint32_t font) const {
    return util::big_endian(bytes, starts_at + 4 * font, 4);
  }
};

// The collection `bytes` are, where their header is whole; else FreeType
// says what is wrong.
std::optional<Collection> read_collection(Bytes bytes) {
  if (!util::starts_with(bytes, "ttcf") || bytes.size() < Collection::starts_at) return {};
  const std::uint32_t fonts = util::big_endian(bytes, 8, 4);
  if (fonts == 0 || fonts > (bytes.size() - Collection::starts_at) / 4) return {};
  return Collection{bytes, fonts};
}

// One font of a collection, seen as a collection of that font alone: the
// header says one font, at this one's start, and every other byte is the
// collection's own. FreeType reads a collection's whole list of starts each
// time it opens one of its fonts; through this it reads none of it.
class CollectionFont {
 public:
  CollectionFont(const Collection& collection, std::uint32_t font) : bytes_(collection.bytes) {
    std::copy_n(bytes_.begin(), 8, header_.begin());  // the tag and version
    util::put_big_endian(header_, 8, 4, 1);
    util::put_big_endian(header_, 12, 4, collection.start(font));
    stream_.size = bytes_.size();
    stream_.descriptor.pointer = this;
    stream_.read = read;
  }
  CollectionFont(const CollectionFont&) = delete;
  CollectionFont& operator=(const CollectionFont&) = delete;
  FT_Stream stream() { return &stream_; }

 private:
  // FreeType's stream reading: `count` bytes from `offset`, or for a count
  // of 0 a seek, which fails (nonzero) past the end.
  static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                            unsigned long count) {
    const CollectionFont& font = *static_cast<const CollectionFont*>(stream->descriptor.pointer);
    if (offset > font.bytes_.size()) return count == 0 ? 1 : 0;
    count = std::min<unsigned long>(count, font.bytes_.size() - offset);
    std::ranges::copy(font.bytes_.subspan(offset, count), buffer);
    for (unsigned long at = offset; at < std::min<unsigned long>(offset + count, header_size); ++at)
      buffer[at - offset] = font.header_[at];
    return count;
  }

  static constexpr std::size_t header_size = Collection::starts_at + 4;
  Bytes bytes_;
  std::array<std::uint8_t, header_size> header_{};
  FT_StreamRec stream_{};
};

// A FreeType library of all its drivers, drawing on a Memory of its own,
// with the collection fonts it reads.
class Library {
 public:
  Library() {
    if (FT_New_Library(memory_.get(), &library_) != 0) throw Failure("FreeType cannot start");
    FT_Add_Default_Modules(library_);
    FT_Set_Default_Properties(library_);
  }
  ~Library() { FT_Done_Library(library_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }
  // A stream of font `font` alone of a collection, for as long as the library.
  FT_Stream collection_font(const Collection& collection, std::uint32_t font) {
    return collection_fonts_.emplace_back(collection, font).stream();
  }

 private:
  std::deque<CollectionFont> collection_fonts_;  // read by the library's faces
  Memory memory_;
  FT_Library library_ = nullptr;
};

struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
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

[[noreturn]] void needs_more_memory(const std::string& name) {
  throw Failure(name + " needs more memory than fontprep gives a font (" +
                std::to_string(freetype_memory >> 20) + " MiB)");
}

// A font FreeType cannot read: damaged, unless it asked for more memory
// than FreeType is given.
[[noreturn]] void unreadable(const std::string& name, FT_Error error) {
  if (error == FT_Err_Out_Of_Memory) needs_more_memory(name);
  damaged(name, freetype_reason(error));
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

// The line a run ends with when the glyph being hinted passes the limit.
std::atomic<const std::string*> hinting_refusal{nullptr};

extern "C" void refuse_slow_hinting(int) {
  if (const std::string* line = hinting_refusal.load()) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line->data(), line->size());
  }
  _exit(1);
}

// While it lives, hinting past `limit` seconds of CPU ends the run with
// one line. Nothing is written before a conversion ends, so nothing is left
// half-written.
class HintingLimit {
 public:
  HintingLimit(double limit, const std::string& refusal) {
    static const bool handled = [] {
      struct sigaction action {};
      action.sa_handler = refuse_slow_hinting;
      return sigaction(SIGVTALRM, &action, nullptr) == 0;
    }();
    if (!handled) return;
    hinting_refusal = &refusal;
    const auto whole = static_cast<time_t>(limit);
    const itimerval timer{.it_interval = {},
                          .it_value = {.tv_sec = whole,
                                       .tv_usec = static_cast<suseconds_t>(
                                           (limit - static_cast<double>(whole)) * 1e6)}};
    setitimer(ITIMER_VIRTUAL, &timer, nullptr);
  }
  ~HintingLimit() {
    const itimerval off{};
    setitimer(ITIMER_VIRTUAL, &off, nullptr);
    hinting_refusal = nullptr;
  }
  HintingLimit(const HintingLimit&) = delete;
  HintingLimit& operator=(const HintingLimit&) = delete;
};

std::string hex_code(std::uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(code));
  return text;
}

class FreeTypeFont : public SourceFont {
 public:
  FreeTypeFont(std::string name, SourceBytes bytes, std::unique_ptr<Library> library, Face face)
      : name_(std::move(name)),
        bytes_(std::move(bytes)),
        library_(std::move(library)),
        face_(std::move(face)),
        scalable_(FT_IS_SCALABLE(face_.get())) {
    FT_WinFNT_HeaderRec header;
    windows_raster_ = FT_Get_WinFNT_Header(face_.get(), &header) == 0;
  }

  bool outline() const override { return scalable_; }
  unsigned fallbacks() const override { return unhinted_.empty() ? 0 : 1; }

  void draw_at(int pixels) override {
    if (const FT_Error error = FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixels)))
      unreadable(name_, error);
    pixels_ = pixels;
  }

  std::vector<std::string> reading_notes() const override {
    std::vector<std::string> notes;
    if (grey_) notes.push_back(grey_note(name_));
    if (!unhinted_.empty()) notes.push_back("Drawn without the font's hinting: " + unhinted_);
    return notes;
  }

  std::optional<Glyph> glyph(std::uint32_t code) const override {
    if (two_byte_set) {
      const std::optional<std::uint32_t> set_code = two_byte_set->code(code);
      if (!set_code) return std::nullopt;
      code = *set_code;
    }
    FT_UInt index = FT_Get_Char_Index(face_.get(), code_base + code);
    // A symbol font may map its codes as they stand instead.
    if (index == 0 && code_base != 0) index = FT_Get_Char_Index(face_.get(), code);
    if (index == 0 || zero_width(index)) return std::nullopt;
    load(index, code);
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > glyph_limit || bitmap.rows > glyph_limit ||
        std::abs(slot->bitmap_left) > glyph_limit || std::abs(slot->bitmap_top) > glyph_limit) {
      // Drawn from outlines, at a size too large for it.
      if (pixels_)
        throw TooLargeAtSize(name_ + " has a glyph more than " + std::to_string(glyph_limit) +
                             " pixels from its origin at " + std::to_string(*pixels_) +
                             " pixels (a smaller --size draws it)");
      damaged(name_,
              "a glyph lies more than " + std::to_string(glyph_limit) + " pixels from its origin");
    }
    const int left = slot->bitmap_left, top = slot->bitmap_top;
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    if (bitmap.buffer == nullptr || width == 0) return Glyph(left, top, width, height);
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
      // Rows run down from the top for a positive pitch, up from the bottom for a negative one.
      const std::uint8_t* top_row =
          bitmap.pitch >= 0 ? bitmap.buffer : bitmap.buffer - (height - 1) * bitmap.pitch;
      return Glyph(left, top, width, height, top_row, bitmap.pitch);
    }
    // Any other depth, as one byte a pixel, top row first, cut at half intensity.
    FT_Bitmap levels;
    FT_Bitmap_Init(&levels);
    const FT_Error error = FT_Bitmap_Convert(library_->get(), &bitmap, &levels, 1);
    Glyph glyph(left, top, width, height);
    if (error == 0)
      for (unsigned row = 0; row < levels.rows; ++row)
        for (unsigned column = 0; column < levels.width; ++column) {
          const unsigned level = levels.buffer[row * static_cast<unsigned>(levels.pitch) + column];
          grey_ |= level != 0 && level + 1 != levels.num_grays;
          if (half_intensity_or_more(level, levels.num_grays))
            util::put_ink(std::span(glyph.bits).subspan(row * glyph.pitch()), column);
        }
    FT_Bitmap_Done(library_->get(), &levels);
    if (error != 0) undrawable(code, error);
    return glyph;
  }

  std::uint32_t code_base = 0;  // added to each code: U+F000 for a symbol font
  // The set of a font of a two-byte set, whose codes the characters asked
  // for are turned into.
  std::optional<TwoByteSet> two_byte_set;

 private:
  // A Windows raster font's glyph of width 0 is no glyph: FontForge writes
  // one for each code it has none for, and FreeType cannot draw it.
  bool zero_width(FT_UInt index) const {
    return windows_raster_ && FT_Load_Glyph(face_.get(), index, FT_LOAD_BITMAP_METRICS_ONLY) == 0 &&
           face_->glyph->bitmap.width == 0;
  }

  [[noreturn]] void undrawable(std::uint32_t code, FT_Error error) const {
    if (error == FT_Err_Out_Of_Memory) needs_more_memory(name_);
    throw Failure(name_ + " cannot draw its glyph " + hex_code(code) + ": " +
                  freetype_reason(error));
  }

  // Loads and draws glyph `index` in black and white, as the font's own
  // hinting says; where that fails or takes too long, every glyph from then
  // on is drawn without it, and where one glyph's passes its limit, the run
  // ends.
  void load(FT_UInt index, std::uint32_t code) const {
    if (!scalable_) {
      if (const FT_Error error = FT_Load_Glyph(face_.get(), index, FT_LOAD_DEFAULT))
        undrawable(code, error);
      return;
    }
    // Drawn from the outlines where a strike lacks the glyph.
    const FT_Int32 render = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
    if (unhinted_.empty()) {
      const std::string refusal = name_ + " cannot draw its glyph " + hex_code(code) +
                                  ": its hinting takes more than " + seconds_text(budgets_.limit) +
                                  " s of CPU\n";
      const HintingLimit limit(budgets_.limit, refusal);
      const double start = cpu_seconds();
      const FT_Error error = FT_Load_Glyph(face_.get(), index, render);
      const double spent = cpu_seconds() - start;
      hinting_seconds_ += spent;
      const bool slow = spent > budgets_.glyph;
      if (error == 0 && !slow && hinting_seconds_ <= budgets_.font) return;
      if (error == FT_Err_Out_Of_Memory) undrawable(code, error);
      const std::string glyph = "the hinting of glyph " + hex_code(code);
      unhinted_ = slow ? glyph + " takes more than " + seconds_text(budgets_.glyph) + " s of CPU"
                  : error != 0
                      ? glyph + " fails (" + freetype_reason(error) + ")"
                      : "the hinting of the glyphs takes more than " + seconds_text(budgets_.font) +
                            " s in all (at glyph " + hex_code(code) + ")";
    }
    if (const FT_Error error = FT_Load_Glyph(face_.get(), index, render | FT_LOAD_NO_HINTING))
      undrawable(code, error);
  }

  std::string name_;
  SourceBytes bytes_;  // FreeType reads the face from these
  std::unique_ptr<Library> library_;
  Face face_;
  bool scalable_;
  std::optional<int> pixels_;  // the size an outline font is drawn at, once set
  bool windows_raster_;        // an FNT font, alone or in a .fon
  mutable bool grey_ = false;
  mutable std::string unhinted_;  // why hinting was given up, if it was
  mutable double hinting_seconds_ = 0;
  const CpuBudgets budgets_ = cpu_budgets();
};

// Face `index` of a source, `one_of_several` fonts or not; a font of a
// collection as a source of one.
Face open_face(Library& library, Bytes bytes, long index, const std::string& name,
               bool one_of_several = false) {
  FT_Open_Args args{};
  const auto collection = read_collection(bytes);
  if (collection) {
    args.flags = FT_OPEN_STREAM;
    args.stream = library.collection_font(*collection, static_cast<std::uint32_t>(index));
  } else {
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = bytes.data();
    args.memory_size = static_cast<FT_Long>(bytes.size());
  }
  FT_Face face = nullptr;
  const FT_Error error = FT_Open_Face(library.get(), &args, collection ? 0 : index, &face);
  if (error == FT_Err_Unknown_File_Format && collection)
    damaged(name, "its font " + std::to_string(index + 1) + " is no TrueType or OpenType font");
  if (error == FT_Err_Unknown_File_Format) {
    // FreeType's X11 and TrueType drivers say this too of a font of theirs
    // they cannot parse; a Windows raster format it says of a vector font.
    const std::optional<Format> format = formats::recognise(bytes);
    if (format && *format != Format::fon && *format != Format::fnt2 && *format != Format::fnt3)
      damaged(name, "FreeType cannot read it as " + std::string(formats::name(*format)));
    throw Failure((one_of_several ? "font " + std::to_string(index + 1) + " of " + name +
                                        " is no font that fontprep reads"
                                  : name + " holds no font that fontprep reads") +
                  " (a vector font, perhaps)");
  }
  if (error != 0) unreadable(name, error);
  return Face(face);
}

std::string pixels(int height) { return std::to_string(height) + " px"; }

// How many fonts a .fon file or a collection holds, as a collection's
// header or else FreeType says, opening none of them; nullopt where FreeType
// finds none.
std::optional<long> fonts_held(Bytes bytes) {
  if (const auto collection = read_collection(bytes)) return collection->fonts;
  const Library library;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), -1,
                         &face) != 0)
    return std::nullopt;
  const long count = face->num_faces;
  FT_Done_Face(face);
  return count;
}

// Whether any of the first listed_faces fonts of a source of `faces` opens:
// a .fon file may hold vector fonts alone.
bool any_face_opens(Library& library, Bytes bytes, long faces) {
  for (long index = 0; index < std::min(faces, listed_faces); ++index) {
    try {
      open_face(library, bytes, index, "");
      return true;
    } catch (const Failure&) {
    }
  }
  return false;
}

// Each face of a source of several, by its size or, for an outline font, its
// style; where that leaves two alike, with its style, weight and character
// set too.
std::vector<std::string> describe_faces(Library& library, Bytes bytes, long faces,
                                        const std::string& name) {
  std::vector<std::string> items, details;
  for (long index = 0; index < std::min(faces, listed_faces); ++index) {
    std::optional<Face> opened;
    try {
      opened = open_face(library, bytes, index, name);
    } catch (const Failure&) {
      items.push_back("unreadable");
      details.emplace_back();
      continue;
    }
    const Face& face = *opened;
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
std::pair<Face, long> pick_face(Library& library, Bytes bytes, const std::string& name,
                                std::optional<int> strike) {
  // The first font says how many there are, unless a collection's header
  // does; reading a large BDF twice would double the run. A first font of
  // several that does not open leaves the others to pick.
  std::optional<Face> first;
  std::exception_ptr first_failure;
  try {
    first = open_face(library, bytes, 0, name);
  } catch (const Failure&) {
    first_failure = std::current_exception();
  }
  const long faces =
      first && !read_collection(bytes) ? (*first)->num_faces : fonts_held(bytes).value_or(1);
  if (!first && (faces == 1 || !any_face_opens(library, bytes, faces)))
    std::rethrow_exception(first_failure);
  if (faces == 1) return {std::move(*first), faces};
  if (!strike)
    throw SeveralFonts(name, "fonts", describe_faces(library, bytes, faces, name), faces);
  if (*strike < 1 || *strike > faces) no_such_strike(name, faces, "font", *strike);
  return {open_face(library, bytes, *strike - 1, name, true), faces};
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
      for (int index = 0; index < std::min(strikes, static_cast<int>(listed_faces)); ++index)
        items.push_back(pixels(face->available_sizes[index].height));
      throw SeveralFonts(name, "sizes", items, strikes);
    }
    if (strike) {
      if (strikes <= 1) refuse_other_strikes(name, strike);
      if (strikes > 1 && (*strike < 1 || *strike > strikes))
        no_such_strike(name, strikes, "size", *strike);
      size_index = *strike - 1;
    }
  }
  if (!FT_IS_SCALABLE(face) && strikes < 1) damaged(name, "it has neither outlines nor bitmaps");
  if (strikes > 0)
    if (const FT_Error error = FT_Select_Size(face, size_index)) unreadable(name, error);
}

// The first code of the characters a symbol font maps: code c of such a
// font is its character U+F000 + c.
constexpr std::uint32_t symbol_base = 0xF000;

// What the face's codes mean, from its own character set, and the character
// map that gives them; for a symbol font, the base its codes are mapped from.
std::uint32_t choose_encoding(FT_Face face, const std::string& name, SourceFont& font) {
  std::string codepage;
  std::uint32_t code_base = 0;
  const char* encoding = nullptr;
  const char* registry = nullptr;
  FT_WinFNT_HeaderRec header;
  if (FT_IS_SFNT(face)) {
    // TrueType and OpenType fonts map Unicode, where they have such a map;
    // else symbols, or the Macintosh's own characters.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
      codepage = "UNICODE";
    else if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
      code_base = symbol_base;
    else if (FT_Select_Charmap(face, FT_ENCODING_APPLE_ROMAN) == 0)
      codepage = "MACINTOSH";
  } else if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && encoding && registry) {
    codepage = unicode_registry(registry) ? "UNICODE" : x11_codepage(registry, encoding);
  } else if (FT_Get_WinFNT_Header(face, &header) == 0) {
    codepage = fnt::codepage_of(header.charset).value_or("");
  }
  // A BDF or PCF font of a Unicode set that FreeType does not know as one
  // (UCS-4, a lowercase name) maps its codes as they stand, as any other.
  const bool mapped = (codepage == "UNICODE" || codepage == "MACINTOSH" || code_base != 0) &&
                      face->charmap != nullptr;
  if (!mapped && (face->num_charmaps < 1 || FT_Set_Charmap(face, face->charmaps[0]) != 0))
    damaged(name, "it has no character map");
  if (codepage == "UNICODE") {
    font.encoding = Encoding::unicode;
  } else if (!codepage.empty() && letters::codepage(codepage)) {
    font.encoding = Encoding::codepage;
    font.codepage = codepage;
  }
  return code_base;
}

// A .fon file or a collection by how many fonts it holds, a TrueType or
// OpenType font of bitmaps alone by how many sizes: of those that may hold
// several, as formats::picked_by_strike() tells them, those that do.
Description describe(Bytes bytes) {
  const std::optional<Format> format = formats::recognise(bytes);
  const std::optional<std::string_view> picked = formats::picked_by_strike(*format, bytes);
  if (!picked) return {std::string(formats::name(*format))};
  if (*picked == "size") {
    Description font{std::string(formats::name(*format))};
    try {
      Library library;
      const Face face = open_face(library, bytes, 0, "");
      if (face->num_fixed_sizes > 1) {
        font.what += " of " + std::to_string(face->num_fixed_sizes) + " sizes";
        font.fonts = face->num_fixed_sizes;
        font.each = *picked;
      }
    } catch (const Failure&) {
      // Converting it says why it does not open.
    }
    return font;
  }
  const std::optional<long> count = fonts_held(bytes);
  Library library;
  if (!count || !any_face_opens(library, bytes, *count))
    return {format == Format::fon ? "a Windows program file holding no font fontprep reads"
                                  : "a damaged font collection",
            false};
  return {std::string(format == Format::fon ? "a .fon file" : "a font collection") + " holding " +
              std::to_string(*count) + (*count == 1 ? " font" : " fonts"),
          true, *count};
}

std::unique_ptr<SourceFont> open(SourceBytes bytes, const std::string& name,
                                 std::optional<int> strike) {
  if (const auto header = fnt::read_header(*bytes); header && header->vector)
    throw Failure(name + " is a vector font; fontprep reads bitmap and outline fonts only");
  auto library = std::make_unique<Library>();
  auto [face, faces] = pick_face(*library, *bytes, name, strike);
  pick_size(face.get(), name, strike, faces > 1);
  const std::string family = face->family_name ? face->family_name : "";
  FT_Face raw_face = face.get();
  auto font =
      std::make_unique<FreeTypeFont>(name, std::move(bytes), std::move(library), std::move(face));
  font->family = family;
  // An outline font with bitmap strikes is drawn from its strike, unless a
  // size is asked for.
  font->strike_selected = FT_IS_SCALABLE(raw_face) && raw_face->num_fixed_sizes > 0;
  font->code_base = choose_encoding(raw_face, name, *font);
  font->pixel_grid = pixel_grid_size(raw_face);
  if (font->encoding == Encoding::unknown) {
    font->two_byte_set = TwoByteSet::of(raw_face);
    if (font->two_byte_set) font->encoding = Encoding::unicode;
  }
  return font;
}

constexpr std::array freetype_formats = {Format::bdf,      Format::pcf,        Format::fnt2,
                                         Format::fnt3,     Format::fon,        Format::truetype,
                                         Format::opentype, Format::collection, Format::woff};

const Reader reader = {"BDF, PCF, Windows FNT 2.0 or 3.0, .fon, TrueType, OpenType, WOFF",
                       freetype_formats, describe, open};
const Registration registration(reader);

}  // namespace
}  // namespace fontprep
