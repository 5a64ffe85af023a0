// fontprep on the bitmap fonts a Debian machine has, checked against
// independent readers: FontForge reads each source and the font made of it,
// and bdf2psf makes console fonts of X11 fonts, which must give the same
// glyph file as the X11 fonts themselves.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert.h"
#include "fnt.h"
#include "font_builder.h"
#include "glyphpick_records.h"
#include "marks.h"
#include "run.h"

namespace {

const std::string misc = "/usr/share/fonts/X11/misc/";
const std::string wine = "/usr/share/wine/fonts/";
const std::string console = "/usr/share/consolefonts/";
const std::string dejavu_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string liberation_mono =
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// Why the test must skip for want of the package that has `path`, or "".
std::string missing_font(const std::string& path, const std::string& package) {
  return kit::missing("package " + package + " (" + path + ")", "test -e '" + path + "'");
}

// Why a test must skip for want of any of the packages that have these
// paths, naming each one missing; "" when none is. Asked before a test's
// loop, so that one missing package skips no case silently.
std::string missing_fonts(const std::vector<std::pair<std::string, std::string>>& fonts) {
  std::string why;
  for (const auto& [path, package] : fonts)
    if (const std::string one = missing_font(path, package); !one.empty())
      why += (why.empty() ? "" : "; ") + one;
  return why;
}

// A real font, the package that holds it, and the options it is made with.
struct FontCase {
  std::string font;
  std::string package;
  std::vector<std::string> options;
};

std::string missing_fonts(const std::vector<FontCase>& cases) {
  std::vector<std::pair<std::string, std::string>> fonts;
  for (const FontCase& test : cases) fonts.emplace_back(test.font, test.package);
  return missing_fonts(fonts);
}

std::string missing_fontforge() {
  return kit::missing("python3-fontforge", "/usr/bin/python3 -c 'import fontforge'");
}

std::vector<std::uint8_t> bytes_of_file(const std::string& path) {
  const std::string text = kit::slurp(path);
  return {text.begin(), text.end()};
}

kit::Outcome sh(const kit::Scratch& dir, const std::string& script) {
  return kit::run({.program = "/bin/sh", .args = {"-c", script}}, dir.path());
}

kit::Outcome fontprep(const kit::Scratch& dir, std::vector<std::string> args) {
  return kit::run({.program = FONTPREP, .args = std::move(args)}, dir.path());
}

// FontForge's reading of each source (pcf2bdf's, for a source turned into
// BDF) and of the font made of it agree,
// pixel for pixel relative to the baseline, on every code 32 to 255 the code
// page gives a character the source has.
TEST(RealFonts, AgreeWithFontForge) {
  if (const std::string why = missing_fontforge(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    std::string source;
    std::string package;
    std::vector<std::string> options;  // for fontprep, before SOURCE NAME
    std::string python_codepage;
    int fontforge_size = 0;  // which of FontForge's strikes, by its pixel size
    bool as_bdf = false;     // turned into BDF by pcf2bdf first
  };
  const std::vector<Case> cases = {
      // X11 fonts in Unicode, and in ISO-8859-1 kept or recoded.
      {misc + "5x8.pcf.gz", "xfonts-base", {}, "cp1252"},
      {misc + "6x10.pcf.gz", "xfonts-base", {"--crop"}, "cp1252"},
      {misc + "8x13.pcf.gz", "xfonts-base", {"--crop"}, "cp1252"},
      {misc + "8x13-ISO8859-1.pcf.gz", "xfonts-base", {"--crop"}, "cp1252"},
      {misc + "8x13-ISO8859-1.pcf.gz",
       "xfonts-base",
       {"--crop", "--codepage", "ISO-8859-1"},
       "iso8859-1"},
      {misc + "6x10-KOI8-R.pcf.gz", "xfonts-base", {"--crop", "--codepage", "KOI8-R"}, "koi8-r"},
      {misc + "6x10-KOI8-R.pcf.gz", "xfonts-base", {"--crop", "--codepage", "CP1251"}, "cp1251"},
      // The same turned into BDF.
      {misc + "5x8.pcf.gz", "xfonts-base", {}, "cp1252", 0, true},
      {misc + "8x13.pcf.gz", "xfonts-base", {"--crop"}, "cp1252", 0, true},
      {misc + "8x13-ISO8859-1.pcf.gz", "xfonts-base", {"--crop"}, "cp1252", 0, true},
      // A DOS code page font, whose character set FontForge does not know:
      // pcf2bdf reads it instead.
      {misc + "ter-u12b_ibm437.pcf.gz",
       "xfonts-terminus-dos",
       {"--crop", "--codepage", "CP437"},
       "cp437",
       0,
       true},
      {misc + "ter-u12b_ibm437.pcf.gz", "xfonts-terminus-dos", {"--crop"}, "cp1252", 0, true},
      // Windows fonts, FNT 3.0 inside .fon files; FontForge names the
      // strikes of sserife.fon by their em, 11, 13 and 16.
      {wine + "vgafix.fon", "fonts-wine", {"--crop"}, "cp1252"},
      {wine + "coure.fon", "fonts-wine", {"--crop"}, "cp1252"},
      {wine + "smalle.fon", "fonts-wine", {"--crop"}, "cp1252"},
      {wine + "sserife.fon", "fonts-wine", {"--crop", "--strike", "1"}, "cp1252", 11},
      {wine + "sserife.fon", "fonts-wine", {"--crop", "--strike", "2"}, "cp1252", 13},
      {wine + "sserife.fon", "fonts-wine", {"--crop", "--strike", "3"}, "cp1252", 16},
  };
  std::vector<std::pair<std::string, std::string>> fonts;
  for (const Case& test : cases) fonts.emplace_back(test.source, test.package);
  if (const std::string why = missing_fonts(fonts) + kit::missing_tool("pcf2bdf"); !why.empty())
    GTEST_SKIP() << why;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.source + (test.as_bdf ? " as BDF" : "") + " in " + test.python_codepage);
    kit::Scratch dir;
    // FontForge gets the uncompressed font; fontprep gets what FontForge gets.
    std::string source = test.source;
    if (source.ends_with(".gz")) {
      ASSERT_EQ(sh(dir, "gzip -dc '" + source + "' > source.pcf").status, 0);
      source = (dir / "source.pcf").string();
    }
    if (test.as_bdf) {
      ASSERT_EQ(sh(dir, "pcf2bdf -o source.bdf source.pcf").status, 0);
      source = (dir / "source.bdf").string();
    }
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {source, "made"});
    const kit::Outcome made = fontprep(dir, args);
    ASSERT_EQ(made.status, 0) << made.err;
    // Each of these fonts says what its codes are.
    EXPECT_EQ(made.err.find("does not say which characters"), std::string::npos) << made.err;
    const kit::Outcome compared =
        kit::run({.program = FONTFORGE_COMPARE,
                  .args = {FNTDUMP, source, std::to_string(test.fontforge_size), "made.fnt",
                           test.python_codepage}},
                 dir.path());
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
    EXPECT_TRUE(compared.out.ends_with(" compared, 0 differ\n")) << compared.out;
  }
}

// A console font bdf2psf makes of an X11 font gives the same glyph file
// as the X11 font: its Unicode table and the baseline found from its H
// stand for the X11 font's encoding and declared baseline.
TEST(RealFonts, ConsoleFontsGiveWhatTheirX11FontsGive) {
  for (const char* tool : {"pcf2bdf", "bdf2psf"})
    if (const std::string why = kit::missing_tool(tool); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* font;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"5x8", {}},
      {"6x10", {"--crop"}},
      {"8x13", {"--crop"}},
  };
  if (const std::string why = missing_font(misc + "5x8.pcf.gz", "xfonts-base"); !why.empty())
    GTEST_SKIP() << why;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.font);
    const std::string source = misc + test.font + ".pcf.gz";
    kit::Scratch dir;
    // The symbols are the characters of CP1252, as Python knows them, and no
    // glyph stands for another.
    ASSERT_EQ(
        sh(dir, "gzip -dc " + source +
                    " > x.pcf && pcf2bdf -o x.bdf x.pcf && : > none.equ"
                    " && /usr/bin/python3 -c \"print('\\n'.join('U+%04X' % ord(bytes([c]).decode("
                    "'cp1252', 'ignore') or ' ') for c in range(32, 256)))\" > cp1252.set"
                    " && bdf2psf --fb x.bdf none.equ cp1252.set 256 x.psf")
            .status,
        0);
    std::string list;
    for (int code = 32; code <= 255; ++code) list += static_cast<char>(code);
    dir.write("vfon.txt", list);
    std::vector<std::string> glyph_files;
    for (const char* format : {"bdf", "psf"}) {
      std::vector<std::string> args = test.options;
      args.insert(args.end(), {std::string("x.") + format, format});
      ASSERT_EQ(fontprep(dir, args).status, 0) << format;
      ASSERT_EQ(kit::run({.program = GLYPHPICK, .args = {format}}, dir.path()).status, 0);
      glyph_files.push_back(dir.read("vexol.fon").value());
      std::filesystem::remove(dir / "vexol.fon");
    }
    EXPECT_EQ(glyph_files[0].size(), 224 * 12u);
    EXPECT_EQ(glyph_files[0], glyph_files[1]);
  }
}

// The console fonts every Debian machine has make fonts glyphpick reads
// right, whole or cropped; and the path from one to a drawing is short.
TEST(RealFonts, ConsoleFontsOfTheMachine) {
  struct Case {
    const char* font;
    std::vector<std::string> options;
  };
  const std::vector<Case> cases = {
      {"Lat15-VGA8", {}},
      {"Lat15-Fixed13", {"--crop"}},
      {"Lat15-Terminus14", {"--crop"}},
      {"Uni2-Terminus12x6", {"--crop"}},
  };
  const std::string vga8 = console + "Lat15-VGA8.psf.gz";
  if (const std::string why = missing_font(vga8, "console-setup-linux"); !why.empty())
    GTEST_SKIP() << why;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.font);
    const std::string source = console + test.font + ".psf.gz";
    kit::Scratch dir;
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {source, "made"});
    EXPECT_EQ(fontprep(dir, args).status, 0);
    EXPECT_EQ(fontprep(dir, {"--check", "made"}),
              (kit::Outcome{.out = "made.fnt is ready for glyphpick\n", .status = 0}));
  }

  kit::Scratch dir;
  ASSERT_EQ(fontprep(dir, {vga8, "vga8"}).status, 0);
  dir.write("vfon.txt", "Vexg\xE9");
  ASSERT_EQ(kit::run({.program = GLYPHPICK, .args = {"vga8"}}, dir.path()).status, 0);
  EXPECT_EQ(kit::run({.program = GLYPHVIEW}, dir.path()).out,
            "V 0x56    e 0x65    x 0x78    g 0x67    0xE9 233\n"
            "........  ........  ........  ........  ........\n"
            "##...##.  ........  ........  ........  ....##..\n"
            "##...##.  ........  ........  ........  ...##...\n"
            "##...##.  ........  ........  ........  ...##...\n"
            "##...##.  .#####..  ##...##.  .###.##.  .#####..\n"
            "##...##.  ##...##.  .##.##..  ##..##..  ##...##.\n"
            "##...##.  ##...##.  .##.##..  ##..##..  ##...##.\n"
            "##...##.  #######.  ..###...  ##..##..  #######.\n"
            "##...##.  #######.  ..###...  ##..##..  #######.\n"
            ".##.##..  ##......  .##.##..  .#####..  ##......\n"
            "..###...  .#####..  ##...##.  ....##..  .#####..\n"
            "........  ........  ........  #####...  ........\n");
}

// The size fontprep chose for an outline font, from its note; 0 if none.
int chosen_size(const std::string& err) {
  const std::size_t at = err.find("Drawn ");
  return at == std::string::npos ? 0 : std::stoi(err.substr(at + 6));
}

// Pillow draws each glyph of an outline font through the same engine, as an
// independent caller of it: the same pixels, relative to the baseline and
// the pen position, but where Pillow's rounding of a glyph's bearings puts
// the whole drawing a pixel aside.
TEST(RealFonts, OutlineFontsAgreeWithPillow) {
  if (const std::string why = kit::missing("python3-pil", "/usr/bin/python3 -c 'import PIL'");
      !why.empty())
    GTEST_SKIP() << why;
  const std::vector<FontCase> cases = {
      {dejavu_mono, "fonts-dejavu-core", {"--no-fit"}},
      {dejavu_mono, "fonts-dejavu-core", {"--crop", "--size", "12"}},
      {liberation_mono, "fonts-liberation", {"--no-fit"}},
      {liberation_mono, "fonts-liberation", {"--crop", "--size", "10"}},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core", {"--no-fit"}},
  };
  if (const std::string why = missing_fonts(cases); !why.empty()) GTEST_SKIP() << why;
  for (const FontCase& test : cases) {
    SCOPED_TRACE(test.font + " " + ::testing::PrintToString(test.options));
    kit::Scratch dir;
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {test.font, "made"});
    const kit::Outcome made = fontprep(dir, args);
    ASSERT_EQ(made.status, 0) << made.err;
    const int size =
        test.options.size() == 1 ? chosen_size(made.err) : std::stoi(test.options.back());
    ASSERT_GT(size, 0) << made.err;
    const kit::Outcome compared =
        kit::run({.program = PIL_COMPARE,
                  .args = {FNTDUMP, test.font, std::to_string(size), "made.fnt", "cp1252"}},
                 dir.path());
    EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
    EXPECT_NE(compared.out.find(" 0 differ\n"), std::string::npos) << compared.out;
  }
}

// The size fontprep chooses with --no-fit loses no pixel, and the next size
// up would.
TEST(RealFonts, DefaultSizeIsTheLargestThatLosesNothing) {
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {dejavu_mono, "fonts-dejavu-core"}, {liberation_mono, "fonts-liberation"}};
  if (const std::string why = missing_fonts(fonts); !why.empty()) GTEST_SKIP() << why;
  for (const auto& [font, package] : fonts) {
    SCOPED_TRACE(font);
    kit::Scratch dir;
    const kit::Outcome chosen = fontprep(dir, {"--no-fit", font, "made"});
    ASSERT_EQ(chosen.status, 0);
    const int size = chosen_size(chosen.err);
    ASSERT_GT(size, 0) << chosen.err;
    EXPECT_EQ(fontprep(dir, {"--no-fit", "--size", std::to_string(size), font, "again"}).status, 0);
    EXPECT_EQ(dir.read("again.fnt"), dir.read("made.fnt"));
    const kit::Outcome larger =
        fontprep(dir, {"--no-fit", "--size", std::to_string(size + 1), font, "larger"});
    EXPECT_EQ(larger.status, 1);
    EXPECT_TRUE(larger.err.starts_with("Glyphs would lose pixels")) << larger.err;
  }
}

// A TrueType font's bytes with its tables changed: big-endian fields, a
// table found by its tag in the table directory.
struct TrueType {
  std::string bytes;

  std::uint32_t get(std::size_t at, int width) const {
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
  }
  void put(std::size_t at, int width, std::uint32_t value) {
    for (int i = width; i-- > 0; value >>= 8) bytes[at + i] = static_cast<char>(value & 0xFF);
  }
  // The directory record of table `tag`: tag, checksum, offset, length.
  std::size_t record(std::string_view tag) const {
    for (std::size_t n = 0, at = 12; n < get(4, 2); ++n, at += 16)
      if (bytes.compare(at, 4, tag) == 0) return at;
    throw std::runtime_error("no table " + std::string(tag));
  }
  void fill(std::string_view tag, char byte) {
    const std::size_t at = record(tag);
    std::fill_n(bytes.begin() + get(at + 8, 4), get(at + 12, 4), byte);
  }
  // Gives each character map of platform and encoding `from` those of `to`.
  void remap(std::pair<int, int> from, std::pair<int, int> to) {
    const std::size_t cmap = get(record("cmap") + 8, 4);
    for (std::size_t n = 0, at = cmap + 4; n < get(cmap + 2, 2); ++n, at += 8)
      if (static_cast<int>(get(at, 2)) == from.first &&
          static_cast<int>(get(at + 2, 2)) == from.second)
        put(at, 2, to.first), put(at + 2, 2, to.second);
  }
  // Replaces the character maps with one symbol map, (3, 0), of the codes
  // from U+F000 + first on to the glyphs `glyphs` numbers, in turn.
  void symbol_map(std::uint32_t first, const std::vector<std::uint16_t>& glyphs) {
    constexpr std::size_t map_at = 12, ranges_at = map_at + 28, glyphs_at = ranges_at + 4;
    TrueType cmap{std::string(glyphs_at + 2 * glyphs.size(), '\0')};
    cmap.put(2, 2, 1), cmap.put(4, 2, 3), cmap.put(8, 4, map_at);  // one map, (3, 0)
    cmap.put(map_at, 2, 4), cmap.put(map_at + 2, 2, cmap.bytes.size() - map_at);
    cmap.put(map_at + 6, 2, 4), cmap.put(map_at + 8, 2, 4), cmap.put(map_at + 10, 2, 1);
    // Two ranges: the codes, and the end mark U+FFFF.
    const std::uint32_t last = 0xF000 + first + static_cast<std::uint32_t>(glyphs.size()) - 1;
    cmap.put(map_at + 14, 2, last), cmap.put(map_at + 16, 2, 0xFFFF);
    cmap.put(map_at + 20, 2, 0xF000 + first), cmap.put(map_at + 22, 2, 0xFFFF);
    cmap.put(map_at + 26, 2, 1);  // the end mark's delta
    cmap.put(ranges_at, 2, 4);    // the codes' glyphs follow the two range offsets
    for (std::size_t n = 0; n < glyphs.size(); ++n) cmap.put(glyphs_at + 2 * n, 2, glyphs[n]);
    bytes.resize((bytes.size() + 3) / 4 * 4);
    put(record("cmap") + 8, 4, static_cast<std::uint32_t>(bytes.size()));
    put(record("cmap") + 12, 4, static_cast<std::uint32_t>(cmap.bytes.size()));
    bytes += cmap.bytes;
  }
  std::string table(std::string_view tag) const {
    const std::size_t at = record(tag);
    return bytes.substr(get(at + 8, 4), get(at + 12, 4));
  }
  // Points table `tag` at `contents`, put at the end.
  void set_table(std::string_view tag, const std::string& contents) {
    bytes.resize((bytes.size() + 3) / 4 * 4);
    put(record(tag) + 8, 4, static_cast<std::uint32_t>(bytes.size()));
    put(record(tag) + 12, 4, static_cast<std::uint32_t>(contents.size()));
    bytes += contents;
  }
  void add_table(std::string_view tag, const std::string& contents) {
    const std::uint32_t tables = get(4, 2);
    for (std::size_t n = 0, at = 12; n < tables; ++n, at += 16) put(at + 8, 4, get(at + 8, 4) + 16);
    bytes.insert(12 + 16 * tables, std::string(tag) + std::string(12, '\0'));
    put(4, 2, tables + 1);
    set_table(tag, contents);
  }
  // Gives each glyph `glyphs` numbers the outline and program it holds for
  // it, with a loca table of long offsets.
  void replace_glyphs(const std::map<std::uint32_t, std::string>& glyphs) {
    const std::size_t head = get(record("head") + 8, 4);
    const bool long_offsets = get(head + 50, 2) == 1;
    const TrueType loca{table("loca")};
    const std::string glyf = table("glyf");
    const auto offset = [&](std::uint32_t n) {
      return long_offsets ? loca.get(4 * n, 4) : 2 * loca.get(2 * n, 2);
    };
    TrueType new_loca{std::string(4, '\0')};
    std::string new_glyf;
    for (std::uint32_t n = 0; n < get(get(record("maxp") + 8, 4) + 4, 2); ++n) {
      const auto replaced = glyphs.find(n);
      new_glyf += replaced != glyphs.end() ? replaced->second
                                           : glyf.substr(offset(n), offset(n + 1) - offset(n));
      new_glyf.resize((new_glyf.size() + 3) / 4 * 4);
      new_loca.bytes += std::string(4, '\0');
      new_loca.put(new_loca.bytes.size() - 4, 4, static_cast<std::uint32_t>(new_glyf.size()));
    }
    put(head + 50, 2, 1);
    set_table("loca", new_loca.bytes);
    set_table("glyf", new_glyf);
  }
  // Gives the font `times` / `per` as many units to its em: its glyphs are
  // drawn that many times smaller at any size.
  void scale_em(std::uint32_t times, std::uint32_t per) {
    const std::size_t head = get(record("head") + 8, 4);
    put(head + 18, 2, get(head + 18, 2) * times / per);
  }
  // This font with its tables `by` bytes further on.
  std::string moved(std::uint32_t by) const {
    TrueType font = *this;
    for (std::size_t n = 0, at = 12; n < get(4, 2); ++n, at += 16)
      font.put(at + 8, 4, get(at + 8, 4) + by);
    font.bytes.resize((font.bytes.size() + 3) / 4 * 4);
    return font.bytes;
  }
  // A collection of `count` fonts: this one, and `last` last.
  std::string collection(std::uint32_t count, const TrueType& last) const {
    const std::uint32_t header = 12 + 4 * count;
    const std::string first = moved(header);
    TrueType head{std::string(header, '\0')};
    head.bytes.replace(0, 4, "ttcf");
    head.put(4, 2, 1), head.put(8, 4, count);
    for (std::uint32_t n = 0; n < count; ++n) head.put(12 + 4 * n, 4, header);
    const auto last_at = static_cast<std::uint32_t>(header + first.size());
    head.put(12 + 4 * (count - 1), 4, last_at);
    return head.bytes + first + last.moved(last_at);
  }
};

std::string big_endian(std::uint32_t value, int width) {
  TrueType field{std::string(static_cast<std::size_t>(width), '\0')};
  field.put(0, width, value);
  return field.bytes;
}

// A glyph of `points` points, all at its origin, whose program shifts every
// point by nothing, `shifts` times a loop, and loops until FreeType stops
// it: the work of a shift grows with the points, and so does the count of
// loops FreeType allows.
std::string endless_glyph(std::uint32_t points, std::uint8_t shifts) {
  // PUSHB[shifts - 1] of zone 1, SHZ[rp2] each time, PUSHW the way back, JMPR.
  std::string program =
      big_endian(0xB0 + shifts - 1U, 1) + std::string(shifts, '\x01') + std::string(shifts, '\x36');
  program += "\xB8" + big_endian(0x10000 - 3 - program.size(), 2) + "\x1C";
  std::string glyph = big_endian(1, 2) + std::string(8, '\0') + big_endian(points - 1, 2) +
                      big_endian(static_cast<std::uint32_t>(program.size()), 2) + program;
  // Each flag says: on the curve, where the point before is; repeated.
  for (std::uint32_t left = points, run = 0; left > 0; left -= run) {
    run = std::min(left, 256U);
    glyph += "\x39" + big_endian(run - 1, 1);
  }
  return glyph;
}

// The two tables of bitmap strikes of `sizes` pixels each holding glyph
// `index` alone: two pixels wide and high, a column in from its origin, its
// bottom row just above the baseline.
std::pair<std::string, std::string> one_glyph_strikes(std::uint16_t index,
                                                      const std::vector<std::uint8_t>& sizes) {
  const auto strikes = static_cast<std::uint32_t>(sizes.size());
  // Each strike's index, then its subtable of image offsets.
  const auto array_at = [&](std::uint32_t n) { return 8 + 48 * strikes + 24 * n; };
  TrueType locations{std::string(array_at(strikes), '\0')};
  locations.put(0, 4, 0x00020000), locations.put(4, 4, strikes);  // version 2
  for (std::uint32_t n = 0; n < strikes; ++n) {
    const std::size_t at = 8 + 48 * n, subtable_at = array_at(n) + 8;
    locations.put(at, 4, array_at(n)), locations.put(at + 4, 4, 24);  // its index, 24 bytes
    locations.put(at + 8, 4, 1);                                      // of one subtable
    locations.put(at + 16, 1, sizes[n] - 2U), locations.put(at + 17, 1, 0xFE);  // descent 2
    locations.put(at + 18, 1, 2);                                               // widest glyph
    locations.put(at + 40, 2, index), locations.put(at + 42, 2, index);         // its glyphs
    locations.put(at + 44, 1, sizes[n]), locations.put(at + 45, 1, sizes[n]);   // its size
    locations.put(at + 46, 1, 1), locations.put(at + 47, 1, 1);                 // 1 bit, horizontal
    locations.put(array_at(n), 2, index), locations.put(array_at(n) + 2, 2, index);
    locations.put(array_at(n) + 4, 4, 8);
    locations.put(subtable_at, 2, 1), locations.put(subtable_at + 2, 2, 1);  // offsets; byte rows
    locations.put(subtable_at + 4, 4, 4);                                    // the image's place
    locations.put(subtable_at + 12, 4, 7);                                   // and its end
  }
  // Height, width, left bearing, top bearing, advance; then each row.
  const std::string image = big_endian(0x02020102, 4) + big_endian(6, 1) + "\xC0\xC0";
  return {locations.bytes, big_endian(0x00020000, 4) + image};
}

// TrueType fonts made from a real one to be hard to read: each ends, within
// the limits of a hostile input, in the font it should give or in one line
// naming what is wrong.
TEST(RealFonts, TrueTypeFontsMadeHardToRead) {
  if (const std::string why = missing_font(liberation_mono, "fonts-liberation"); !why.empty())
    GTEST_SKIP() << why;
  const TrueType original{kit::slurp(liberation_mono)};
  // Its character maps are Unicode (0, 3), Macintosh Roman (1, 0) and
  // Windows Unicode (3, 1); platform 4 is one no reader knows.
  TrueType mac = original, symbol = original, unhinted = original, undrawable = original;
  mac.remap({0, 3}, {4, 3}), mac.remap({3, 1}, {4, 1});
  // FreeType makes a Unicode map of the glyphs' names, where a font has them.
  mac.put(mac.get(mac.record("post") + 8, 4), 4, 0x00030000);
  symbol.remap({0, 3}, {4, 3}), symbol.remap({1, 0}, {4, 0}), symbol.remap({3, 1}, {3, 0});
  // And one whose first map is the Macintosh one, on platform 4: the symbol
  // map is read all the same. A map's record is its platform, encoding and
  // offset, after the table's version and count.
  TrueType symbol_last = symbol;
  const std::size_t maps = symbol_last.get(symbol_last.record("cmap") + 8, 4) + 4;
  symbol_last.put(maps + 4, 4, symbol_last.get(maps + 8 + 4, 4));
  // A symbol font as they are made: codes 32 to 255 at U+F020 to U+F0FF,
  // here the glyphs of the same Unicode characters.
  TrueType private_use = original, struck = original, struck_twice = original;
  // Hinting that does not end: half a second here, and more than ten.
  TrueType endless = original, longer_endless = original;
  // And some in every glyph from ! to ~: a twentieth of a second each here,
  // four seconds in all.
  TrueType endless_everywhere = original;
  {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(original.bytes.data()),
                                 static_cast<FT_Long>(original.bytes.size()), 0, &face),
              0);
    std::vector<std::uint16_t> glyphs;
    for (FT_ULong code = 32; code <= 255; ++code)
      glyphs.push_back(static_cast<std::uint16_t>(FT_Get_Char_Index(face, code)));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    private_use.symbol_map(32, glyphs);
    endless.replace_glyphs({{glyphs['~' - 32], endless_glyph(4000, 1)}});
    longer_endless.replace_glyphs({{glyphs['~' - 32], endless_glyph(30000, 8)}});
    std::map<std::uint32_t, std::string> many_slow_glyphs;
    for (int code = '!'; code <= '~'; ++code)
      many_slow_glyphs[glyphs[code - 32]] = endless_glyph(1200, 1);
    endless_everywhere.replace_glyphs(many_slow_glyphs);
    const auto [locations, images] = one_glyph_strikes(glyphs['A' - 32], {10});
    struck.add_table("EBLC", locations);
    struck.add_table("EBDT", images);
    const auto [two_locations, two_images] = one_glyph_strikes(glyphs['A' - 32], {10, 12});
    struck_twice.add_table("EBLC", two_locations);
    struck_twice.add_table("EBDT", two_images);
  }
  unhinted.fill("prep", 0x28);    // an opcode that does not exist
  undrawable.fill("glyf", 0x7F);  // every glyph of 32639 contours and no points

  // The CPU seconds the runs give hinting and the listing of fonts, while it
  // lives: where a case is about them, far from what its font takes on any
  // machine, so that none passes or fails by the machine's speed.
  struct CpuBudgets {
    explicit CpuBudgets(const std::string& budgets) {
      setenv("FONTPREP_CPU_SECONDS", budgets.c_str(), 1);
    }
    ~CpuBudgets() { unsetenv("FONTPREP_CPU_SECONDS"); }
    CpuBudgets(const CpuBudgets&) = delete;
    CpuBudgets& operator=(const CpuBudgets&) = delete;
  };

  kit::Scratch dir;
  dir.write("original.ttf", original.bytes);
  const std::vector<std::string> options = {"--crop", "--size", "9"};
  const auto made = [&](const std::string& source, const std::string& name) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {source, name});
    return kit::run({.program = FONTPREP, .args = args, .limits = kit::hostile_input_limits()},
                    dir.path());
  };
  ASSERT_EQ(made("original.ttf", "original").status, 0);
  const std::string original_fnt = *dir.read("original.fnt");
  const auto cells = [](const std::string& font, int first, int last) {
    if (last < first) return std::string();
    return font.substr(fnt::header_size_2 + 225 * fnt::entry_size_2 + (first - 32) * 12,
                       (last - first + 1) * 12);
  };

  struct Case {
    const char* what;
    std::string source;
    std::string err;                  // what the run's standard error starts with
    std::string budgets{};            // the CPU budgets it is run with, where not the defaults
    std::pair<int, int> same{0, -1};  // codes drawn as by the original
  };
  const std::vector<Case> cases = {
      // Read through its Macintosh map: É is byte 0x83 there, 0xC9 here;
      // À to Ï are all in it.
      {"Macintosh map only", mac.bytes, "Baseline on row 8", "", {0xC0, 0xCF}},
      // A symbol font's codes are its own, here those of Latin-1.
      {"symbol map only",
       symbol.bytes,
       "made.ttf does not say which characters its glyphs show: code c gets its glyph c\n",
       "",
       {0xA0, 0xFF}},
      {"symbol map after a Macintosh one",
       symbol_last.bytes,
       "made.ttf does not say which characters its glyphs show: code c gets its glyph c\n",
       "",
       {0xA0, 0xFF}},
      {"symbol map at U+F020",
       private_use.bytes,
       "made.ttf does not say which characters its glyphs show: code c gets its glyph c\n",
       "",
       {0xA0, 0xFF}},
      {"hinting that fails", unhinted.bytes,
       "Drawn without the font's hinting: the hinting of glyph 0x20 fails (invalid opcode)\n"},
      // The slow glyph's hinting 10 times the glyph's budget and a 16th of
      // the run's limit; each other glyph's a 25th of the budget at most.
      {"hinting that does not end", endless.bytes,
       "Drawn without the font's hinting: the hinting of glyph 0x7E takes more than 0.05 s of "
       "CPU\n",
       "glyph=0.05,font=5,limit=8"},
      // Each slow glyph's hinting a 45th of the glyph's budget, all of
      // theirs together 14 times the font's.
      {"hinting that adds up", endless_everywhere.bytes,
       "Drawn without the font's hinting: the hinting of the glyphs takes more than 0.3 s in all "
       "(at glyph 0x",
       "glyph=2,font=0.3,limit=8"},
      // The glyph's hinting more than 20 times the limit.
      {"hinting that would run for seconds more", longer_endless.bytes,
       "made.ttf cannot draw its glyph 0x7E: its hinting takes more than 0.5 s of CPU\n",
       "limit=0.5"},
      // A limit of whole seconds and a part keeps both.
      {"a limit of 1.25 s", longer_endless.bytes,
       "made.ttf cannot draw its glyph 0x7E: its hinting takes more than 1.25 s of CPU\n",
       "limit=1.25"},
      {"glyphs that cannot be drawn", undrawable.bytes,
       "made.ttf cannot draw its glyph 0x21: invalid outline\n"},
  };
  std::map<std::string, std::string> fonts_made;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("made.ttf", test.source);
    std::filesystem::remove(dir / "made.fnt");
    const CpuBudgets budgets(test.budgets);
    const kit::Outcome outcome = made("made.ttf", "made");
    EXPECT_TRUE(outcome.err.starts_with(test.err)) << outcome.err;
    if (test.err.find("cannot") != std::string::npos) {
      EXPECT_EQ(outcome, (kit::Outcome{.err = test.err, .status = 1}));
      EXPECT_EQ(dir.read("made.fnt"), std::nullopt);
      continue;
    }
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(fontprep(dir, {"--check", "made"}).out, "made.fnt is ready for glyphpick\n");
    EXPECT_EQ(cells(*dir.read("made.fnt"), test.same.first, test.same.second),
              cells(original_fnt, test.same.first, test.same.second));
    fonts_made[test.what] = *dir.read("made.fnt");
  }
  // Hinting given up at 0x7E is given up for the glyphs drawn before it too.
  const std::string &slow = fonts_made["hinting that does not end"],
                    &failing = fonts_made["hinting that fails"];
  EXPECT_EQ(cells(slow, 0x20, 0x7D), cells(failing, 0x20, 0x7D));
  EXPECT_EQ(cells(slow, 0x7F, 0xFF), cells(failing, 0x7F, 0xFF));

  // Without its character map, nor names to make one of, no code has a glyph.
  TrueType unmapped = original;
  unmapped.bytes.replace(unmapped.record("cmap"), 4, "xmap");
  unmapped.put(unmapped.get(unmapped.record("post") + 8, 4), 4, 0x00030000);
  dir.write("unmapped.ttf", unmapped.bytes);
  EXPECT_EQ(
      made("unmapped.ttf", "unmapped"),
      (kit::Outcome{.err = "unmapped.ttf is damaged: it has no character map\n", .status = 1}));

  // A strike of "A" alone, 10 px: "A" is drawn from it, every other glyph
  // from the outlines at its size; --size draws them all from the outlines.
  dir.write("struck.ttf", struck.bytes);
  ASSERT_EQ(fontprep(dir, {"--crop", "struck.ttf", "struck"}).status, 0);
  ASSERT_EQ(fontprep(dir, {"--crop", "--size", "10", "original.ttf", "ten"}).status, 0);
  const std::string from_strike = *dir.read("struck.fnt"), ten = *dir.read("ten.fnt");
  EXPECT_EQ(cells(from_strike, 0x20, 'A' - 1), cells(ten, 0x20, 'A' - 1));
  EXPECT_EQ(cells(from_strike, 'B', 0xFF), cells(ten, 'B', 0xFF));
  // Two pixels a column in, the lower on the baseline row, 8.
  EXPECT_EQ(cells(from_strike, 'A', 'A'), std::string(7, '\0') + "\x60\x60" + std::string(3, '\0'));
  ASSERT_EQ(made("struck.ttf", "struck").status, 0);
  EXPECT_EQ(dir.read("struck.fnt"), original_fnt);
  // Of two strikes, --strike picks one; a third is refused by name.
  dir.write("twice.ttf", struck_twice.bytes);
  const kit::Outcome sizes = fontprep(dir, {"twice.ttf", "made"});
  EXPECT_TRUE(sizes.err.starts_with("twice.ttf holds 2 sizes: 1 10 px, 2 12 px; without loss: "))
      << sizes.err;
  ASSERT_EQ(fontprep(dir, {"--crop", "--strike", "1", "twice.ttf", "struck"}).status, 0);
  EXPECT_EQ(dir.read("struck.fnt"), from_strike);
  EXPECT_EQ(
      fontprep(dir, {"--strike", "3", "twice.ttf", "made"}),
      (kit::Outcome{.err = "twice.ttf holds 2 sizes: there is no size 3 to pick with --strike\n",
                    .status = 1}));
  // What --check says of `bytes` as the file `file`, which it leaves.
  const auto checked = [&](const std::string& file, const std::string& bytes) {
    dir.write(file, bytes);
    return fontprep(dir, {"--check", file});
  };
  // Without its outlines, the font is its strikes alone: --check advises
  // picking one, and the command it advises converts it.
  TrueType strikes_alone = struck_twice;
  strikes_alone.bytes.replace(strikes_alone.record("glyf"), 4, "xlyf");
  strikes_alone.bytes.replace(strikes_alone.record("loca"), 4, "xoca");
  EXPECT_EQ(checked("strikes.ttf", strikes_alone.bytes),
            (kit::Outcome{.out = "strikes.ttf is a TrueType font of 2 sizes, not an FNT 2.0 font: "
                                 "fontprep --strike N strikes.ttf NAME converts size N\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {"--strike", "2", "strikes.ttf", "made"}).status, 0);
  // With its bitmaps cut to their header, no size converts, and --check
  // says why instead.
  TrueType strikes_cut = strikes_alone;
  strikes_cut.put(strikes_cut.record("EBDT") + 12, 4, 4);
  EXPECT_EQ(checked("cut.ttf", strikes_cut.bytes),
            (kit::Outcome{.out = "cut.ttf is a TrueType font of 2 sizes, not an FNT 2.0 font, and "
                                 "fontprep cannot convert it: cut.ttf cannot draw its glyph 0x41: "
                                 "invalid argument\n",
                          .status = 1}));
  // --size draws a font of strikes and outlines at that size, as it draws
  // a font of one strike, instead of listing the strikes again.
  ASSERT_EQ(fontprep(dir, {"--crop", "--size", "10", "struck.ttf", "sized"}).status, 0);
  ASSERT_EQ(fontprep(dir, {"--crop", "--size", "10", "twice.ttf", "twice"}).status, 0);
  EXPECT_EQ(dir.read("twice.fnt"), dir.read("sized.fnt"));
  // A collection whose second font's hinting runs past its limit still
  // lists its fonts, that one as not converting.
  dir.write("bomb.ttc", original.collection(2, longer_endless));
  {
    const CpuBudgets budgets("limit=0.5,listing=60");
    EXPECT_EQ(fontprep(dir, {"bomb.ttc", "made"}),
              (kit::Outcome{.err = "bomb.ttc holds 2 fonts: 1 Regular, 2 Regular; without loss: 1 "
                                   "(pick one with --strike)\n",
                            .status = 1}));
  }

  // --check advises --strike N where one of a collection's first 20 fonts
  // converts, here the 20th, and else says why its first does not.
  for (const std::uint32_t count : {20u, 21u}) {
    SCOPED_TRACE(count);
    EXPECT_EQ(checked("late.ttc", unmapped.collection(count, original)),
              (kit::Outcome{.out = count == 20 ? "late.ttc is a font collection holding 20 fonts, "
                                                 "not an FNT 2.0 font: fontprep --strike N "
                                                 "late.ttc NAME converts font N\n"
                                               : "late.ttc is a font collection holding 21 fonts, "
                                                 "not an FNT 2.0 font, and fontprep cannot convert "
                                                 "it: late.ttc is damaged: it has no character "
                                                 "map\n",
                            .status = 1}));
  }

  // A collection lists as many of its first 20 fonts as a line of 200
  // characters holds and counts the rest, and any one of them can be
  // picked: here the last is the one whose hinting fails.
  dir.write("many.ttc", original.collection(2000, unhinted));
  const kit::Outcome listed = [&] {
    const CpuBudgets budgets("listing=60");
    return fontprep(dir, {"many.ttc", "made"});
  }();
  EXPECT_EQ(listed,
            (kit::Outcome{.err = "many.ttc holds 2000 fonts: 1 Regular, 2 Regular, 3 Regular, 4 "
                                 "Regular and 1996 more; without loss: 1, 2, 3, 4, 5, 6, 7, 8, 9, "
                                 "10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 (pick one with "
                                 "--strike)\n",
                          .status = 1}));
  ASSERT_EQ(made("many.ttc", "made").status, 1);
  const auto picked = [&](const std::string& source, const std::string& strike) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"--strike", strike, source, "picked"});
    std::filesystem::remove(dir / "picked.fnt");
    const kit::Outcome outcome = fontprep(dir, args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return dir.read("picked.fnt").value_or("");
  };
  EXPECT_EQ(picked("many.ttc", "1999"), original_fnt);
  EXPECT_EQ(picked("many.ttc", "2000"), failing);
  // The second of two fonts is picked as any other, not taken for a size
  // of a font alone.
  dir.write("pair.ttc", original.collection(2, unhinted));
  EXPECT_EQ(picked("pair.ttc", "2"), failing);
  // Which fonts convert as they are (at 9 px none does, as the first one
  // above) is found for as long as the listing's budget lasts: here the
  // first font's trying, in a process of its own, takes 50 times the budget.
  // Where none is known to, one picked converts cropped or fitted, but
  // not with --no-fit.
  dir.write("slow.ttc", endless.collection(20, endless));
  for (const std::string given : {"--crop", "--no-fit"}) {
    SCOPED_TRACE(given);
    const kit::Outcome slow_listing = [&] {
      const CpuBudgets budgets("listing=0.01");
      return fontprep(dir, {given, "--size", "9", "slow.ttc", "made"});
    }();
    EXPECT_EQ(slow_listing.status, 1);
    EXPECT_TRUE(slow_listing.err.ends_with(
        given == "--crop"
            ? ", 9 Regular and 11 more; without loss: none of the first 1 (pick one with "
              "--strike)\n"
            : ", 7 Regular and 13 more; without loss: none of the first 1 (pick one with "
              "--strike N and drop --no-fit)\n"))
        << slow_listing.err;
  }
  // --check tries the fonts of a collection alike: each in a process of its
  // own, so that a font whose hinting passes its limit is one that does not
  // convert and the next is tried; and for as long as the listing's budget
  // lasts, here a fraction of the first font's trying.
  dir.write("bomb_first.ttc", longer_endless.collection(2, original));
  {
    const CpuBudgets budgets("limit=0.5,listing=60");
    EXPECT_EQ(fontprep(dir, {"--check", "bomb_first.ttc"}),
              (kit::Outcome{.out = "bomb_first.ttc is a font collection holding 2 fonts, not an "
                                   "FNT 2.0 font: fontprep --strike N bomb_first.ttc NAME "
                                   "converts font N\n",
                            .status = 1}));
  }
  dir.write("bombs.ttc", longer_endless.collection(20, original));
  {
    const CpuBudgets budgets("limit=0.5,listing=0.01");
    EXPECT_EQ(fontprep(dir, {"--check", "bombs.ttc"}),
              (kit::Outcome{.out = "bombs.ttc is a font collection holding 20 fonts, not an FNT "
                                   "2.0 font, and fontprep cannot convert it: bombs.ttc cannot "
                                   "draw its glyph 0x7E: its hinting takes more than 0.5 s of CPU "
                                   "(1 of 20 tried in 0.01 s of CPU)\n",
                            .status = 1}));
  }
  // A font of a collection that starts past its end, or in its last bytes, is damage.
  TrueType broken{original.collection(3, original)};
  broken.put(12 + 4 * 1, 4, static_cast<std::uint32_t>(broken.bytes.size() - 4));
  broken.put(12 + 4 * 2, 4, 0xFFFFFF00);
  dir.write("broken.ttc", broken.bytes);
  for (const char* font : {"2", "3"})
    EXPECT_EQ(fontprep(dir, {"--strike", font, "broken.ttc", "made"}),
              (kit::Outcome{.err = "broken.ttc is damaged: its font " + std::string(font) +
                                   " is no TrueType or OpenType font\n",
                            .status = 1}));
  // Such fonts are listed as unreadable, and a first one leaves the others
  // to pick.
  EXPECT_EQ(fontprep(dir, {"broken.ttc", "made"}),
            (kit::Outcome{.err = "broken.ttc holds 3 fonts: 1 Regular, 2 unreadable, 3 unreadable; "
                                 "without loss: 1 (pick one with --strike)\n",
                          .status = 1}));
  TrueType first_broken{original.collection(2, original)};
  first_broken.put(12, 4, 0xFFFFFF00);
  EXPECT_EQ(checked("first_broken.ttc", first_broken.bytes),
            (kit::Outcome{.out = "first_broken.ttc is a font collection holding 2 fonts, not an "
                                 "FNT 2.0 font: fontprep --strike N first_broken.ttc NAME "
                                 "converts font N\n",
                          .status = 1}));
  EXPECT_EQ(picked("first_broken.ttc", "2"), original_fnt);
}

// An outline font is drawn with --no-fit at the largest size that keeps
// every pixel, looked for from 32 pixels down to 4, and so fitted where that
// size is larger than the sizes it reads best at: here Liberation Mono of half the
// units to its em, its glyphs twice as high at any size, which keeps every
// pixel at 4 alone, and of twice the units, its glyphs half as high.
TEST(RealFonts, OutlineFontsOfOtherEmsKeepEveryPixel) {
  if (const std::string why = missing_font(liberation_mono, "fonts-liberation"); !why.empty())
    GTEST_SKIP() << why;
  kit::Scratch dir;
  const auto write_scaled = [&](std::uint32_t times, std::uint32_t per) {
    TrueType font{kit::slurp(liberation_mono)};
    font.scale_em(times, per);
    dir.write("scaled.ttf", font.bytes);
  };
  write_scaled(1, 2);
  const kit::Outcome smallest = fontprep(dir, {"--no-fit", "scaled.ttf", "smallest"});
  ASSERT_EQ(smallest.status, 0) << smallest.err;
  EXPECT_TRUE(smallest.err.starts_with("Drawn 4 pixels high\n")) << smallest.err;
  write_scaled(2, 1);
  const kit::Outcome plain = fontprep(dir, {"--no-fit", "scaled.ttf", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_TRUE(plain.err.starts_with("Drawn ")) << plain.err;
  EXPECT_GT(std::atoi(plain.err.c_str() + 6), 12) << plain.err;
  for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--fit"}}) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"scaled.ttf", "fitted"});
    EXPECT_EQ(fontprep(dir, args), plain);
    EXPECT_EQ(dir.read("fitted.fnt"), dir.read("plain.fnt"));
  }
}

// Glyphs too large at a size are ones that lose pixels there, not damage:
// Liberation Mono of a 16th of the units to its em loses pixels at every
// size, and fitting takes the first size it reads best at, its glyphs
// halved until they can be chosen from; of a 40th, glyphs some 28 em high
// at 32 pixels, fitting cannot take them at any size.
TEST(RealFonts, GlyphsTooLargeForASizeAreTriedSmaller) {
  if (const std::string why = missing_font(liberation_mono, "fonts-liberation"); !why.empty())
    GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const std::uint32_t per : {16u, 40u}) {
    TrueType font{kit::slurp(liberation_mono)};
    font.scale_em(1, per);
    dir.write("tall" + std::to_string(per) + ".ttf", font.bytes);
  }
  EXPECT_EQ(
      fontprep(dir, {"--no-fit", "tall16.ttf", "made"}),
      (kit::Outcome{.err = "tall16.ttf loses pixels at every size from 4 to 32 (drop --no-fit to "
                           "fit it)\n",
                    .status = 1}));
  const kit::Outcome fitted = fontprep(dir, {"tall16.ttf", "made"});
  EXPECT_EQ(fitted.status, 0) << fitted.err;
  EXPECT_TRUE(fitted.err.starts_with("Drawn 8 pixels high\n")) << fitted.err;
  EXPECT_EQ(fontprep(dir, {"--size", "8", "tall16.ttf", "eight"}).status, 0);
  EXPECT_EQ(dir.read("eight.fnt"), dir.read("made.fnt"));
  EXPECT_EQ(fontprep(dir, {"--no-fit", "tall40.ttf", "made40"}),
            (kit::Outcome{.err = "tall40.ttf loses pixels at every size from 4 to 32, and its "
                                 "glyphs are too large to fit at any of them\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {"tall40.ttf", "made40"}),
            (kit::Outcome{.err = "tall40.ttf has glyphs larger than fitting takes, 128 pixels "
                                 "(use --crop)\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {"--size", "32", "tall40.ttf", "made40"}),
            (kit::Outcome{.err = "tall40.ttf has a glyph more than 1024 pixels from its origin "
                                 "at 32 pixels (a smaller --size draws it)\n",
                          .status = 1}));
  EXPECT_FALSE(dir.read("made40.fnt"));
}

// An outline font is drawn at the first of the sizes it reads best at,
// 10, 9, 11 and 12 pixels, larger than the largest that loses nothing, that
// makes the fewest letters alike and leaves the fewest glyphs without ink,
// and of those makes the fewest alike by their marks, where the sizes lose
// the same rows of their letters' bodies (none, here):
// here Liberation Mono of 1.5 times the units to its em, for which that is
// not the first. On row 10 every size loses pixels; on the row fontprep
// chooses, 10 pixels lose none.
TEST(RealFonts, FitDrawsAtTheReadingSizeOfFewestProblems) {
  if (const std::string why = missing_font(liberation_mono, "fonts-liberation"); !why.empty())
    GTEST_SKIP() << why;
  TrueType scaled{kit::slurp(liberation_mono)};
  scaled.scale_em(3, 2);
  kit::Scratch dir;
  dir.write("scaled.ttf", scaled.bytes);
  // The pairs of letters made alike and the glyphs left without ink that
  // a run names, then the pairs of letters made alike by their marks.
  const auto problems = [](const std::string& err) {
    std::pair<std::size_t, std::size_t> count{};
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
      const bool alike = line.starts_with("Letters and digits made alike: ");
      const bool marks = line.starts_with("Letters made alike by their marks: ");
      if (!alike && !marks && !line.starts_with("Glyphs that lost all their ink: ")) continue;
      std::istringstream codes(line.substr(line.find(": ") + 2));
      std::size_t named = 0;
      for (std::string code; codes >> code; ++named)
        if (code == "and") {  // "and 12 more"
          std::size_t more = 0;
          codes >> more;
          named += more;
          break;
        }
      (marks ? count.second : count.first) += alike || marks ? named / 2 : named;
    }
    return count;
  };
  struct Case {
    std::vector<std::string> options;
    int lossless;  // the largest size that loses nothing, 0 for none
    int best;
  };
  const Case cases[] = {
      {{"--baseline", "10"}, 0, 12},
      {{}, 10, 12},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.options));
    const auto run = [&](std::vector<std::string> args, const std::string& name) {
      args.insert(args.begin(), test.options.begin(), test.options.end());
      args.insert(args.end(), {"scaled.ttf", name});
      return fontprep(dir, args);
    };
    const std::string plain = run({"--no-fit"}, "plain").err;
    EXPECT_EQ(plain.starts_with("Drawn " + std::to_string(test.lossless) + " pixels high\n"),
              test.lossless != 0)
        << plain;
    std::optional<std::pair<std::size_t, std::size_t>> fewest;
    int best_size = 0;
    kit::Outcome best;
    std::optional<std::string> best_font;
    for (const int size : {10, 9, 11, 12}) {
      if (size <= test.lossless) continue;
      const kit::Outcome sized = run({"--fit", "--size", std::to_string(size)}, "sized");
      ASSERT_EQ(sized.status, 0) << sized.err;
      if (fewest && problems(sized.err) >= *fewest) continue;
      fewest = problems(sized.err);
      best_size = size, best = sized, best_font = dir.read("sized.fnt");
    }
    EXPECT_EQ(best_size, test.best);
    best.err = "Drawn " + std::to_string(best_size) + " pixels high\n" + best.err;
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"--fit"}}) {
      EXPECT_EQ(run(options, "chosen"), best);
      EXPECT_EQ(dir.read("chosen.fnt"), best_font);
    }
  }
}

// A size at which nine rows cut rows of the letters' bodies (the tops of
// F and P, the bars of e and s) is passed over for one that keeps them,
// though it keeps more marks: at 12 pixels Liberation Sans Narrow Bold read
// 69 by OCR, at 11 95; its bold italic, whose marks are each its own at 10
// and 11, takes 10, the first tried. A size that keeps as many rows as a
// smaller one is still chosen by its marks.
TEST(RealFonts, FitDrawsAtASizeThatKeepsTheLettersWhole) {
  const std::string liberation = "/usr/share/fonts/truetype/liberation/";
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  struct Case {
    std::string font, package;
    int size;
  };
  const std::vector<Case> cases = {
      {liberation + "LiberationSansNarrow-Bold.ttf", "fonts-liberation", 11},
      {liberation + "LiberationSansNarrow-BoldItalic.ttf", "fonts-liberation", 10},
      {dejavu + "DejaVuSerif-Italic.ttf", "fonts-dejavu-extra", 11},
      {liberation + "LiberationSerif-Regular.ttf", "fonts-liberation", 11},
  };
  std::vector<std::pair<std::string, std::string>> fonts;
  for (const Case& test : cases) fonts.emplace_back(test.font, test.package);
  if (const std::string why = missing_fonts(fonts); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.font);
    const kit::Outcome made = fontprep(dir, {test.font, "made"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(chosen_size(made.err), test.size) << made.err;
  }
}

// Through yaff and back, real fonts of every kind make the very font they
// make directly.
TEST(RealFonts, YaffTextMakesTheSameFont) {
  const std::vector<FontCase> cases = {
      {console + "Lat15-VGA8.psf.gz", "console-setup-linux", {}},
      {misc + "5x8.pcf.gz", "xfonts-base", {}},
      {wine + "vgafix.fon", "fonts-wine", {"--crop"}},
      {dejavu_mono, "fonts-dejavu-core", {"--codepage", "CP437"}},
  };
  if (const std::string why = missing_fonts(cases); !why.empty()) GTEST_SKIP() << why;
  for (const FontCase& test : cases) {
    SCOPED_TRACE(test.font);
    kit::Scratch dir;
    const auto made = [&](std::vector<std::string> args) {
      std::vector<std::string> all = test.options;
      all.insert(all.end(), args.begin(), args.end());
      return fontprep(dir, all);
    };
    const kit::Outcome direct = made({test.font, "direct"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    // The same notes, whichever is written.
    EXPECT_EQ(made({"--yaff", test.font, "text"}), direct);
    ASSERT_EQ(made({"text.yaff", "back"}).status, 0);
    EXPECT_EQ(dir.read("back.fnt"), dir.read("direct.fnt"));
  }
}

// An OpenType font of bitmap strikes: --strike picks the size.
TEST(RealFonts, BitmapStrikesOfAnOpenTypeFont) {
  const std::string font = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
  if (const std::string why = missing_font(font, "fonts-terminus-otb"); !why.empty())
    GTEST_SKIP() << why;
  kit::Scratch dir;
  const kit::Outcome unpicked = fontprep(dir, {font, "made"});
  EXPECT_EQ(unpicked.status, 1);
  EXPECT_EQ(unpicked.err, font +
                              " holds 9 sizes: 1 12 px, 2 14 px, 3 16 px, 4 18 px, 5 20 px, 6 22 "
                              "px, 7 24 px, 8 28 px, 9 32 px; without loss: none (pick one with "
                              "--strike)\n");
  EXPECT_EQ(fontprep(dir, {"--crop", "--strike", "1", font, "made"}).status, 0);
  EXPECT_EQ(fontprep(dir, {"--check", "made"}),
            (kit::Outcome{.out = "made.fnt is ready for glyphpick\n", .status = 0}));
  // The last size can be picked, and none past it.
  EXPECT_EQ(fontprep(dir, {"--crop", "--strike", "9", font, "last"}).status, 0);
  EXPECT_NE(dir.read("last.fnt"), dir.read("made.fnt"));
  EXPECT_EQ(
      fontprep(dir, {"--crop", "--strike", "10", font, "none"}),
      (kit::Outcome{.err = font + " holds 9 sizes: there is no size 10 to pick with --strike\n",
                    .status = 1}));
}

// A .fon file of several fonts lists them by their pixel sizes, tells those
// of one size apart by their style, weight and character set, and says which
// convert without --crop; --check says what it is.
TEST(RealFonts, FonFilesListTheirFonts) {
  const std::string sserife = wine + "sserife.fon", cvgasys = wine + "cvgasys.fon";
  if (const std::string why = missing_font(sserife, "fonts-wine"); !why.empty())
    GTEST_SKIP() << why;
  kit::Scratch dir;
  EXPECT_EQ(fontprep(dir, {sserife, "made"}),
            (kit::Outcome{.err = sserife +
                                 " holds 3 fonts: 1 13 px, 2 16 px, 3 20 px; without loss: none "
                                 "(pick one with --strike)\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {cvgasys, "made"}),
            (kit::Outcome{.err = cvgasys +
                                 " holds 2 fonts: 1 16 px (Regular, weight 700, charset 136), 2 16 "
                                 "px (Regular, weight 700, CP1252); without loss: none (pick one "
                                 "with --strike)\n",
                          .status = 1}));
  // Which the advice leads to a font with.
  EXPECT_EQ(fontprep(dir, {"--strike", "2", sserife, "made"}).status, 0);
  // Counted from 1, whatever asks.
  try {
    fontprep::convert(bytes_of_file(sserife), "sserife.fon", {.strike = 0});
    ADD_FAILURE() << "font 0 taken";
  } catch (const fontprep::Failure& failure) {
    EXPECT_STREQ(failure.what(),
                 "sserife.fon holds 3 fonts: there is no font 0 to pick with --strike");
  }
  // --check says what each is: a .fon file of several fonts is converted
  // font by font, one of one font as that font.
  const std::string vgafix = wine + "vgafix.fon";
  const std::pair<std::string, std::string> checked[] = {
      {sserife, " is a .fon file holding 3 fonts, not an FNT 2.0 font: fontprep --strike N " +
                    sserife + " NAME converts font N\n"},
      // Two are several already.
      {cvgasys, " is a .fon file holding 2 fonts, not an FNT 2.0 font: fontprep --strike N " +
                    cvgasys + " NAME converts font N\n"},
      {vgafix, " is a .fon file holding 1 font, not an FNT 2.0 font: fontprep " + vgafix +
                   " NAME converts it\n"},
  };
  for (const auto& [file, said] : checked)
    EXPECT_EQ(fontprep(dir, {"--check", file}), (kit::Outcome{.out = file + said, .status = 1}));

  // A first font that does not open leaves the others to count and to
  // pick; where none opens, as of a .fon file of vector fonts, the file is
  // refused. The FNT headers in sserife.fon are the font directory's
  // copies, then the fonts themselves, as many.
  const std::string whole = kit::slurp(sserife);
  std::vector<std::size_t> headers;
  for (std::size_t at = 0; (at = whole.find(std::string("\0\3", 2), at)) != std::string::npos; ++at)
    if (whole.compare(at + 6, 9, "Copyright") == 0) headers.push_back(at);
  ASSERT_EQ(headers.size(), 6u);
  std::string damaged = whole, vector = whole;
  damaged[headers[3] + 1] = 1;  // version 1.0
  for (std::size_t font = 3; font < 6; ++font) vector[headers[font] + 66] |= 1;
  dir.write("damaged.fon", damaged);
  dir.write("vector.fon", vector);
  struct Case {
    const char* file;
    kit::Outcome checked, listed;
  };
  const Case cases[] = {
      {"damaged.fon",
       {.out = "damaged.fon is a .fon file holding 3 fonts, not an FNT 2.0 font: fontprep --strike "
               "N damaged.fon NAME converts font N\n",
        .status = 1},
       {.err = "damaged.fon holds 3 fonts: 1 unreadable, 2 16 px, 3 20 px; without loss: none "
               "(pick one with --strike)\n",
        .status = 1}},
      {"vector.fon",
       {.out = "vector.fon is a Windows program file holding no font fontprep reads\n",
        .status = 1},
       {.err = "vector.fon holds no font that fontprep reads (a vector font, perhaps)\n",
        .status = 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file);
    EXPECT_EQ(fontprep(dir, {"--check", test.file}), test.checked);
    EXPECT_EQ(fontprep(dir, {test.file, "made"}), test.listed);
  }
  EXPECT_EQ(fontprep(dir, {"--strike", "2", "damaged.fon", "made"}).status, 0);
  EXPECT_EQ(
      fontprep(dir, {"--strike", "1", "damaged.fon", "made"}),
      (kit::Outcome{.err = "font 1 of damaged.fon is no font that fontprep reads (a vector font, "
                           "perhaps)\n",
                    .status = 1}));
}

// An outline font at a size too large is told the largest that fits.
TEST(RealFonts, TooLargeAnOutlineFontIsToldASizeThatFits) {
  if (const std::string why = missing_font(dejavu_mono, "fonts-dejavu-core"); !why.empty())
    GTEST_SKIP() << why;
  kit::Scratch dir;
  const kit::Outcome outcome = fontprep(dir, {"--no-fit", "--size", "20", dejavu_mono, "made"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.err.ends_with(" (use --crop or --size 8, or drop --no-fit)\n"))
      << outcome.err;
  // At 20 pixels glyphs are too wide as well as too tall: both are named,
  // within one line of 200 characters.
  EXPECT_NE(outcome.err.find(" outside columns 0 to 7"), std::string::npos) << outcome.err;
  EXPECT_LE(outcome.err.size(), 201u) << outcome.err;
  // On row 2 no size from the smallest up keeps the letters: a size is
  // fitted, or cropped where one is given.
  EXPECT_EQ(fontprep(dir, {"--no-fit", "--baseline", "2", dejavu_mono, "made"}),
            (kit::Outcome{.err = dejavu_mono +
                                 " loses pixels at every size from 4 to 32 (drop --no-fit to fit "
                                 "it)\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {"--crop", "--baseline", "2", dejavu_mono, "made"}),
            (kit::Outcome{.err = dejavu_mono +
                                 " loses pixels at every size from 4 to 32 (use --size to crop "
                                 "it, or drop --crop to fit it)\n",
                          .status = 1}));
  EXPECT_EQ(fontprep(dir, {"--baseline", "2", dejavu_mono, "made"}).status, 0);
}

// glyphview draws a font fontprep made as the records glyphpick cuts from it
// for codes 32 to 255, for a console, an X11 and an outline font: the
// records cut again here from the layout's description, none of the kit's
// code, which glyphpick writes too.
TEST(RealFonts, GlyphviewDrawsMadeFontsAsGlyphpickCutsThem) {
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {console + "Lat15-VGA8.psf.gz", "console-setup-linux"},
      {misc + "5x8.pcf.gz", "xfonts-base"},
      {dejavu_mono, "fonts-dejavu-core"}};
  if (const std::string why = missing_fonts(fonts); !why.empty()) GTEST_SKIP() << why;
  std::string codes;
  for (int code = 32; code <= 255; ++code) codes += static_cast<char>(code);
  for (const auto& [font, package] : fonts) {
    SCOPED_TRACE(font);
    kit::Scratch dir;
    ASSERT_EQ(fontprep(dir, {font, "made"}).status, 0);
    const kit::Outcome drawn = kit::run({.program = GLYPHVIEW, .args = {"made.fnt"}}, dir.path());
    EXPECT_EQ(drawn.err, "");
    const std::string cut_here = kit::glyphpick_records(kit::slurp(dir / "made.fnt"));
    dir.write("vfon.txt", codes);
    ASSERT_EQ(kit::run({.program = GLYPHPICK, .args = {"made"}}, dir.path()).status, 0);
    EXPECT_EQ(dir.read("vexol.fon"), cut_here);
    dir.write("vexol.fon", cut_here);
    const kit::Outcome records = kit::run({.program = GLYPHVIEW}, dir.path());
    EXPECT_EQ(records.err, "");
    EXPECT_EQ(drawn.out, records.out);
    EXPECT_EQ(std::ranges::count(drawn.out, '\n'), 28 * 14 - 1) << "224 glyphs, 8 to a row";
  }
}

// FontForge writes an FNT glyph of width 0 for each code it has no glyph
// for: fontprep leaves those codes blank, and draws the others as from the
// font FontForge read.
TEST(RealFonts, FntFontsOfFontForgeLeaveItsWidth0GlyphsBlank) {
  const std::string source = "/usr/share/fonts/X11/misc/5x8.pcf.gz";
  if (const std::string why = missing_fontforge() + missing_font(source, "xfonts-base");
      !why.empty())
    GTEST_SKIP() << why;
  const kit::Scratch dir;
  ASSERT_EQ(sh(dir,
               "/usr/bin/python3 -c 'import fontforge, sys; "
               "fontforge.open(sys.argv[1]).generate(\"five.fnt\")' " +
                   source + " 2>/dev/null")
                .status,
            0);
  const kit::Outcome made = fontprep(dir, {"five-8.fnt", "five"});
  ASSERT_EQ(made.status, 0) << made.err;
  // FontForge's FNT font is of CP1252, of which ISO 8859-1 lacks 0x80 to 0x9F;
  // the note names as many as its line holds.
  std::string blank = "No glyph, left blank: 0x7F";
  for (int code = 0x80; code <= 0x9E; ++code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", code);
    blank += hex;
  }
  EXPECT_NE(made.err.find(blank + " and 1 more\n"), std::string::npos) << made.err;
  ASSERT_EQ(fontprep(dir, {"--codepage", "ISO-8859-1", source, "direct"}).status, 0);
  const std::vector<std::uint8_t> from_fnt = bytes_of_file(dir.path() / "five.fnt");
  const std::vector<std::uint8_t> direct = bytes_of_file(dir.path() / "direct.fnt");
  for (int code = 32; code <= 255; ++code) {
    if (code >= 0x7F && code <= 0x9F) continue;
    EXPECT_EQ(fnt::cell(from_fnt, code), fnt::cell(direct, code)) << code;
  }
}

// The first row with ink of a made font's glyph for `code`, of the nine
// glyphpick keeps.
int first_inked_row(const std::vector<std::uint8_t>& font, int code) {
  const fnt::Cell cell = fnt::cell(font, code).value();
  int row = 2;
  while (row < 10 && cell[static_cast<std::size_t>(row)] == 0) ++row;
  return row;
}

// Fonts taller or wider than the cell are fitted, and read: every letter and
// digit stays apart from the others, A to Z, a to z, 0 to 9, and so do the
// accented capitals 0xC0 to 0xC5 from A and from each other, where the font
// has them; every sign from ! to ~ keeps ink; ascenders stand two rows or
// more above the small letters, however little the rows between lose (with
// one, b reads as o: Terminus 28x14, halved); the note says why they were
// fitted and which rows were kept, in 12x13ja which marks lose pixels to the
// columns left out, and no line is longer than 200 characters. X11 fonts of
// the two-byte sets of East Asia give the Latin letters, digits and signs of
// their full-width forms, and have no accented letters.
TEST(RealFonts, FitMakesLargeFontsRead) {
  const std::string truetype = "/usr/share/fonts/truetype/";
  // A font, its package, and whether it has the accented capitals.
  struct Large {
    std::string font, package;
    bool accented = true;
  };
  const std::vector<Large> fonts = {
      {console + "Lat15-Terminus16.psf.gz", "console-setup-linux"},
      {console + "Lat15-VGA16.psf.gz", "console-setup-linux"},
      {console + "Lat15-Fixed16.psf.gz", "console-setup-linux"},
      {misc + "9x15.pcf.gz", "xfonts-base"},
      {misc + "10x20.pcf.gz", "xfonts-base"},
      {truetype + "dejavu/DejaVuSans.ttf", "fonts-dejavu-core"},
      {truetype + "liberation/LiberationSerif-Regular.ttf", "fonts-liberation"},
      {misc + "gb16fs.pcf.gz", "xfonts-base", false},
      {misc + "jiskan16.pcf.gz", "xfonts-base", false},
      {misc + "k14.pcf.gz", "xfonts-base", false},
      {misc + "hanglg16.pcf.gz", "xfonts-base", false},
      {console + "Lat15-Terminus28x14.psf.gz", "console-setup-linux"},
      {console + "Lat15-TerminusBold28x14.psf.gz", "console-setup-linux"},
      {console + "Lat15-Terminus20x10.psf.gz", "console-setup-linux"},
      {misc + "12x13ja.pcf.gz", "xfonts-base"},
  };
  std::vector<std::pair<std::string, std::string>> packages;
  for (const Large& large : fonts) packages.emplace_back(large.font, large.package);
  if (const std::string why = missing_fonts(packages); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const auto& [font, package, accented] : fonts) {
    SCOPED_TRACE(font);
    const kit::Outcome outcome = fontprep(dir, {font, "made"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("\nFitted, as "), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("\nRows kept: "), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("\nMarks that lose pixels to the columns left out: 0xC5 0xE1 "
                               "0xE5 0xFA\n") != std::string::npos,
              font.ends_with("12x13ja.pcf.gz"))
        << outcome.err;
    for (std::size_t start = 0, end; (end = outcome.err.find('\n', start)) != std::string::npos;
         start = end + 1)
      EXPECT_LE(end - start, 200u) << outcome.err.substr(start, end - start);
    const std::vector<std::uint8_t> made = bytes_of_file((dir / "made.fnt").string());
    std::map<fnt::Cell, int> letters;
    std::string codes;
    for (char c = 'A'; c <= 'Z'; ++c) codes += c;
    for (char c = 'a'; c <= 'z'; ++c) codes += c;
    for (char c = '0'; c <= '9'; ++c) codes += c;
    if (accented)
      for (int code = 0xC0; code <= 0xC5; ++code) codes += static_cast<char>(code);
    for (int code = '!'; code <= '~'; ++code)
      EXPECT_TRUE(std::ranges::any_of(fnt::cell(made, code).value(), [](std::uint8_t row) {
        return row != 0;
      })) << static_cast<char>(code);
    for (const char c : codes) {
      const int code = static_cast<unsigned char>(c);
      const auto [other, added] = letters.try_emplace(fnt::cell(made, code).value(), code);
      EXPECT_TRUE(added) << "0x" << std::hex << code << " looks like 0x" << other->second;
    }
    for (const char ascender : std::string("bdhkl"))
      EXPECT_GE(first_inked_row(made, 'o') - first_inked_row(made, ascender), 2) << ascender;
  }
}

// Fitted, É and È of Terminus 16 and 9x15, whose marks the rows kept leave
// one pixel each, have them drawn as strokes of two: a pixel over one beside
// it, going right for the grave, left for the acute.
TEST(RealFonts, FitDrawsAcutesAndGravesAsStrokes) {
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {console + "Lat15-Terminus16.psf.gz", "console-setup-linux"},
      {misc + "9x15-ISO8859-1.pcf.gz", "xfonts-base"},
  };
  if (const std::string why = missing_fonts(fonts); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const auto& [font, package] : fonts) {
    SCOPED_TRACE(font);
    ASSERT_EQ(fontprep(dir, {font, "made"}).status, 0);
    const std::vector<std::uint8_t> made = bytes_of_file((dir / "made.fnt").string());
    for (const auto& [code, step] : {std::pair{0xC8, 1}, std::pair{0xC9, -1}}) {
      const int top = first_inked_row(made, code);
      const fnt::Cell cell = fnt::cell(made, code).value();
      const std::uint8_t first = cell[static_cast<std::size_t>(top)];
      const std::uint8_t second = cell[static_cast<std::size_t>(top + 1)];
      EXPECT_EQ(std::popcount(first), 1) << code;
      EXPECT_EQ(second, step > 0 ? first >> 1 : first << 1) << code;
    }
  }
}

// Narrow and slanted outline fonts drawn 10 pixels high draw the marks of
// accented letters one pixel high or alike, Â Ã Ä with the same two: those
// take standard marks, and the note says which, so that at most one
// accented letter of CP1252 is lost or alike on the rows glyphpick keeps.
TEST(RealFonts, MarksTooSmallToTellApartTakeStandardOnes) {
  const std::string truetype = "/usr/share/fonts/truetype/";
  const std::vector<std::pair<std::string, std::string>> fonts = {
      {truetype + "dejavu/DejaVuSansCondensed.ttf", "fonts-dejavu-core"},
      {truetype + "dejavu/DejaVuSansCondensed-Oblique.ttf", "fonts-dejavu-core"},
      {truetype + "liberation/LiberationSansNarrow-Italic.ttf", "fonts-liberation"},
  };
  if (const std::string why = missing_fonts(fonts); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const auto& [font, package] : fonts) {
    SCOPED_TRACE(font);
    const kit::Outcome outcome = fontprep(dir, {font, "made"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("\nStandard marks drawn over a shorter letter: "), std::string::npos)
        << outcome.err;
    const fnt::Cells cells = fnt::cells_as_read(bytes_of_file((dir / "made.fnt").string()));
    EXPECT_LE(letters::marks_lost_or_alike("CP1252", cells).size(), 1u);
  }
}

// A font that fits the cell is written as it is: the same bytes and notes
// as with --no-fit, which writes nothing else, with --fit and with --crop;
// an outline font at a size that fits alike.
TEST(RealFonts, FontsThatFitAreWrittenAsTheyAre) {
  const std::vector<FontCase> cases = {
      {console + "Lat15-VGA8.psf.gz", "console-setup-linux", {}},
      {misc + "5x8.pcf.gz", "xfonts-base", {}},
      {misc + "6x9.pcf.gz", "xfonts-base", {}},
      {dejavu_mono, "fonts-dejavu-core", {"--size", "8"}},
  };
  if (const std::string why = missing_fonts(cases); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  for (const FontCase& test : cases) {
    SCOPED_TRACE(test.font);
    const auto made = [&](const std::string& option, const std::string& name) {
      std::vector<std::string> args = test.options;
      if (!option.empty()) args.push_back(option);
      args.insert(args.end(), {test.font, name});
      return fontprep(dir, args);
    };
    const kit::Outcome whole = made("--no-fit", "whole");
    ASSERT_EQ(whole.status, 0) << whole.err;
    for (const std::string option : {"", "--fit", "--crop"}) {
      SCOPED_TRACE(option);
      EXPECT_EQ(made(option, "made"), whole);
      EXPECT_EQ(dir.read("made.fnt"), dir.read("whole.fnt"));
    }
  }
}

// An outline copy of a bitmap font, each pixel a square of the same units,
// as FontForge writes one in TrueType and in OpenType, is found on its pixel
// grid from its own outlines, drawn at that size, and fitted or cropped as
// the bitmap font is, glyph for glyph, with the same notes after the one of
// its size; --size draws it at the size asked for, as any outline font.
TEST(RealFonts, OutlineCopiesOfBitmapFontsAreDrawnOnTheirGrid) {
  if (const std::string why = missing_fontforge(); !why.empty()) GTEST_SKIP() << why;
  kit::Scratch dir;
  const kit::Fnt bitmap = kit::Fnt::numbered(33, 126, 16);
  dir.write("source.fnt", kit::build(bitmap));
  std::string drawing;
  for (int code = bitmap.first; code <= bitmap.last; ++code) {
    drawing += std::to_string(code) + "\n";
    for (const char row : bitmap.glyphs[code - bitmap.first]) {
      for (int x = 0; x < 8; ++x) drawing += (row & (0x80 >> x)) != 0 ? '#' : '.';
      drawing += '\n';
    }
  }
  dir.write("drawing.txt", drawing);
  const auto same_cells = [&](const std::string& one, const std::string& other) {
    const std::vector<std::uint8_t> first = bytes_of_file((dir / one).string());
    const std::vector<std::uint8_t> second = bytes_of_file((dir / other).string());
    for (int code = 32; code <= 255; ++code)
      EXPECT_EQ(fnt::cell(first, code), fnt::cell(second, code)) << code;
  };
  for (const std::string outlines : {"grid.ttf", "grid.otf"}) {
    SCOPED_TRACE(outlines);
    ASSERT_EQ(
        sh(dir, "/usr/bin/python3 " PIXEL_FONT " drawing.txt " + outlines + " >/dev/null 2>&1")
            .status,
        0);
    for (const std::string option : {"--fit", "--crop"}) {
      SCOPED_TRACE(option);
      const kit::Outcome as_bitmap = fontprep(dir, {option, "source.fnt", "bitmap"});
      ASSERT_EQ(as_bitmap.status, 0) << as_bitmap.err;
      EXPECT_EQ(fontprep(dir, {option, outlines, "grid"}),
                (kit::Outcome{.err = "Drawn 16 pixels high, the size at which its outlines lie on "
                                     "whole pixels\n" +
                                     as_bitmap.err,
                              .status = 0}));
      same_cells("bitmap.fnt", "grid.fnt");
    }
    const kit::Outcome sized = fontprep(dir, {"--size", "8", outlines, "sized"});
    ASSERT_EQ(sized.status, 0) << sized.err;
    EXPECT_FALSE(sized.err.starts_with("Drawn")) << sized.err;
  }
}

}  // namespace
