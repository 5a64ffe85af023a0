// Tests of fontprep's reading, mapping and fitting on small fonts made here,
// and end-to-end tests of the real program.
#include "fontprep_test.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "convert.h"
#include "fnt.h"
#include "font_builder.h"
#include "run.h"

namespace {

using namespace std::string_literals;
using namespace fontprep_tests;

// A glyph drawn as rows of "#" and ".", placed as a BDF glyph is: `x` and
// `y` are its box's offsets from the origin, y up from the baseline.
struct Drawn {
  int code;
  std::vector<std::string> rows;
  int x = 0;
  int y = 0;
};

// A BDF font of the glyphs given, in character set `charset`.
std::string bdf(const std::vector<Drawn>& glyphs, const std::string& charset = "ISO10646-1") {
  const auto dash = charset.find('-');
  std::string text =
      "STARTFONT 2.1\nFONT -test-Drawn-Medium-R-Normal--12-120-75-75-C-80-" + charset +
      "\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 12 0 -2\nSTARTPROPERTIES 5\nFAMILY_NAME \"Drawn\"\n"
      "FONT_ASCENT 10\nFONT_DESCENT 2\nCHARSET_REGISTRY \"" +
      charset.substr(0, dash) + "\"\nCHARSET_ENCODING \"" + charset.substr(dash + 1) +
      "\"\nENDPROPERTIES\nCHARS " + std::to_string(glyphs.size()) + "\n";
  for (const Drawn& glyph : glyphs) {
    const int width = glyph.rows.empty() ? 0 : static_cast<int>(glyph.rows[0].size());
    const int height = static_cast<int>(glyph.rows.size());
    text += "STARTCHAR c" + std::to_string(glyph.code) + "\nENCODING " +
            std::to_string(glyph.code) + "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX " +
            std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(glyph.x) +
            " " + std::to_string(glyph.y) + "\nBITMAP\n";
    for (const std::string& row : glyph.rows) {
      unsigned value = 0;
      const int bytes = (width + 7) / 8;
      for (int i = 0; i < bytes * 8; ++i) value = value << 1 | (i < width && row[i] == '#');
      char hex[8];
      std::snprintf(hex, sizeof hex, "%0*X\n", bytes * 2, value);
      text += hex;
    }
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// A console font of glyphs `width` pixels wide (PSF2 only: PSF1 glyphs are
// 8 wide) and `height` rows high; glyph n is drawn in cells[n] where given,
// blank otherwise. `table` lists the code points of each glyph (PSF2 only),
// none when empty.
Bytes psf(int version, int height,
          const std::vector<std::pair<int, std::vector<std::string>>>& cells,
          const std::vector<std::vector<std::uint32_t>>& table = {}, int width = 8) {
  const int row_bytes = (width + 7) / 8;
  const int count = 256;
  Bytes font;
  const auto put32 = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) font.push_back(value >> (8 * i) & 0xFF);
  };
  if (version == 1) {
    font = {0x36, 0x04, 0, static_cast<std::uint8_t>(height)};
  } else {
    font = {0x72, 0xB5, 0x4A, 0x86};
    for (const std::uint32_t field :
         {0u, 32u, table.empty() ? 0u : 1u, std::uint32_t{count},
          static_cast<std::uint32_t>(row_bytes * height), static_cast<std::uint32_t>(height),
          static_cast<std::uint32_t>(width)})
      put32(field);
  }
  const std::size_t glyphs_at = font.size();
  font.resize(glyphs_at + count * row_bytes * height);
  for (const auto& [glyph, rows] : cells)
    for (std::size_t row = 0; row < rows.size(); ++row)
      for (std::size_t column = 0; column < rows[row].size(); ++column)
        if (rows[row][column] == '#')
          font[glyphs_at + (glyph * height + row) * row_bytes + column / 8] |= 0x80 >> column % 8;
  if (!table.empty()) {
    for (int glyph = 0; glyph < count; ++glyph) {
      if (glyph < static_cast<int>(table.size()))
        for (const std::uint32_t code_point : table[glyph]) {
          // UTF-8, as PSF2 tables hold it.
          if (code_point < 0x80) {
            font.push_back(static_cast<std::uint8_t>(code_point));
          } else if (code_point < 0x800) {
            font.push_back(static_cast<std::uint8_t>(0xC0 | code_point >> 6));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point & 0x3F)));
          } else if (code_point < 0x10000) {
            font.push_back(static_cast<std::uint8_t>(0xE0 | code_point >> 12));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point >> 6 & 0x3F)));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point & 0x3F)));
          } else {
            font.push_back(static_cast<std::uint8_t>(0xF0 | code_point >> 18));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point >> 12 & 0x3F)));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point >> 6 & 0x3F)));
            font.push_back(static_cast<std::uint8_t>(0x80 | (code_point & 0x3F)));
          }
        }
      font.push_back(0xFF);
    }
  }
  return font;
}

Bytes gzip(const Bytes& data) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  Bytes out(deflateBound(&stream, data.size()));
  stream.next_in = const_cast<std::uint8_t*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// The failure message of converting the source "src", or "" when it
// converts.
std::string failure(const Bytes& source, const fontprep::Options& options = {}) {
  return failure_of(source, "src", options);
}

// An H 5 rows high standing on the baseline, a g with a descender of 2, a
// dot one row high on the baseline.
// The usage line that follows a mistyped command line.
const std::string usage_line =
    "Usage: fontprep [--codepage NAME] [--baseline ROW] [--crop | --fit | --no-fit] [--strike N] "
    "[--size PX] [--yaff] SOURCE NAME | fontprep --check [--list FILE] [OPTION]... FONT";

// A font of another making, that a conversion named alike replaces.
const std::string earlier_font = kit::build(kit::Fnt::numbered(32, 255, 11));

const Drawn letter_h{'H', {"#...#", "#...#", "#####", "#...#", "#...#"}, 1, 0};
const Drawn letter_g{'g', {".###", "#..#", ".###", "...#", "###."}, 1, -2};

TEST(Prepare, ReadsEveryFormatAndRefusesWhatItCannot) {
  const Bytes good_bdf = bytes_of(bdf({letter_h}));
  const Bytes console = psf(2, 8, {{'H', {"", "#...#", "#...#", "#####", "#...#", "#...#"}}});
  Bytes short_table = psf(2, 8, {}, {{'A'}});
  short_table.resize(short_table.size() - 10);
  const auto with_table_bytes = [](std::vector<std::uint8_t> entry) {
    Bytes font = psf(2, 8, {}, {{'A'}});  // glyph 0 lists A; the rest list nothing
    const std::size_t table = font.size() - 256;
    font.erase(font.begin() + static_cast<std::ptrdiff_t>(table),
               font.begin() + static_cast<std::ptrdiff_t>(table) + 1);
    font.insert(font.begin() + static_cast<std::ptrdiff_t>(table), entry.begin(), entry.end());
    return font;
  };
  const Bytes overlong_table = with_table_bytes({0xC1, 0x88});
  const Bytes surrogate_table = with_table_bytes({0xED, 0xA0, 0x80});
  // The console font with `count` glyphs, those past its 256 blank.
  const auto with_glyphs = [&](std::uint32_t count) {
    Bytes font = console;
    util::put_little_endian(font, 16, 4, count);
    font.resize(32 + std::size_t{count} * 8);
    return font;
  };
  // The console font with the header's field at `at` set to `value`.
  const auto with_header = [&](std::size_t at, std::uint32_t value) {
    Bytes font = console;
    util::put_little_endian(font, at, 4, value);
    return font;
  };
  // Only the header says so: every byte of the count is read.
  const Bytes huge_count = with_header(16, (1 << 24) + 1);
  Bytes psf1_512 = psf(1, 8, {{'H', {"", "#...#", "#...#", "#####", "#...#", "#...#"}}});
  psf1_512[2] |= 0x01;  // 512 glyphs, the second 256 blank
  psf1_512.resize(psf1_512.size() + 256 * 8);
  Bytes wrong_size = psf(2, 8, {});
  wrong_size[20] = 9;  // bytes per glyph that 8 x 8 pixels do not make
  Bytes vector_fnt(200, 0);
  vector_fnt[1] = 0x02;
  vector_fnt[66] = 1;
  Bytes zeros_gzipped = gzip(Bytes((64 << 20) + 1, 0));
  Bytes cut_gzip = gzip(good_bdf);
  cut_gzip.resize(cut_gzip.size() / 2);

  const std::string no_format =
      "src is in no format fontprep reads (PSF1, PSF2, BDF, PCF, Windows FNT 2.0 or 3.0, .fon, "
      "TrueType, OpenType, WOFF, yaff, Unifont .hex; any of them gzip-compressed)";

  // An expected failure that ends in ": " goes on with FreeType's reason.
  struct Case {
    const char* what;
    Bytes source;
    std::string failure;
    fontprep::Options options{};
  };
  const std::vector<Case> cases = {
      {"BDF", good_bdf, ""},
      {"gzip-compressed BDF", gzip(good_bdf), ""},
      {"PSF2", console, ""},
      {"PSF1", psf(1, 8, {{'H', {"", "#...#", "#...#", "#####", "#...#", "#...#"}}}), ""},
      {"empty", {}, no_format},
      {"text", bytes_of("hello\n"), no_format},
      {"TrueType cut short", bytes_of("\0\1\0\0 and more"s), "src is damaged: "},
      {"OpenType cut short", bytes_of("OTTO and more"), "src is damaged: "},
      {"collection cut in its header", bytes_of("ttcf\0\1\0\0"s), "src is damaged: "},
      // A collection of no fonts is read by FreeType, which finds it broken.
      {"collection of no fonts", bytes_of("ttcf\0\1\0\0\0\0\0\0"s + std::string(64, '\0')),
       "src is damaged: broken table"},
      // Its one font, at byte 16, is not even the start of one.
      {"collection of a font that is none",
       bytes_of("ttcf\0\1\0\0\0\0\0\1\0\0\0\x10junk"s + std::string(512, '\0')),
       "src is damaged: its font 1 is no TrueType or OpenType font"},
      {"vector FNT", vector_fnt,
       "src is a vector font; fontprep reads bitmap and outline fonts only"},
      {"PSF2 cut in its glyphs", Bytes(console.begin(), console.begin() + 100),
       "src is damaged: its glyphs end early"},
      {"PSF1 cut in its header", {0x36, 0x04, 0}, "src is damaged: its header ends early"},
      {"PSF1 of glyphs 0 rows high",
       {0x36, 0x04, 0, 0},
       "src is damaged: its glyph size is out of range"},
      {"PSF2 cut in its header",
       {0x72, 0xB5, 0x4A, 0x86, 0},
       "src is damaged: its header ends early"},
      {"PSF2 of a wrong glyph size", wrong_size, "src is damaged: its glyph size is out of range"},
      {"PSF2 of 65536 glyphs", with_glyphs(65536), ""},
      {"PSF2 of 65537 glyphs", with_glyphs(65537),
       "src is damaged: its glyph count is out of range"},
      {"PSF2 of 2 to the 24th glyphs and 1", huge_count,
       "src is damaged: its glyph count is out of range"},
      {"PSF1 of 512 glyphs", psf1_512, ""},
      // Glyph 'H' follows the 72 glyphs the header counts: it is no glyph.
      {"PSF2 of 72 glyphs and more bytes", with_header(16, 'H'),
       "src has no H to find its baseline from (use --baseline)"},
      {"PSF2 header of 31 bytes", with_header(8, 31),
       "src is damaged: its header size is out of range"},
      {"PSF2 header past the end", with_header(8, static_cast<std::uint32_t>(console.size() + 1)),
       "src is damaged: its header size is out of range"},
      // Glyphs up to 256 pixels across are taken, wider ones are not.
      {"PSF2 256 pixels wide", psf(2, 8, {}, {}, 256),
       "src has no H to find its baseline from (use --baseline)"},
      {"PSF2 257 pixels wide", psf(2, 8, {}, {}, 257),
       "src is damaged: its glyph size is out of range"},
      {"a glyph 1024 pixels from its origin",
       bytes_of(bdf({letter_h, {'A', {"#########"}, 1024, 0}})),
       "Glyphs would lose pixels outside columns 0 to 7: A (use --crop, or drop --no-fit)",
       {.fit = false}},
      {"a glyph whose top is 1024 pixels up",
       bytes_of(bdf({letter_h, {'A', {"#"}, 0, 1023}})),
       "Glyphs would lose pixels outside rows 2 to 10: A: the glyphs span 1024 rows, from the top "
       "of A to the bottom of H (use --crop, or drop --no-fit)",
       {.fit = false}},
      {"a glyph 1025 pixels from its origin", bytes_of(bdf({letter_h, {'A', {"#"}, 1025, 0}})),
       "src is damaged: a glyph lies more than 1024 pixels from its origin"},
      {"PSF2 table cut short", short_table, "src is damaged: its Unicode table ends early"},
      // "H" written in two bytes would put another glyph on the H.
      {"PSF2 table with overlong UTF-8", overlong_table,
       "src is damaged: its Unicode table holds bytes that are not UTF-8"},
      {"PSF2 table with a surrogate", surrogate_table,
       "src is damaged: its Unicode table holds bytes that are not UTF-8"},
      {"gzip cut short", cut_gzip, "src is damaged: its gzip data is broken or ends early"},
      {"gzip bomb", zeros_gzipped, "src is larger than 64 MiB uncompressed"},
      // Read whole, and then found to be no font.
      {"exactly 64 MiB uncompressed", gzip(Bytes(64 << 20, 0)), no_format},
      {"BDF without glyphs' end", bytes_of(bdf({letter_h}).substr(0, 300)), "src is damaged: "},
      {"BDF asked for a second font",
       good_bdf,
       "src holds 1 font: there is no font 2 to pick with --strike",
       {.strike = 2}},
      {"unknown code page", good_bdf, "Unknown code page NOSUCH", {.codepage = "NOSUCH"}},
      // An A all above the baseline on row 2: no row of it is kept, cut or
      // fitted, and a font of blank glyphs is no font.
      {"no ink kept, cropped",
       bytes_of(bdf({{'A', {"#"}, 0, 3}})),
       "src keeps no ink in rows 2 to 10 for any code from 33 to 255",
       {.baseline = 2, .crop = true}},
      {"no ink kept, fitted",
       bytes_of(bdf({{'A', {"#"}, 0, 3}})),
       "src keeps no ink in rows 2 to 10 for any code from 33 to 255",
       {.baseline = 2, .fit = true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string got = failure(test.source, test.options);
    if (test.failure.ends_with(": "))
      EXPECT_TRUE(got.starts_with(test.failure)) << got;
    else
      EXPECT_EQ(got, test.failure);
  }
}

// Glyphs keep their place relative to the baseline and the origin: the
// lowest row of H on row B, descenders below it, column 0 at the pen.
TEST(Prepare, PlacesGlyphsOnTheBaselineAndTheOrigin) {
  const std::vector<std::string> h = {".#...#..", ".#...#..", ".#####..", ".#...#..", ".#...#.."};
  const std::vector<std::string> g = {"..###...", ".#..#...", "..###...", "....#...", ".###...."};
  const Drawn dot{'.', {"#"}, 3, 0};
  struct Case {
    const char* what;
    std::vector<Drawn> glyphs;
    fontprep::Options options;
    int ascent;  // B + 1
    int code;
    std::vector<std::string> cell;
    std::vector<std::string> notes{};
  };
  const std::vector<Case> cases = {
      // H needs B >= 6, g B <= 8: of the rows that lose nothing, 8 is nearest 9.
      {"H", {letter_h, letter_g}, {}, 9, 'H', drawn_at(4, h)},
      {"g", {letter_h, letter_g}, {}, 9, 'g', drawn_at(6, g)},
      {"every row loses nothing", {dot}, {}, 10, '.', drawn_at(9, {"...#...."})},
      // A pixel 2 rows under the baseline and one 8 rows over it: rows 2 to 8
      // and row 10 each lose one, row 9 two; of 8 and 10, the upper.
      {"rows equally near 9",
       {{'!', {"#"}, 0, -2}, {'"', {"#"}, 0, 8}},
       {.crop = true},
       9,
       '!',
       drawn_at(10, {"#......."}),
       {"Pixels cropped: \" 1"}},
      {"baseline given", {letter_h}, {.baseline = 6}, 7, 'H', drawn_at(2, h)},
      // Only the signs 33 to 126 decide it: rows 4 to 6 would keep more of
      // the glyph at 127, drawn far below.
      {"127 left out",
       {letter_h, {'\x7F', {"#", "#", "#", "#", "#"}, 0, -6}},
       {.crop = true},
       10,
       'H',
       drawn_at(5, h),
       {"Pixels cropped: 0x7F 5"}},
      {"cropped below",
       {letter_h, letter_g},
       {.baseline = 10, .crop = true},
       11,
       'g',
       drawn_at(8, {g[0], g[1], g[2]}),
       {"Pixels cropped: g 4"}},
      {"moved right into the cell",
       {{'(', {"###"}, -2, 0}},
       {},
       10,
       '(',
       drawn_at(9, {"###....."})},
      {"moved left into the cell", {{')', {"####"}, 6, 0}}, {}, 10, ')', drawn_at(9, {"....####"})},
      // As wide as the cell: moved, not cropped.
      {"as wide as the cell, moved right",
       {{'[', {"########"}, -1, 0}},
       {},
       10,
       '[',
       drawn_at(9, {"########"})},
      {"as wide as the cell, moved left",
       {{']', {"########"}, 1, 0}},
       {},
       10,
       ']',
       drawn_at(9, {"########"})},
      {"too wide, cropped",
       {{'W', {"#########"}, 0, 0}},
       {.crop = true},
       10,
       'W',
       drawn_at(9, {"########"}),
       {"Pixels cropped: W 1"}},
      // The top row kept, 8 rows over the baseline on row 10.
      {"too wide on the top row, cropped",
       {{'W', {"#########"}, 0, 8}},
       {.baseline = 10, .crop = true},
       11,
       'W',
       drawn_at(2, {"########"}),
       {"Pixels cropped: W 1"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const fontprep::Prepared prepared =
        fontprep::convert(bytes_of(bdf(test.glyphs)), "src", test.options);
    EXPECT_EQ(prepared.fnt[74], test.ascent);
    EXPECT_EQ(drawn_cell(prepared.fnt, test.code), test.cell);
    std::vector<std::string> notes = prepared.notes;
    std::erase_if(notes, [](const std::string& note) {
      return note.starts_with("No glyph") || note.starts_with("Baseline on row");
    });
    EXPECT_EQ(notes, test.notes);
  }
}

// With --no-fit, glyphs that would lose pixels are named, with what helps;
// without it, the same font is fitted, and a note says why.
TEST(Prepare, NamesTheGlyphsThatWouldLosePixels) {
  const Drawn tall{'|', {"#", "#", "#", "#", "#", "#", "#", "#", "#", "#"}, 0, -1};
  const Drawn wide{0xE9, {"#########"}, 0, 0};
  std::vector<Drawn> many;
  for (int code = '!'; code <= '~'; ++code) many.push_back({code, tall.rows, 0, 0});
  // `tall` glyphs from ! on, and `wide` ones from a on: the wide ones are
  // named while the line stays within 200 characters.
  const auto tall_and_wide = [&](int tall_count, int wide_count) {
    std::vector<Drawn> glyphs = {letter_h};
    for (int code = '!'; code < '!' + tall_count; ++code) glyphs.push_back({code, tall.rows, 0, 0});
    for (int code = 'a'; code < 'a' + wide_count; ++code) glyphs.push_back({code, wide.rows, 0, 0});
    return glyphs;
  };
  struct Case {
    const char* what;
    std::vector<Drawn> glyphs;
    fontprep::Options options;
    std::string failure;
    std::string fitted;  // the note of the font made without --no-fit
  };
  const std::vector<Case> cases = {
      // Only a baseline that some row keeps every pixel on is suggested, the
      // one of them nearest row 9.
      {"descender under a given baseline",
       {letter_h, letter_g},
       {.baseline = 10},
       "Glyphs would lose pixels outside rows 2 to 10: g (use --baseline 8 or --crop, or drop "
       "--no-fit)",
       "Fitted, as g would lose pixels outside rows 2 to 10"},
      // Blank rows in a glyph's box are no ink: g is the g above.
      {"blank rows around a descender",
       {letter_h, {'g', {"....", ".###", "#..#", ".###", "...#", "###.", "....", "...."}, 1, -4}},
       {.baseline = 10},
       "Glyphs would lose pixels outside rows 2 to 10: g (use --baseline 8 or --crop, or drop "
       "--no-fit)",
       "Fitted, as g would lose pixels outside rows 2 to 10"},
      // The baseline is chosen by the ASCII signs: H alone puts it on row 9,
      // where an É 9 rows high loses its top row; row 10 keeps it.
      {"a letter beyond ASCII taller than the chosen baseline keeps",
       {letter_h, {0xC9, std::vector<std::string>(9, "#"), 0, 0}},
       {},
       "Glyphs would lose pixels outside rows 2 to 10: 0xC9 (use --baseline 10 or --crop, or drop "
       "--no-fit)",
       "Fitted, as 0xC9 would lose pixels outside rows 2 to 10"},
      {"taller than 9 rows",
       {letter_h, letter_g, tall},
       {},
       "Glyphs would lose pixels outside rows 2 to 10: |: the glyphs span 11 rows, from the top "
       "of | to the bottom of g (use --crop, or drop --no-fit)",
       "Fitted, as the glyphs span 11 rows, from the top of | to the bottom of g"},
      {"wider than 8 columns",
       {letter_h, wide},
       {},
       "Glyphs would lose pixels outside columns 0 to 7: 0xE9 (use --crop, or drop --no-fit)",
       "Fitted, as 1 glyph is wider than 8 columns"},
      // A baseline row would keep g whole, but not the wide É: both are
      // named, and no baseline is offered that would then be refused.
      {"too low and too wide",
       {letter_h, letter_g, wide},
       {.baseline = 10},
       "Glyphs would lose pixels outside rows 2 to 10: g, and outside columns 0 to 7: 0xE9 (use "
       "--crop, or drop --no-fit)",
       "Fitted, as g would lose pixels outside rows 2 to 10, and 1 glyph is wider than 8 columns"},
      // Nine rows above the baseline: --baseline would need row 11.
      {"ink where no baseline row keeps it",
       {{'A', {"#"}, 0, 9}},
       {},
       "Glyphs would lose pixels outside rows 2 to 10: A (use --crop, or drop --no-fit)",
       "Fitted, as A would lose pixels outside rows 2 to 10"},
      {"wide ones named within 200 characters",
       tall_and_wide(21, 20),
       {},
       "Glyphs would lose pixels outside rows 2 to 10: ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 "
       "and 1 more, and outside columns 0 to 7: a b c d e f g h i j k l m n o p q r s t (use "
       "--crop, or drop --no-fit)",
       "Fitted, as the glyphs span 10 rows, from the top of ! to the bottom of !, and 20 glyphs "
       "are wider than 8 columns"},
      {"wide ones counted past 200",
       tall_and_wide(30, 21),
       {},
       "Glyphs would lose pixels outside rows 2 to 10: ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 "
       "and 10 more, and 21 outside columns 0 to 7 (use --crop, or drop --no-fit)",
       "Fitted, as the glyphs span 10 rows, from the top of ! to the bottom of !, and 21 glyphs "
       "are wider than 8 columns"},
      // The first code with ink, alone, is ink enough for a font.
      {"! alone, ten rows high",
       {{'!', tall.rows, 0, 0}},
       {},
       "Glyphs would lose pixels outside rows 2 to 10: !: the glyphs span 10 rows, from the top of "
       "! to the bottom of ! (use --crop, or drop --no-fit)",
       "Fitted, as the glyphs span 10 rows, from the top of ! to the bottom of !"},
      // Every ASCII sign ten rows high: a few are named, and a count.
      {"many glyphs",
       many,
       {},
       "Glyphs would lose pixels outside rows 2 to 10: ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 "
       "and 74 more: the glyphs span 10 rows, from the top of ! to the bottom of ! (use --crop, or "
       "drop --no-fit)",
       "Fitted, as the glyphs span 10 rows, from the top of ! to the bottom of !"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    fontprep::Options refusing = test.options;
    refusing.fit = false;
    EXPECT_EQ(failure(bytes_of(bdf(test.glyphs)), refusing), test.failure);
    EXPECT_LE(test.failure.size(), 200u);
    const std::vector<std::string> notes =
        fontprep::convert(bytes_of(bdf(test.glyphs)), "src", test.options).notes;
    EXPECT_NE(std::ranges::find(notes, test.fitted), notes.end())
        << ::testing::PrintToString(notes);
  }
}

// A font that loses nothing is the same font fitted or not, and cropped;
// what fitting cannot choose from is refused.
TEST(Prepare, FitChangesNothingThatFits) {
  const Bytes source = bytes_of(bdf({letter_h, letter_g}));
  for (const std::optional<int> baseline : {std::optional<int>(), std::optional<int>(8)}) {
    const fontprep::Prepared plain =
        fontprep::convert(source, "src", {.baseline = baseline, .fit = false});
    for (const fontprep::Options& options :
         {fontprep::Options{.baseline = baseline},
          fontprep::Options{.baseline = baseline, .crop = true}}) {
      const fontprep::Prepared made = fontprep::convert(source, "src", options);
      EXPECT_EQ(made.fnt, plain.fnt);
      EXPECT_EQ(made.notes, plain.notes);
    }
  }
  // It chooses from at most 128 rows or columns: a glyph 128 high or wide
  // is taken, a taller one, or glyphs spread farther, are refused by name.
  EXPECT_EQ(failure(bytes_of(bdf({letter_h, {'|', std::vector<std::string>(128, "#"), 0, 0}})),
                    {.fit = true}),
            "");
  const std::vector<std::string> h = {"", "#...#", "#...#", "#####", "#...#", "#...#"};
  EXPECT_EQ(failure(psf(2, 8, {{'H', h}, {'_', {std::string(128, '#')}}}, {}, 128), {.fit = true}),
            "");
  const Drawn towering{'|', std::vector<std::string>(129, "#"), 0, 0};
  const Drawn high{'^', {"#"}, 0, 100}, low{'_', {"#"}, 0, -100};
  EXPECT_EQ(failure(bytes_of(bdf({letter_h, towering})), {.fit = true}),
            "src has glyphs larger than fitting takes, 128 pixels (use --crop)");
  EXPECT_EQ(failure(bytes_of(bdf({letter_h, high, low})), {.fit = true}),
            "src has glyphs spread over more than 128 rows or columns, more than fitting chooses "
            "from (use --crop)");
  EXPECT_EQ(failure(bytes_of(bdf({letter_h, high, low})), {.crop = true}), "");
}

// --fit keeps letters and digits apart, and names those that still lose
// pixels, where any other sign may keep rows of its own instead. Which a
// character is goes by the code page asked for: the letters and digits of
// Latin, Greek, Cyrillic, Hebrew, Arabic and Thai, here the first and last
// of each run that some code page holds, and the signs beside them.
TEST(Prepare, FitTellsLettersFromSigns) {
  struct Case {
    const char* what;
    const char* codepage;
    int code;
    int character;
    bool letter;
  };
  const std::vector<Case> cases = {
      {"À, the first Latin letter past ASCII", "CP1252", 0xC0, 0xC0, true},
      {"¿ before it", "CP1252", 0xBF, 0xBF, false},
      {"× amid the Latin letters", "CP1252", 0xD7, 0xD7, false},
      {"Ö before it", "CP1252", 0xD6, 0xD6, true},
      {"Ø after it", "CP1252", 0xD8, 0xD8, true},
      {"÷ amid the small letters", "CP1252", 0xF7, 0xF7, false},
      {"ö before it", "CP1252", 0xF6, 0xF6, true},
      {"ø after it", "CP1252", 0xF8, 0xF8, true},
      {"ÿ at the last code", "CP1252", 0xFF, 0xFF, true},
      {"Ά, the first Greek letter", "ISO-8859-7", 0xB6, 0x386, true},
      {"΅ before it", "ISO-8859-7", 0xB5, 0x385, false},
      {"Ё, a Cyrillic letter", "CP1251", 0xA8, 0x401, true},
      {"א, the first Hebrew letter", "CP1255", 0xE0, 0x5D0, true},
      {"ת, the last", "CP1255", 0xFA, 0x5EA, true},
      {"؟ before the Arabic letters", "CP1256", 0xBF, 0x61F, false},
      {"ي, the last of them", "CP1256", 0xED, 0x64A, true},
      {"ً, a mark after it", "CP1256", 0xF0, 0x64B, false},
      {"٠, the first Arabic digit", "CP1046", 0xB0, 0x660, true},
      {"٩, the last", "CP1046", 0xB9, 0x669, true},
      {"٪ after it", "ISIRI-3342", 0xA5, 0x66A, false},
      {"ก, the first Thai letter", "TIS-620", 0xA1, 0xE01, true},
      {"ฮ, the last", "TIS-620", 0xCE, 0xE2E, true},
      {"ฯ after it", "TIS-620", 0xCF, 0xE2F, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Eleven rows high: two of its rows must go.
    const Drawn tall{test.character, std::vector<std::string>(11, "#"), 0, -1};
    const std::vector<std::string> notes =
        fontprep::convert(bytes_of(bdf({letter_h, tall})), "src",
                          {.codepage = test.codepage, .fit = true})
            .notes;
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", test.code);
    const std::string said =
        (test.letter ? "Letters and digits that still lose pixels: " : "Rows of their own: ") +
        std::string(code);
    EXPECT_NE(std::ranges::find(notes, said), notes.end()) << ::testing::PrintToString(notes);
  }
}

// Code c gets the glyph of the character that c is in the code page asked
// for, found through what the source says its glyphs are.
TEST(Prepare, MapsCodesThroughTheCodePage) {
  const std::vector<std::string> h = {"#...#", "#...#", "#####", "#...#", "#...#"};
  // Console fonts whose glyph 0xE9 is a mark on column 0, glyph 0x80 on
  // column 1, glyph 0x82 on column 2: the mark on the baseline row, the
  // row of H's lowest ink.
  const std::vector<std::pair<int, std::vector<std::string>>> cells = {
      {'H', {"", "", h[0], h[1], h[2], h[3], h[4]}}, {0xE9, {"", "", "", "", "", "", "#......."}},
      {0x80, {"", "", "", "", "", "", ".#......"}},  {0x82, {"", "", "", "", "", "", "..#....."}},
      {0x10, {"", "", "", "", "", "", "...#...."}},  {0x11, {"", "", "", "", "", "", "....#..."}},
      {0x12, {"", "", "", "", "", "", ".....#.."}},
  };
  std::vector<std::vector<std::uint32_t>> table(256);
  table['H'] = {'H'};
  table[0xE9] = {0xE9};    // é
  table[0x80] = {0x20AC};  // €
  table[0x82] = {0x201A};  // ‚
  table[0x10] = {0xFF};    // ÿ, whose code the table's terminator byte shares
  // A character of 4 bytes, U+10400, whose first 3 would read as U+0410,
  // the Cyrillic A, then one that follows it on the same glyph: Б.
  table[0x11] = {0x10400};
  table[0x12] = {0x10400, 0x411};
  const Bytes unicode_console = psf(2, 8, cells, table);
  const Bytes plain_console = psf(2, 8, cells);
  const Bytes plain_console_1 = psf(1, 8, cells);
  const auto marks = [](int column) {
    std::string row = "........";
    row[column] = '#';
    return drawn_at(9, {row});
  };
  const std::vector<Drawn> latin1 = {{'H', h, 0, 0}, {0xE9, {"#"}, 0, 0}, {0x80, {".#"}, 0, 0}};
  const std::string unknown_note =
      "src does not say which characters its glyphs show: code c gets its glyph c";
  struct Case {
    const char* what;
    Bytes source;
    std::string codepage;
    int code;
    std::vector<std::string> cell;
    std::vector<std::string> notes{};
  };
  const std::vector<Case> cases = {
      {"Unicode table, é in CP1252", unicode_console, "CP1252", 0xE9, marks(0)},
      {"Unicode table, € in CP1252", unicode_console, "CP1252", 0x80, marks(1)},
      {"Unicode table, é in CP437", unicode_console, "CP437", 0x82, marks(0)},
      {"Unicode table, Θ in CP437", unicode_console, "CP437", 0xE9, blank_cell},
      {"Unicode table, ÿ in CP1252", unicode_console, "CP1252", 0xFF, marks(3)},
      {"Unicode table, no А in CP1251", unicode_console, "CP1251", 0xC0, blank_cell},
      {"Unicode table, Б after a 4-byte character", unicode_console, "CP1251", 0xC1, marks(5)},
      {"no table: glyph c as it stands", plain_console, "CP1252", 0x82, marks(2), {unknown_note}},
      {"PSF1 without table", plain_console_1, "CP437", 0x80, marks(1), {unknown_note}},
      {"ISO-8859-1 source in its own code page", bytes_of(bdf(latin1, "ISO8859-1")), "ISO-8859-1",
       0x80, marks(1)},
      {"ISO-8859-1 source recoded: no €", bytes_of(bdf(latin1, "ISO8859-1")), "CP1252", 0x80,
       blank_cell},
      {"ISO-8859-1 source recoded: é", bytes_of(bdf(latin1, "ISO8859-1")), "CP1252", 0xE9,
       marks(0)},
      // IBM and Microsoft character sets are named as iconv names them.
      {"IBM-CP437 source recoded: é",
       bytes_of(bdf({{'H', h, 0, 0}, {0x82, {"#"}, 0, 0}}, "IBM-CP437")), "CP1252", 0xE9, marks(0)},
      {"MICROSOFT-CP1251 source recoded: А",
       bytes_of(bdf({{'H', h, 0, 0}, {0xC0, {"#"}, 0, 0}}, "MICROSOFT-CP1251")), "KOI8-R", 0xE1,
       marks(0)},
      // Unicode by any name X11 fonts give it, in any case.
      {"lowercase iso10646", bytes_of(bdf(latin1, "iso10646-1")), "CP1252", 0xE9, marks(0)},
      {"UCS-4", bytes_of(bdf({{'H', h, 0, 0}, {0xE9, {"#"}, 0, 0}}, "UCS-4")), "CP1252", 0xE9,
       marks(0)},
      // iconv holds back a letter of these code pages until it knows that
      // no combining mark follows; each is a letter all the same.
      {"Hebrew in CP1255", bytes_of(bdf({{'H', h, 0, 0}, {0x5EA, {"#"}, 0, 0}})), "CP1255", 0xFA,
       marks(0)},
      {"Vietnamese in CP1258", bytes_of(bdf({{'H', h, 0, 0}, {0x102, {"#"}, 0, 0}})), "CP1258",
       0xC3, marks(0)},
      {"unknown character set",
       bytes_of(bdf(latin1, "NOSUCH-SET")),
       "CP437",
       0x80,
       marks(1),
       {unknown_note}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const fontprep::Prepared prepared =
        fontprep::convert(test.source, "src", {.codepage = test.codepage});
    EXPECT_EQ(drawn_cell(prepared.fnt, test.code), test.cell);
    std::vector<std::string> notes = prepared.notes;
    std::erase_if(notes, [](const std::string& note) {
      return note.starts_with("No glyph") || note.starts_with("Baseline on row");
    });
    EXPECT_EQ(notes, test.notes);
  }
}

// Rows of glyphs more than 8 pixels wide take whole bytes each: a glyph 10
// pixels wide takes 2 bytes a row, the second holding pixels 8 and 9.
TEST(Prepare, ReadsConsoleGlyphsWiderThanAByte) {
  const std::vector<std::string> h = {"..#...#...", "..#...#...", "..#####...", "..#...#...",
                                      "..#...#..."};
  for (const int width : {10, 12, 16}) {
    SCOPED_TRACE(width);
    const Bytes console =
        psf(2, 8,
            {{'H', {"", "", h[0], h[1], h[2], h[3], h[4]}}, {'I', {"", "", "", "", "", "", "..#"}}},
            {}, width);
    const fontprep::Prepared prepared = fontprep::convert(console, "src", {});
    EXPECT_EQ(drawn_cell(prepared.fnt, 'H'),
              drawn_at(5, {"..#...#.", "..#...#.", "..#####.", "..#...#.", "..#...#."}));
    EXPECT_EQ(drawn_cell(prepared.fnt, 'I'), drawn_at(9, {"..#....."}));
  }
  // Bits past the glyph's width, the padding of its rows, are no ink.
  const Bytes padded = psf(
      2, 8, {{'H', {"", "", "#...####", "#...####", "########", "#...####", "#...####"}}}, {}, 5);
  EXPECT_EQ(drawn_cell(fontprep::convert(padded, "src", {}).fnt, 'H'),
            drawn_at(5, {"#...#...", "#...#...", "#####...", "#...#...", "#...#..."}));
}

// A console font's table may follow a glyph's characters with sequences of
// characters it shows combined; those map to nothing.
TEST(Prepare, ConsoleTablesLeaveSequencesUnmapped) {
  const std::vector<std::string> h = {"", "#...#", "#...#", "#####", "#...#", "#...#"};
  for (const int version : {1, 2}) {
    SCOPED_TRACE(version);
    Bytes font = psf(version, 8, {{1, h}});
    // A table follows the 256 glyphs: PSF1's of 16 bits a character, PSF2's
    // of UTF-8. Glyph 1 is H, and after the separator the sequence X, U+0301.
    if (version == 1) {
      font[2] = 0x02;
      const auto put = [&](std::uint16_t value) {
        font.push_back(value & 0xFF);
        font.push_back(value >> 8);
      };
      for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 1) put('H'), put(0xFFFE), put('X'), put(0x301);
        put(0xFFFF);
      }
    } else {
      font[12] = 1;  // its flags
      for (int glyph = 0; glyph < 256; ++glyph) {
        if (glyph == 1) font.insert(font.end(), {'H', 0xFE, 'X', 0xCC, 0x81});
        font.push_back(0xFF);
      }
    }
    const fontprep::Prepared made = fontprep::convert(font, "src", {});
    EXPECT_EQ(drawn_cell(made.fnt, 'H'),
              drawn_at(5, {"#...#...", "#...#...", "#####...", "#...#...", "#...#..."}));
    EXPECT_EQ(drawn_cell(made.fnt, 'X'), blank_cell);
  }
}

// The code page asked for is the one the font's character set names.
TEST(Prepare, NamesTheCodePageInTheCharacterSet) {
  for (const auto& [codepage, charset] : {std::pair{"CP1252", 0}, std::pair{"CP1251", 204},
                                          std::pair{"CP437", 255}, std::pair{"KOI8-R", 255}}) {
    const Bytes font =
        fontprep::convert(bytes_of(bdf({letter_h})), "src", {.codepage = codepage}).fnt;
    EXPECT_EQ(font.at(85), charset) << codepage;
    EXPECT_EQ(fnt::check(font), std::vector<std::string>{}) << codepage;
  }
}

TEST(Prepare, ListsTheCodesLeftBlank) {
  const auto prepared = fontprep::convert(bytes_of(bdf({letter_h, {-1, {"#"}, 0, 0}})), "src", {});
  std::string blanks =
      "No glyph, left blank: 0x20 ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 5 6 7 8";
  EXPECT_TRUE(prepared.notes.at(1).starts_with(blanks)) << prepared.notes.at(1);
  EXPECT_EQ(prepared.notes.at(1).find(" H "), std::string::npos);
  // The list is cut where the next code would take it past 160 characters.
  const auto spaced = fontprep::convert(bytes_of(bdf({letter_h, {' ', {"."}, 0, 0}})), "src", {});
  EXPECT_EQ(
      spaced.notes.at(1),
      "No glyph, left blank: ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 5 6 7 8 9 : ; < = > ? @ "
      "A B C D E F G I J K L M N O P Q R S T U V W X Y Z [ \\ ] ^ _ ` a b c d e f g h i j k l "
      "m n o p q and 142 more");
  for (int code = 32; code <= 255; ++code)
    if (code != 'H') {
      EXPECT_EQ(drawn_cell(prepared.fnt, code), blank_cell) << code;
    }
}

// A glyph of width 0 in an FNT font, as FontForge writes for a code it has no
// glyph for, is no glyph; its neighbours are read as ever.
TEST(Prepare, FntGlyphsOfWidth0AreAbsent) {
  kit::Fnt font{
      .first = 'A', .last = 'H', .glyphs = std::vector<std::string>(8, std::string(12, '\0'))};
  font.glyphs['H' - 'A'] = "\0\0\0\x44\x44\x44\x7C\x44\x44\x44\0\0"s;
  font.glyphs['B' - 'A'] = "\0\0\0\x78\x44\x78\x44\x44\x78\0\0\0"s;
  std::string bytes = kit::build(font);
  bytes[fnt::header_size_2 + ('A' - 'A') * fnt::entry_size_2] = 0;  // A's width
  bytes[fnt::header_size_2 + ('G' - 'A') * fnt::entry_size_2] = 0;
  const auto prepared = fontprep::convert(bytes_of(bytes), "forge.fnt", {});
  std::string blanks =
      "No glyph, left blank: 0x20 ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 5 6 7 8 9 : ; < = > ? @ "
      "A G I J";
  EXPECT_TRUE(prepared.notes.back().starts_with(blanks)) << prepared.notes.back();
  // H and B as drawn, B's foot a row above H's.
  EXPECT_EQ(drawn_cell(prepared.fnt, 'H'),
            (std::vector<std::string>{"........", "........", "........", "........", ".#...#..",
                                      ".#...#..", ".#...#..", ".#####..", ".#...#..", ".#...#..",
                                      ".#...#..", "........"}));
  EXPECT_EQ(drawn_cell(prepared.fnt, 'B'),
            (std::vector<std::string>{"........", "........", "........", "........", ".####...",
                                      ".#...#..", ".####...", ".#...#..", ".#...#..", ".####...",
                                      "........", "........"}));
}

TEST(Prepare, ConsoleFontWithoutHNeedsABaseline) {
  const Bytes console = psf(2, 8, {{'I', {"", "", "#", "#", "#", "#", "#"}}});
  EXPECT_EQ(failure(console), "src has no H to find its baseline from (use --baseline)");
  // Given a baseline, the cell's bottom row goes on it.
  const auto prepared = fontprep::convert(console, "src", {.baseline = 8});
  EXPECT_EQ(drawn_cell(prepared.fnt, 'I'),
            drawn_at(3, {"#.......", "#.......", "#.......", "#.......", "#.......", "........"}));
}

class Fontprep : public FontprepRun {};

// From a source font to glyph records: glyphpick keeps rows 2 to 10 of
// each glyph, rows 4, 6 and 7 twice.
TEST_F(Fontprep, MakesAFontGlyphpickReadsRight) {
  dir.write("src.bdf", bdf({letter_h, letter_g}));
  EXPECT_EQ(
      run({"src.bdf", "drawn"}),
      (kit::Outcome{.err = "Baseline on row 8 (the source's own baseline, on the row fontprep "
                           "chose)\n"
                           "No glyph, left blank: 0x20 ! \" # $ % & ' ( ) * + , - . / 0 1 2 3 "
                           "4 5 6 7 8 9 : ; < = > ? @ A B C D E F G I J K L M N O P Q R S T U "
                           "V W X Y Z [ \\ ] ^ _ ` a b c d e f h i j k l m n o p and 143 more\n",
                    .status = 0}));
  EXPECT_EQ(run({"--check", "drawn"}),
            (kit::Outcome{.out = "drawn.fnt is ready for glyphpick\n", .status = 0}));
  dir.write("vfon.txt", "Hg");
  ASSERT_EQ(kit::run({.program = GLYPHPICK, .args = {"drawn"}}, dir.path()).status, 0);
  // H: rows 4 to 8; g: rows 6 to 10. Rows 2 to 10 become 12.
  const std::string h = "\x00\x00\x44\x44\x44\x7C\x7C\x44\x44\x44\x00\x00"s;
  const std::string g = "\x00\x00\x00\x00\x00\x38\x38\x48\x48\x38\x08\x70"s;
  EXPECT_EQ(dir.read("vexol.fon"), h + g);
}

// "-" is standard input, read whole and told by its bytes as a file is.
TEST_F(Fontprep, ReadsTheSourceFromStandardInput) {
  const std::string source = bdf({letter_h, letter_g});
  const Bytes gzipped = gzip(Bytes(source.begin(), source.end()));
  dir.write("src.bdf", source);
  const kit::Outcome from_file = run({"src.bdf", "from_file"});
  ASSERT_EQ(from_file.status, 0);
  const struct {
    const char* what;
    std::string input;
    kit::Outcome outcome;
  } cases[] = {
      {"a BDF font", source, from_file},
      {"gzipped", std::string(gzipped.begin(), gzipped.end()), from_file},
      {"no font",
       "no font\n",
       {.err = "standard input is in no format fontprep reads (PSF1, PSF2, BDF, PCF, Windows FNT "
               "2.0 or 3.0, .fon, TrueType, OpenType, WOFF, yaff, Unifont .hex; any of them "
               "gzip-compressed)\n",
        .status = 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(dir / "piped.fnt");
    EXPECT_EQ(
        kit::run({.program = FONTPREP, .args = {"-", "piped"}, .input = test.input}, dir.path()),
        test.outcome);
    EXPECT_EQ(dir.read("piped.fnt"),
              test.outcome.status == 0 ? dir.read("from_file.fnt") : std::nullopt);
  }
}

// A name of 400 characters and more, in folders five deep, is shown to 100
// bytes, and shorter where a line would pass 200 characters, keeping its
// start and its end.
TEST_F(Fontprep, LongNamesAreShortenedWithinLinesOf200) {
  std::string folder;
  for (const char c : {'a', 'b', 'c', 'd', 'e'}) folder += std::string(90, c) + "/";
  std::filesystem::create_directories(dir / folder);
  std::string tall = "'H':\n";
  for (int row = 0; row < 14; ++row) tall += row == 7 ? "    @@@@@@@@\n" : "    @......@\n";
  dir.write(folder + "tall.yaff", tall);
  dir.write(folder + "src.bdf", bdf({letter_h, letter_g}));
  const Bytes without_h = psf(2, 8, {});
  dir.write(folder + "noh.psf", std::string(without_h.begin(), without_h.end()));
  const Bytes plain = psf(2, 8, {{'H', {"", "#...#", "#...#", "#####", "#...#", "#...#"}}});
  dir.write(folder + "plain.psf", std::string(plain.begin(), plain.end()));
  // The folder's start and end, as many of each as the line holds, and a
  // file in it.
  const auto cut = [](std::size_t start, std::size_t end, const std::string& file) {
    return std::string(start, 'a') + "..." + std::string(end, 'e') + "/" + file;
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    kit::Outcome outcome;
  } cases[] = {
      {"a source that is not there",
       {folder + "none.bdf", "made"},
       {.err = "Failed to open source font " + cut(32, 56, "none.bdf") +
               ": No such file or directory\n",
        .status = 1}},
      {"a source without an H",
       {folder + "noh.psf", "made"},
       {.err = cut(32, 57, "noh.psf") + " has no H to find its baseline from (use --baseline)\n",
        .status = 1}},
      {"a note",
       {folder + "plain.psf", "made"},
       {.err = cut(32, 55, "plain.psf") +
               " does not say which characters its glyphs show: code c gets its glyph c\n"
               "Baseline on row 9 (under H, as the source declares none, on the row fontprep "
               "chose)\n",
        .status = 0}},
      {"a NAME in a folder that is not there",
       {folder + "src.bdf", folder + "none/made"},
       {.err = "Failed to write " + cut(32, 51, "none/made.fnt") + ": No such file or directory\n",
        .status = 1}},
      {"a NAME of a folder",
       {folder + "src.bdf", folder},
       {.err = "NAME \"" + cut(32, 64, "") + "\" names no file: fontprep writes NAME.fnt\n" +
               usage_line + "\n",
        .status = 1}},
      // Named twice, by --check.
      {"a font --check converts",
       {"--check", folder + "tall.yaff"},
       {.out = cut(32, 55, "tall.yaff") + " is a yaff text font, not an FNT 2.0 font: fontprep " +
               cut(9, 9, "tall.yaff") + " NAME converts it\n",
        .status = 1}},
      {"a font --check cannot convert",
       {"--check", folder + "noh.psf"},
       {.out = cut(11, 15, "noh.psf") +
               " is a console font, not an FNT 2.0 font, and fontprep cannot convert it: " +
               cut(11, 15, "noh.psf") + " has no H to find its baseline from (use --baseline)\n",
        .status = 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(run(test.args), test.outcome);
    std::istringstream lines(test.outcome.out + test.outcome.err);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 200u) << line;
  }
}

TEST_F(Fontprep, FailsWithOneLineAndWritesNothing) {
  dir.write("drawn.fnt", earlier_font);
  dir.write("src.bdf", bdf({letter_h, letter_g}));
  dir.write("text", "no font\n");
  dir.write("huge.bdf", "");
  std::filesystem::resize_file(dir / "huge.bdf", (64 << 20) + 1);
  dir.write("hebrew.bdf", bdf({{0x5D0, {"##"}, 0, 0}}));
  const std::string usage = usage_line + "\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"no arguments", {}, "fontprep takes a SOURCE and a NAME\n" + usage},
      {"one operand", {"src.bdf"}, "fontprep takes a SOURCE and a NAME\n" + usage},
      {"three operands", {"src.bdf", "drawn", "x"}, "fontprep takes a SOURCE and a NAME\n" + usage},
      {"unknown option", {"--bold", "src.bdf", "drawn"}, "Unknown option --bold\n" + usage},
      {"unknown short option", {"-x", "src.bdf", "drawn"}, "Unknown option -x\n" + usage},
      // The word typed is named, wherever it stands.
      {"a long option with one dash",
       {"-crop", "src.bdf", "drawn"},
       "Unknown option -crop; did you mean --crop?\n" + usage},
      {"one dash after the operands",
       {"src.bdf", "drawn", "-yaff"},
       "Unknown option -yaff; did you mean --yaff?\n" + usage},
      {"a source past 64 MiB", {"huge.bdf", "drawn"}, "huge.bdf is larger than 64 MiB\n"},
      {"ambiguous abbreviation with a value",
       {"--s=3", "src.bdf", "drawn"},
       "Option --s=3 is ambiguous: --strike, --size\n" + usage},
      {"ambiguous abbreviation",
       {"--c", "src.bdf", "drawn"},
       "Option --c is ambiguous: --codepage, --crop, --check\n" + usage},
      {"option without its value",
       {"src.bdf", "drawn", "--strike"},
       "Option --strike needs a value\n" + usage},
      {"value to an option without one",
       {"--crop=yes", "src.bdf", "drawn"},
       "Option --crop=yes takes no value\n" + usage},
      {"--size 0",
       {"--size", "0", "src.bdf", "drawn"},
       "--size takes a whole number from 1 to 256, not 0\n"},
      {"--size 257",
       {"--size=257", "src.bdf", "drawn"},
       "--size takes a whole number from 1 to 256, not 257\n"},
      {"--size 256 of a bitmap font",
       {"--size", "256", "src.bdf", "drawn"},
       "src.bdf is a bitmap font of its own size: --size is for outline fonts\n"},
      {"--strike 0",
       {"--strike", "0", "src.bdf", "drawn"},
       "--strike takes a whole number from 1 to 65536, not 0\n"},
      {"--check of two fonts", {"--check", "a", "b"}, "--check takes one font\n" + usage},
      {"--check --yaff",
       {"--check", "--yaff", "a"},
       "--check writes no font: it takes no --yaff\n" + usage},
      // After "--", what looks like an option is an operand.
      {"-- before an option-like name",
       {"--", "--bold", "drawn"},
       "Failed to open source font --bold: No such file or directory\n"},
      {"UTF-16",
       {"--codepage", "UTF-16", "src.bdf", "drawn"},
       "UTF-16 is not a one-byte code page (iconv -l lists the code pages)\n"},
      {"UTF-8",
       {"--codepage=UTF-8", "src.bdf", "drawn"},
       "UTF-8 is not a one-byte code page (iconv -l lists the code pages)\n"},
      {"UCS-2",
       {"--codepage", "UCS-2", "src.bdf", "drawn"},
       "UCS-2 is not a one-byte code page (iconv -l lists the code pages)\n"},
      {"EBCDIC, whose ASCII bytes are other letters",
       {"--codepage", "EBCDIC-US", "src.bdf", "drawn"},
       "EBCDIC-US is not a one-byte code page (iconv -l lists the code pages)\n"},
      {"an empty NAME",
       {"src.bdf", ""},
       "NAME \"\" names no file: fontprep writes NAME.fnt\n" + usage},
      {"a NAME ending in /",
       {"src.bdf", "sub/"},
       "NAME \"sub/\" names no file: fontprep writes NAME.fnt\n" + usage},
      {"no glyph in the code page",
       {"--codepage", "CP1252", "hebrew.bdf", "drawn"},
       "hebrew.bdf has no glyph with ink for any code from 33 to 255 of CP1252 (use --codepage "
       "ISO-8859-8)\n"},
      {"baseline out of range",
       {"--baseline", "11", "src.bdf", "drawn"},
       "--baseline takes a whole number from 2 to 10, not 11\n"},
      {"baseline not a number",
       {"--baseline", "9x", "src.bdf", "drawn"},
       "--baseline takes a whole number from 2 to 10, not 9x\n"},
      {"missing source",
       {"none.bdf", "drawn"},
       "Failed to open source font none.bdf: No such file or directory\n"},
      {"source is a folder", {".", "drawn"}, "Failed to read source font .: Is a directory\n"},
      {"unknown format",
       {"text", "drawn"},
       "text is in no format fontprep reads (PSF1, PSF2, BDF, PCF, Windows FNT 2.0 or 3.0, .fon, "
       "TrueType, OpenType, WOFF, yaff, Unifont .hex; "
       "any of them gzip-compressed)\n"},
      {"lost pixels",
       {"--no-fit", "--baseline", "10", "src.bdf", "drawn"},
       "Glyphs would lose pixels outside rows 2 to 10: g (use --baseline 8 or --crop, or drop "
       "--no-fit)\n"},
      // Of --crop, --fit and --no-fit, one at a time, however typed.
      {"--crop and --fit",
       {"--crop", "src.bdf", "drawn", "--fit"},
       "--crop and --fit go one at a time: glyphs larger than the cell are fitted (--fit, the "
       "default), cropped (--crop) or refused (--no-fit)\n" +
           usage},
      {"--no-fit and --crop",
       {"--no-fit", "--cr", "src.bdf", "drawn"},
       "--no-fit and --crop go one at a time: glyphs larger than the cell are fitted (--fit, the "
       "default), cropped (--crop) or refused (--no-fit)\n" +
           usage},
      {"--fit and --no-fit",
       {"--fit", "--fit", "--no-fit", "src.bdf", "drawn"},
       "--fit and --no-fit go one at a time: glyphs larger than the cell are fitted (--fit, the "
       "default), cropped (--crop) or refused (--no-fit)\n" +
           usage},
      {"unknown code page",
       {"--codepage", "NOSUCH", "src.bdf", "drawn"},
       "Unknown code page NOSUCH\n"},
      // A long one is quoted in part, and a control character as a code.
      {"unknown code page of 100 bytes",
       {"--codepage", std::string(99, 'x') + "\n", "src.bdf", "drawn"},
       "Unknown code page " + std::string(60, 'x') + "...\n"},
      {"unknown code page with a line feed",
       {"--codepage", "A\nB", "src.bdf", "drawn"},
       "Unknown code page A\\x0AB\n"},
      {"check of a missing font",
       {"--check", "none"},
       "Failed to open font none: No such file or directory\n"},
      // Names and values are shown on one line, without what a terminal acts on,
      // and a value is quoted 60 bytes at most.
      {"a source named with a line feed and ESC",
       {"a\nb\x1B[2J.bdf", "drawn"},
       "Failed to open source font a\\x0Ab\\x1B[2J.bdf: No such file or directory\n"},
      {"a source that is no font, named with a C1 control",
       {"text\xC2\x9B", "drawn"},
       "Failed to open source font text\\u009B: No such file or directory\n"},
      {"a NAME ending in / with a line feed",
       {"src.bdf", "a\nb/"},
       "NAME \"a\\x0Ab/\" names no file: fontprep writes NAME.fnt\n" + usage},
      {"a NAME in a missing folder, with DEL",
       {"src.bdf", "none/\x7F"},
       "Failed to write none/\\x7F.fnt: No such file or directory\n"},
      {"a --strike of 5000 bytes",
       {"--strike=" + std::string(5000, '7'), "src.bdf", "drawn"},
       "--strike takes a whole number from 1 to 65536, not " + std::string(60, '7') + "...\n"},
      {"an unknown option of 5000 bytes",
       {"--" + std::string(4998, 'x'), "src.bdf", "drawn"},
       "Unknown option --" + std::string(58, 'x') + "...\n" + usage},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(run(test.args), (kit::Outcome{.err = test.err, .status = 1}));
    EXPECT_EQ(dir.read("drawn.fnt"), earlier_font);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 5)
      << "no temporary file is left behind";
}

// --check's advice names a source as the shell reads it back: a line feed
// and a backslash as they are in the name.
TEST_F(Fontprep, CheckAdvisesNamesAsTheShellReadsThem) {
  for (const auto& [file, shown, typed] :
       {std::tuple{"n\nl.bdf"s, "n\\x0Al.bdf"s, "$'n\\x0Al.bdf'"s},
        std::tuple{"back\\slash.bdf"s, "back\\\\slash.bdf"s, "'back\\slash.bdf'"s}}) {
    SCOPED_TRACE(file);
    dir.write(file, bdf({letter_h}));
    EXPECT_EQ(run({"--check", file}),
              (kit::Outcome{.out = shown + " is an X11 BDF font, not an FNT 2.0 font: fontprep " +
                                   typed + " NAME converts it\n",
                            .status = 1}));
  }
}

// --check takes a file, or a font's name; it reports on standard output, and
// says what a file is that is no FNT 2.0 font.
TEST_F(Fontprep, CheckSaysWhatTheFileIs) {
  dir.write("src.bdf", bdf({letter_h}));
  ASSERT_EQ(run({"src.bdf", "ready"}).status, 0);
  dir.write("blank.fnt", [] {
    const Bytes font = fnt::write({}, {.face = "Blank", .codepage = "CP1252", .ascent = 9});
    return std::string(font.begin(), font.end());
  }());
  dir.write("old.fnt", std::string(200, '\0').replace(0, 2, "\x00\x03"s));
  const Bytes console = psf(2, 8, {});
  dir.write("console.psf", std::string(console.begin(), console.end()));
  const Bytes gzipped = gzip(console);
  dir.write("console.psf.gz", std::string(gzipped.begin(), gzipped.end()));
  dir.write("cut.gz", std::string(gzipped.begin(), gzipped.begin() + 20));
  const Bytes large = gzip(Bytes(65 << 20, 0));
  dir.write("large.gz", std::string(large.begin(), large.end()));
  dir.write("program.exe", "MZ" + std::string(200, '\0'));
  dir.write("text", "no font\n");
  dir.write("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  dir.write("notes.md", "# Notes\n\nThe kit: small programs\n");
  dir.write("u.hex", "0041:" + std::string(32, '0') + "\n");
  std::string tall = "'H':\n";
  for (int row = 0; row < 14; ++row) tall += row == 7 ? "    @@@@@@@@\n" : "    @......@\n";
  dir.write("tall.yaff", tall);
  std::filesystem::create_directory(dir / "folder");
  dir.write("folder.fnt", dir.read("ready.fnt").value());
  // An FNT 2.0 font of another making, 16 rows high: H of the full height.
  kit::Fnt sixteen{.first = 32, .last = 126, .glyphs = {}};
  sixteen.glyphs.assign(95, std::string(16, '\0'));
  sixteen.glyphs['H' - 32] = "\x81\x81\x81\x81\x81\x81\x81\xFF\x81\x81\x81\x81\x81\x81\x81\x81";
  sixteen.glyphs['x' - 32][12] = '\x81';
  dir.write("sixteen.fnt", kit::build(sixteen));
  struct Case {
    const char* what;
    std::string font;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"a name", "ready", "ready.fnt is ready for glyphpick\n", 0},
      {"a path", "ready.fnt", "ready.fnt is ready for glyphpick\n", 0},
      {"a folder's name: its font", "folder", "folder.fnt is ready for glyphpick\n", 0},
      {"blank", "blank", "blank.fnt: Every glyph is blank: glyphpick's records would all be zero\n",
       1},
      {"16 rows high", "sixteen",
       "sixteen.fnt: Pixels outside the rows 2 to 10 and columns 0 to 7 that glyphpick keeps, in "
       "2 glyphs: H x; fontprep sixteen.fnt NAME fits them in\n",
       1},
      // The command given is one that converts the font, or why none does.
      {"FNT 3.0", "old",
       "old.fnt is an FNT 3.0 font, not an FNT 2.0 font, and fontprep cannot convert it: old.fnt "
       "holds no font that fontprep reads (a vector font, perhaps)\n",
       1},
      {"console font", "console.psf",
       "console.psf is a console font, not an FNT 2.0 font, and fontprep cannot convert it: "
       "console.psf has no H to find its baseline from (use --baseline)\n",
       1},
      {"gzipped console font", "console.psf.gz",
       "console.psf.gz is a gzip-compressed console font, not an FNT 2.0 font, and fontprep "
       "cannot convert it: console.psf.gz has no H to find its baseline from (use --baseline)\n",
       1},
      {"a font taller than the rows kept", "tall.yaff",
       "tall.yaff is a yaff text font, not an FNT 2.0 font: fontprep tall.yaff NAME converts it\n",
       1},
      {"BDF", "src.bdf",
       "src.bdf is an X11 BDF font, not an FNT 2.0 font: fontprep src.bdf NAME converts it\n", 1},
      {"text", "text", "text is not a font\n", 1},
      // Text with colons is no yaff font unless it looks like one.
      {"a password file", "passwd", "passwd is not a font\n", 1},
      {"prose with a colon", "notes.md", "notes.md is not a font\n", 1},
      {"Unifont .hex", "u.hex",
       "u.hex is a Unifont .hex font, not an FNT 2.0 font, and fontprep cannot convert it: u.hex "
       "has no glyph with ink for any code from 33 to 255 of CP1252\n",
       1},
      // Neither is offered to fontprep to convert.
      {"gzip cut short", "cut.gz", "cut.gz is broken gzip data\n", 1},
      {"intact gzip data past 64 MiB", "large.gz",
       "large.gz is gzip data of more than 64 MiB uncompressed, more than fontprep reads\n", 1},
      {"a program without fonts", "program.exe",
       "program.exe is a Windows program file holding no font fontprep reads\n", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(run({"--check", test.font}), (kit::Outcome{.out = test.out, .status = test.status}));
  }
}

// --check tries a conversion with the options given, and names them in the
// command it gives; they change nothing in the checks of an FNT 2.0 font.
TEST_F(Fontprep, CheckTriesTheOptionsGiven) {
  dir.write("src.bdf", bdf({letter_h}));
  ASSERT_EQ(run({"src.bdf", "ready"}).status, 0);
  std::string tall = "'H':\n";
  for (int row = 0; row < 14; ++row) tall += row == 7 ? "    @@@@@@@@\n" : "    @......@\n";
  dir.write("tall.yaff", tall);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--crop", "ready"}, "ready.fnt is ready for glyphpick\n"},
      {{"--codepage", "cp1251", "--baseline", "9", "src.bdf"},
       "src.bdf is an X11 BDF font, not an FNT 2.0 font: fontprep --codepage cp1251 --baseline 9 "
       "src.bdf NAME converts it\n"},
      // A font taller than the rows kept is fitted, unless --crop or
      // --no-fit says otherwise.
      {{"--codepage=CP1250", "tall.yaff"},
       "tall.yaff is a yaff text font, not an FNT 2.0 font: fontprep --codepage CP1250 tall.yaff "
       "NAME converts it\n"},
      {{"--crop", "tall.yaff"},
       "tall.yaff is a yaff text font, not an FNT 2.0 font: fontprep --crop tall.yaff NAME "
       "converts it\n"},
      {{"--fit", "tall.yaff"},
       "tall.yaff is a yaff text font, not an FNT 2.0 font: fontprep --fit tall.yaff NAME "
       "converts it\n"},
      {{"--no-fit", "tall.yaff"},
       "tall.yaff is a yaff text font, not an FNT 2.0 font, and fontprep cannot convert it: Glyphs "
       "would lose pixels outside rows 2 to 10: H: the glyphs span 14 rows, from the top of H to "
       "the bottom of H (use --crop, or drop --no-fit)\n"},
      {{"--codepage", "NOSUCH", "src.bdf"},
       "src.bdf is an X11 BDF font, not an FNT 2.0 font, and fontprep cannot convert it: Unknown "
       "code page NOSUCH\n"},
      // The one font of a source of one is font 1.
      {{"--strike", "1", "src.bdf"},
       "src.bdf is an X11 BDF font, not an FNT 2.0 font: fontprep --strike 1 src.bdf NAME converts "
       "it\n"},
      {{"--strike", "2", "src.bdf"},
       "src.bdf is an X11 BDF font, not an FNT 2.0 font, and fontprep cannot convert it: src.bdf "
       "holds 1 font: there is no font 2 to pick with --strike\n"},
  };
  for (const Case& test : cases) {
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    SCOPED_TRACE(args.back());
    EXPECT_EQ(run(args),
              (kit::Outcome{.out = test.out,
                            .status = test.out.ends_with(" ready for glyphpick\n") ? 0 : 1}));
  }
}

// Texts of "key: value" lines hold no glyph, whatever keys they have: each
// is refused as in no format fontprep reads, and --check calls it no font.
TEST_F(Fontprep, TextsThatHoldNoGlyphAreNoYaff) {
  const struct {
    const char* file;
    std::string text;
  } cases[] = {
      // A package's copyright file: Copyright: and License: keys, indented lines.
      {"copyright",
       "Format: https://example.org/copyright-format/1.0/\nUpstream-Name: kit\n\nFiles: *\n"
       "Copyright: 2001 A. Person\nLicense: ISC\n Permission to use.\n .\n More words.\n"},
      {"compose.yaml", "services:\n  web:\n    image: nginx\n"},
      {"mail", "From: a@example.org\nSubject: Size: 12\nDate: today\n\nHello.\n"},
      {"README", "# Kit\n\nUsage:\n    kit FILE\n"},
      {"passwd", "root:x:0:0:root:/root:/bin/bash\nbin:x:2:2::/:\n"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    dir.write(test.file, test.text);
    EXPECT_EQ(run({test.file, "drawn"}),
              (kit::Outcome{.err = std::string(test.file) +
                                   " is in no format fontprep reads (PSF1, PSF2, BDF, PCF, "
                                   "Windows FNT 2.0 or 3.0, .fon, TrueType, OpenType, WOFF, yaff, "
                                   "Unifont .hex; any of them gzip-compressed)\n",
                            .status = 1}));
    EXPECT_EQ(run({"--check", test.file}),
              (kit::Outcome{.out = std::string(test.file) + " is not a font\n", .status = 1}));
  }
  EXPECT_FALSE(dir.read("drawn.fnt"));
}

// --check judges the font for the characters of vfon.txt, or of the list
// named: those without a glyph, those whose pixels glyphpick drops, those
// alike on the device; and a UTF-8 list is said to be one, with the iconv
// line that writes it in the code page.
TEST_F(Fontprep, CheckJudgesTheListedCharacters) {
  // Letters of CP1252 of one byte repeated down rows 2 to 10, each its own;
  // Ü drawn as U, l as 1, É and È with one mark, È without E's bar.
  fnt::Cells cells{};
  const auto fill = [&](int code, std::uint8_t byte, int from = 2) {
    for (int row = from; row <= 10; ++row) cells[code - 32][row] = byte;
  };
  for (const int code : {'C', 'E', 'M', 'U', 'a', 'e', 'f', 'l', 'r', 'u', 'x'}) fill(code, code);
  fill('1', 'l');
  fill(0xDC, 'U');
  fill(0xE9, 'e', 4);
  cells[0xE9 - 32][2] = 0x08;
  for (const int code : {0xC9, 0xC8}) {
    fill(code, 'E', 3);
    cells[code - 32][2] = 0x10;
  }
  cells[0xC8 - 32][6] = 'E' & 0xF0;
  const std::vector<std::uint8_t> font =
      fnt::write(cells, {.face = "Listed", .codepage = "CP1252", .ascent = 9});
  dir.write("f.fnt", std::string(font.begin(), font.end()));
  cells['x' - 32][11] = 0xFF;
  const std::vector<std::uint8_t> cut =
      fnt::write(cells, {.face = "Cut", .codepage = "CP1252", .ascent = 9});
  dir.write("cut.fnt", std::string(cut.begin(), cut.end()));
  const std::string utf8_line =
      "vfon.txt is UTF-8 text, where \u00e9 takes 2 bytes and so 2 records; iconv -f UTF-8 -t "
      "CP1252 vfon.txt > vfon.txt.new && mv vfon.txt.new vfon.txt writes it in CP1252\n";
  const std::string utf8 = "LC_ALL=C.UTF-8";
  const struct {
    const char* what;
    std::string list;
    std::vector<std::string> args;
    std::string locale;
    kit::Outcome outcome;
  } cases[] = {
      {"no list", "", {"f"}, utf8, {.out = "f.fnt is ready for glyphpick\n", .status = 0}},
      {"a list of letters each its own",
       "Cafe Mur\n",
       {"f"},
       utf8,
       {.out = "f.fnt is ready for glyphpick\n", .status = 0}},
      {"a UTF-8 list", "Caf\u00e9 Mur\n", {"f"}, utf8, {.out = utf8_line, .status = 1}},
      {"a UTF-8 list, a character the code page lacks",
       "Caf\u00e9 \u2713\n",
       {"f"},
       utf8,
       {.out = utf8_line + "vfon.txt: not in CP1252, so iconv cannot write: \u2713\n",
        .status = 1}},
      {"Ü drawn as U",
       "Caf\xE9 M\xDCller\n",
       {"f"},
       utf8,
       {.out = "vfon.txt: accented letters drawn as their base letter: \u00dc\n", .status = 1}},
      {"Ü drawn as U, in a terminal of ASCII",
       "M\xDCller\n",
       {"f"},
       "LC_ALL=C",
       {.out = "vfon.txt: accented letters drawn as their base letter: 0xDC\n", .status = 1}},
      {"letters alike",
       "l1 \xC9\xC8 E",
       {"f"},
       utf8,
       {.out = "vfon.txt: alike on the device, in pairs: l 1 \u00c8 \u00c9\n", .status = 1}},
      {"no glyph; a space needs none",
       "\tx y",
       {"f"},
       utf8,
       {.out = "vfon.txt: no glyph in f.fnt, a blank: 0x09 y\n", .status = 1}},
      {"pixels dropped",
       "ax",
       {"cut"},
       utf8,
       {.out = "cut.fnt: Pixels outside the rows 2 to 10 and columns 0 to 7 that glyphpick keeps, "
               "in 1 glyph: x; fontprep cut.fnt NAME fits them in\n"
               "vfon.txt: pixels that glyphpick drops, in x\n",
        .status = 1}},
      {"a list named",
       "y",
       {"--list", "words", "f"},
       utf8,
       {.out = "words: accented letters drawn as their base letter: \u00dc\n", .status = 1}},
      {"a list named that is not there",
       "",
       {"--list", "none", "f"},
       utf8,
       {.err = "Failed to open character list none: No such file or directory\n", .status = 1}},
      {"a list longer than glyphpick takes",
       std::string(257, 'a'),
       {"f"},
       utf8,
       {.out = "vfon.txt: more than the 256 bytes glyphpick takes\n", .status = 1}},
      {"a code page of more than a byte",
       "a",
       {"--codepage", "UTF-8", "f"},
       utf8,
       {.err = "UTF-8 is not a one-byte code page (iconv -l lists the code pages)\n", .status = 1}},
  };
  dir.write("words", "M\xDCller");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    std::filesystem::remove(dir / "vfon.txt");
    if (!test.list.empty()) dir.write("vfon.txt", test.list);
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), test.args.begin(), test.args.end());
    EXPECT_EQ(
        kit::run({.program = FONTPREP, .args = args, .environment = {test.locale}}, dir.path()),
        test.outcome);
  }
}

// --check names the file as typed, quoted as the shell needs it in the
// command it gives; "-" is standard input, called so.
TEST_F(Fontprep, CheckNamesWhatWasTyped) {
  const std::string source = bdf({letter_h});
  dir.write("-c.bdf", source);
  dir.write("my font.bdf", source);
  const std::string is_bdf = " is an X11 BDF font, not an FNT 2.0 font: fontprep ";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string input;
    kit::Outcome outcome;
  } cases[] = {
      {"a name that starts with a dash",
       {"--check", "--", "-c.bdf"},
       "",
       {.out = "-c.bdf" + is_bdf + "./-c.bdf NAME converts it\n", .status = 1}},
      {"a name with a blank",
       {"--check", "my font.bdf"},
       "",
       {.out = "my font.bdf" + is_bdf + "'my font.bdf' NAME converts it\n", .status = 1}},
      {"standard input",
       {"--check", "-"},
       source,
       {.out = "standard input" + is_bdf + "- NAME converts it\n", .status = 1}},
      {"empty standard input",
       {"--check", "-"},
       "",
       {.err = "standard input is empty\n", .status = 1}},
      {"empty standard input to convert",
       {"-", "drawn"},
       "",
       {.err = "standard input is empty\n", .status = 1}},
      // Neither coure.fon nor coure.fon.fnt: the name typed.
      {"a missing file",
       {"--check", "coure.fon"},
       "",
       {.err = "Failed to open font coure.fon: No such file or directory\n", .status = 1}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(kit::run({.program = FONTPREP, .args = test.args, .input = test.input}, dir.path()),
              test.outcome);
  }
  EXPECT_FALSE(dir.read("drawn.fnt"));
}

// A name of 400 bytes is cut in a message as far as keeps each line
// within 200 bytes, to "..." and its end; the words around it stay whole.
TEST_F(Fontprep, LongNamesAreCutToFitALine) {
  const std::string folder = std::string(200, 'd') + "/" + std::string(200, 'e');
  std::filesystem::create_directories(dir / folder);
  dir.write(folder + "/x.bdf", bdf({letter_h}));
  dir.write(folder + "/notes", "no font\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string line_end;
  } cases[] = {
      {"a missing source", {folder + "/none.bdf", "x"}, "e/none.bdf: No such file or directory"},
      {"a source in no format", {folder + "/notes", "x"}, "; any of them gzip-compressed)"},
      {"a check's advice, naming it twice",
       {"--check", folder + "/x.bdf"},
       "e/x.bdf NAME converts it"},
      {"a font that cannot be written",
       {folder + "/x.bdf", folder + "/none/x"},
       "e/none/x.fnt: No such file or directory"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const kit::Outcome outcome = run(test.args);
    EXPECT_EQ(outcome.status, 1);
    const std::string line = outcome.out + outcome.err;
    EXPECT_EQ(std::ranges::count(line, '\n'), 1) << line;
    EXPECT_LE(line.size(), 201u) << line;
    EXPECT_TRUE(line.ends_with(test.line_end + "\n")) << line;
    EXPECT_NE(line.find("...eeee"), std::string::npos) << line;
  }
  EXPECT_FALSE(dir.read("x.fnt"));
}

TEST_F(Fontprep, HelpAndVersionOnStandardOutput) {
  const kit::Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_TRUE(help.out.starts_with("Usage: fontprep [OPTION]... SOURCE NAME\n")) << help.out;
  // Every option is listed before the example.
  const std::size_t example = help.out.find("\nExample: fontprep ");
  ASSERT_NE(example, std::string::npos) << help.out;
  for (const char* option : {"--codepage NAME", "--baseline ROW", "--crop", "--fit", "--no-fit",
                             "--strike N", "--size PX", "--yaff", "--check", "--help", "--version"})
    EXPECT_LT(help.out.find(std::string("\n  ") + option), example) << option;
  EXPECT_EQ(run({"--version"}), (kit::Outcome{.out = "fontprep " KIT_VERSION "\n", .status = 0}));
  // Unambiguous abbreviations, and values after "=".
  EXPECT_EQ(run({"--vers"}), run({"--version"}));
  dir.write("src.bdf", bdf({letter_h, letter_g}));
  EXPECT_EQ(run({"--base=8", "--codep=CP437", "src.bdf", "a"}).status, 0);
  EXPECT_EQ(run({"src.bdf", "b", "--baseline", "8", "--codepage", "CP437"}).status, 0)
      << "options after the operands";
  EXPECT_EQ(dir.read("a.fnt"), dir.read("b.fnt"));
}

// Replacing a font keeps its mode; a file size limit is a write error that
// leaves the old font and no temporary file.
TEST_F(Fontprep, ReplacesAFontKeepingItsModeOrNotAtAll) {
  dir.write("src.bdf", bdf({letter_h, letter_g}));
  dir.write("drawn.fnt", earlier_font);
  std::filesystem::permissions(
      dir / "drawn.fnt", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const kit::Outcome limited = kit::run(
      {.program = FONTPREP, .args = {"src.bdf", "drawn"}, .limits = {{RLIMIT_FSIZE, 1000}}},
      dir.path());
  EXPECT_EQ(limited,
            (kit::Outcome{.err = "Failed to write drawn.fnt: File too large\n", .status = 1}));
  EXPECT_EQ(dir.read("drawn.fnt"), earlier_font);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  ASSERT_EQ(run({"src.bdf", "drawn"}).status, 0);
  EXPECT_NE(dir.read("drawn.fnt"), earlier_font);
  EXPECT_EQ(std::filesystem::status(dir / "drawn.fnt").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A closed standard descriptor is held before any file is opened; where no
// descriptor is left to hold it with, the run ends at once with status 1,
// reading and writing nothing.
TEST_F(Fontprep, EndsWhereAClosedDescriptorCannotBeHeld) {
  dir.write("src.bdf", bdf({letter_h, letter_g}));
  dir.write("drawn.fnt", earlier_font);
  // Two descriptors at most: standard input, and one to hold standard
  // output with; none is left for standard error. AddressSanitizer needs
  // descriptors of its own to start, so it cannot run under so low a limit.
#ifndef __SANITIZE_ADDRESS__
  EXPECT_EQ(kit::run({.program = FONTPREP,
                      .args = {"src.bdf", "drawn"},
                      .closed = {1, 2},
                      .limits = {{RLIMIT_NOFILE, 2}}},
                     dir.path()),
            (kit::Outcome{.status = 1}));
#endif
  EXPECT_EQ(dir.read("drawn.fnt"), earlier_font);
}

// A family name of any length leaves a font its own check takes, its face
// name cut to 31 bytes.
TEST(Prepare, LongFamilyNamesAreCut) {
  std::string source = bdf({letter_h});
  const std::string family = std::string(50000, 'F');
  source.replace(source.find("FAMILY_NAME \"Drawn\""), 19, "FAMILY_NAME \"" + family + "\"");
  const Bytes font = fontprep::convert(bytes_of(source), "src", {}).fnt;
  EXPECT_EQ(fnt::check(font), std::vector<std::string>{});
  EXPECT_EQ(std::string(font.end() - 32, font.end()), std::string(31, 'F') + '\0');
}

// An X11 PCF font of `count` glyphs, codes 33 on, each declaring the
// metrics given and drawn from the start of a bitmap table of `bitmap_bytes`
// zeros; no character set.
struct PcfMetrics {
  std::int16_t left, right, width, ascent, descent;
};
Bytes pcf(int count, PcfMetrics metrics, std::uint32_t bitmap_bytes = 0) {
  Bytes tables, font;
  const auto put = [](Bytes& to, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(value >> (8 * i) & 0xFF);
  };
  const auto put_metrics = [&](Bytes& to) {
    for (const std::int16_t field :
         {metrics.left, metrics.right, metrics.width, metrics.ascent, metrics.descent})
      put(to, static_cast<std::uint16_t>(field), 2);
    put(to, 0, 2);  // attributes
  };
  std::vector<std::pair<std::uint32_t, Bytes>> parts;
  Bytes properties;  // none
  put(properties, 0, 4), put(properties, 0, 4), put(properties, 0, 4);
  parts.emplace_back(1 << 0, properties);
  Bytes accelerators(12, 0);  // format, eight flags
  put(accelerators, 10, 4), put(accelerators, 2, 4), put(accelerators, 0, 4);
  put_metrics(accelerators), put_metrics(accelerators);
  parts.emplace_back(1 << 1, accelerators);
  Bytes metric_table;
  put(metric_table, 0, 4), put(metric_table, static_cast<std::uint32_t>(count), 4);
  for (int glyph = 0; glyph < count; ++glyph) put_metrics(metric_table);
  parts.emplace_back(1 << 2, metric_table);
  Bytes bitmaps;
  put(bitmaps, 0, 4), put(bitmaps, static_cast<std::uint32_t>(count), 4);
  for (int glyph = 0; glyph < count; ++glyph) put(bitmaps, 0, 4);
  for (int pad = 0; pad < 4; ++pad) put(bitmaps, bitmap_bytes, 4);
  bitmaps.resize(bitmaps.size() + bitmap_bytes);
  parts.emplace_back(1 << 3, bitmaps);
  Bytes encodings;
  put(encodings, 0, 4), put(encodings, 0, 2), put(encodings, 255, 2);
  put(encodings, 0, 2), put(encodings, 0, 2), put(encodings, 0, 2);
  for (int code = 0; code < 256; ++code)
    put(encodings, code >= 33 && code < 33 + count ? code - 33 : 0xFFFF, 2);
  parts.emplace_back(1 << 5, encodings);
  font = {0x01, 'f', 'c', 'p'};
  put(font, static_cast<std::uint32_t>(parts.size()), 4);
  std::uint32_t at = static_cast<std::uint32_t>(8 + 16 * parts.size());
  for (auto& [type, table] : parts) {
    table.resize((table.size() + 3) / 4 * 4);
    put(font, type, 4), put(font, 0, 4), put(font, static_cast<std::uint32_t>(table.size()), 4);
    put(font, at, 4);
    at += static_cast<std::uint32_t>(table.size());
  }
  for (const auto& part : parts) font.insert(font.end(), part.second.begin(), part.second.end());
  return font;
}

// An FNT 3.0 font of codes 32 to 255 whose glyphs are `width` by `height`
// pixels, every one inked.
Bytes inked_fnt3(unsigned width, unsigned height) {
  const std::size_t codes = 224, glyph_bytes = (width + 7) / 8 * height;
  const std::size_t table_at = fnt::header_size_3, glyphs_at = table_at + (codes + 1) * 6;
  Bytes font(glyphs_at + codes * glyph_bytes, 0xFF);
  std::fill(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(glyphs_at), 0);
  fnt::put(font, fnt::field::version, fnt::version_3);
  fnt::put(font, fnt::field::file_size, static_cast<std::uint32_t>(font.size()));
  fnt::put(font, fnt::field::points, 10);
  fnt::put(font, fnt::field::vertical_resolution, 96);
  fnt::put(font, fnt::field::horizontal_resolution, 96);
  fnt::put(font, fnt::field::ascent, height - 2);
  fnt::put(font, fnt::field::weight, 400);
  fnt::put(font, fnt::field::pixel_width, width);
  fnt::put(font, fnt::field::pixel_height, height);
  fnt::put(font, fnt::field::maximum_width, width);
  fnt::put(font, fnt::field::average_width, width);
  fnt::put(font, fnt::field::first_char, 32);
  fnt::put(font, fnt::field::last_char, 255);
  fnt::put(font, fnt::field::width_bytes, static_cast<std::uint32_t>((width + 15) / 16 * 2));
  for (std::size_t code = 0; code <= codes; ++code) {
    const std::span entry(font.data() + table_at + code * 6, 6);
    entry[0] = width & 0xFF, entry[1] = width >> 8 & 0xFF;
    const std::size_t at = glyphs_at + std::min(code, codes - 1) * glyph_bytes;
    for (int i = 0; i < 4; ++i) entry[2 + i] = at >> (8 * i) & 0xFF;
  }
  return font;
}

// A BDF font of 8 bits a pixel makes the font of its pixels of half
// intensity or more: the grey H 8 pixels wide, its stems at 0xFF and 0x80,
// its bar at 0x7F, makes the black and white H of stems alone.
TEST(Prepare, GreyPixelsAreInkFromHalfIntensity) {
  const std::vector<std::string> stems(5, "#......#");
  const Bytes black_and_white = bytes_of(bdf({{'H', stems, 0, 0}}));
  std::string grey = bdf({{'H', stems, 0, 0}});
  grey.replace(grey.find("SIZE 12 75 75"), 13, "SIZE 12 75 75 8");
  const std::string stem = "FF00000000000080\n", bar = "FF7F7F7F7F7F7F80\n";
  const std::size_t bitmap = grey.find("BITMAP\n") + 7;
  grey.replace(bitmap, grey.find("ENDCHAR") - bitmap, stem + stem + bar + stem + stem);
  const fontprep::Prepared made = fontprep::convert(bytes_of(grey), "grey.bdf", {});
  EXPECT_EQ(made.fnt, fontprep::convert(black_and_white, "grey.bdf", {}).fnt);
  EXPECT_EQ(made.notes.front(),
            "grey.bdf has grey pixels: those of half intensity or more are drawn as ink");
  // Eight bits a pixel but no grey: no note.
  std::string black = grey;
  const std::string full = "FF000000000000FF\n";
  black.replace(bitmap, grey.find("ENDCHAR") - bitmap, full + full + full + full + full);
  EXPECT_EQ(fontprep::convert(bytes_of(black), "grey.bdf", {}).notes.front().substr(0, 15),
            "Baseline on row");
}

// Fonts made to break a converter: each ends, within 1 GiB of address space
// and 10 seconds of processor time, in a font its own --check accepts, or in
// one line, status 1 and no file.
TEST_F(Fontprep, HostileFontsEndInAFontOrInOneLine) {
  std::string empty_records =
      "STARTFONT 2.1\nFONT x\nSIZE 12 75 75\nFONTBOUNDINGBOX 8 12 0 -2\nCHARS 20000\n";
  for (int record = 0; record < 20000; ++record)
    empty_records += "STARTCHAR c\nENCODING " + std::to_string(record) +
                     "\nSWIDTH 0 0\nDWIDTH 8 0\nBBX 0 0 0 0\nBITMAP\nENDCHAR\n";
  empty_records += "ENDFONT\n";

  // A PCF font whose metrics table claims 2^31 - 1 glyphs, and holds 5.
  Bytes overcounted = pcf(5, {0, 8, 8, 10, 2});
  for (std::size_t entry = 8; entry + 16 <= overcounted.size(); entry += 16)
    if (util::little_endian(overcounted, entry, 4) == 1 << 2) {
      util::put_little_endian(overcounted, util::little_endian(overcounted, entry + 12, 4) + 4, 4,
                              0x7FFFFFFF);
      break;
    }

  struct Case {
    const char* what;
    std::string file;
    Bytes source;
    std::vector<std::string> options;
    std::string err;  // for status 1, the line; the notes for status 0 start with it
    int status;
  };
  const std::vector<Case> cases = {
      // FreeType would take 536 MB for each glyph before finding no data.
      {"PCF glyphs of 65535 x 65534 pixels",
       "huge.pcf",
       pcf(5, {-32768, 32767, 8, 32767, 32767}),
       {},
       "huge.pcf needs more memory than fontprep gives a font (256 MiB)\n",
       1},
      // 224 MB of glyphs as FreeType gives them, once each.
      {"FNT glyphs of 1024 x 1024 pixels, all inked",
       "inked.fnt.gz",
       gzip(inked_fnt3(1024, 1024)),
       {},
       "inked.fnt.gz has glyphs larger than fitting takes, 128 pixels (use --crop)\n",
       1},
      {"the same refused",
       "inked.fnt.gz",
       gzip(inked_fnt3(1024, 1024)),
       {"--no-fit"},
       "Glyphs would lose pixels outside rows 2 to 10: 0x20 ! \" # $ % & ' ( ) * + , - . / 0 1 2 "
       "and 205 more, and 224 outside columns 0 to 7 (use --crop, or drop --no-fit)\n",
       1},
      {"the same cropped",
       "inked.fnt.gz",
       gzip(inked_fnt3(1024, 1024)),
       {"--crop"},
       "Baseline on row 9 (the source's own baseline, on the row fontprep chose)\n",
       0},
      // Its header would hold 65536 starts of fonts, and holds two.
      {"collection claiming more fonts than it holds",
       "short.ttc",
       bytes_of(std::string("ttcf\0\1\0\0\0\1\0\0\0\0\0\x14\0\0\0\x14", 20)),
       {"--strike", "5"},
       "short.ttc is damaged: array allocation size too large\n",
       1},
      // FreeType's PCF driver calls any font it cannot parse no font of its.
      {"PCF claiming more glyphs than it holds",
       "over.pcf",
       overcounted,
       {},
       "over.pcf is damaged: FreeType cannot read it as an X11 PCF font\n",
       1},
      {"BDF of 20000 empty records",
       "empty.bdf",
       bytes_of(empty_records),
       {},
       "empty.bdf has no glyph with ink for any code from 33 to 255 of CP1252\n",
       1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    kit::Scratch scratch;
    scratch.write(test.file, std::string(test.source.begin(), test.source.end()));
    std::vector<std::string> args = test.options;
    args.insert(args.end(), {test.file, "made"});
    const kit::Outcome outcome = kit::run(
        {.program = FONTPREP, .args = args, .limits = kit::hostile_input_limits()}, scratch.path());
    EXPECT_EQ(outcome.status, test.status) << outcome.err;
    if (test.status == 1)
      EXPECT_EQ(outcome.err, test.err);
    else
      EXPECT_TRUE(outcome.err.starts_with(test.err)) << outcome.err;
    if (test.status == 1) {
      EXPECT_EQ(std::ranges::count(outcome.err, '\n'), 1) << outcome.err;
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()), {}), 1);
    } else {
      EXPECT_EQ(kit::run({.program = FONTPREP, .args = {"--check", "made"}}, scratch.path()).out,
                "made.fnt is ready for glyphpick\n");
    }
  }
}

// AddressSanitizer reserves terabytes of address space, so a limit on it
// cannot be set under that sanitizer.
#ifndef __SANITIZE_ADDRESS__
TEST_F(Fontprep, RunningOutOfMemoryIsOneLine) {
  const Bytes zeros = gzip(Bytes(60 << 20, 0));
  dir.write("big.gz", std::string(zeros.begin(), zeros.end()));
  EXPECT_EQ(
      kit::run(
          {.program = FONTPREP, .args = {"big.gz", "drawn"}, .limits = {{RLIMIT_AS, 96 << 20}}},
          dir.path()),
      (kit::Outcome{.err = "big.gz needs more memory than there is to convert it\n", .status = 1}));
  EXPECT_EQ(dir.read("drawn.fnt"), std::nullopt);
}
#endif

// NAME.fnt and NAME.yaff go into a FIFO or a device as it stands, which
// stays what it is; a link is followed; a folder is refused; any name a
// file may have will do.
TEST_F(Fontprep, WritesIntoWhatIsNotAFile) {
  dir.write("src.bdf", bdf({letter_h}));
  ASSERT_EQ(run({"src.bdf", "file"}).status, 0);
  const std::string font = *dir.read("file.fnt");
  ASSERT_EQ(mkfifo((dir / "fifo.fnt").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = kit::slurp(dir / "fifo.fnt"); });
  const kit::Outcome into_fifo = run({"src.bdf", "fifo"});
  reader.join();
  EXPECT_EQ(into_fifo.status, 0) << into_fifo.err;
  EXPECT_EQ(received, font);
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.fnt"));

  std::filesystem::create_symlink("file.fnt", dir / "link.fnt");
  dir.write("file.fnt", earlier_font);
  EXPECT_EQ(run({"src.bdf", "link"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.fnt"));
  EXPECT_EQ(dir.read("file.fnt"), font);

  const std::string longest(251, 'n');
  EXPECT_EQ(run({"src.bdf", longest}).status, 0);
  EXPECT_EQ(dir.read(longest + ".fnt"), font);
  std::filesystem::create_directory(dir / "folder.yaff");
  EXPECT_EQ(run({"--yaff", "src.bdf", "folder"}),
            (kit::Outcome{.err = "Failed to write folder.yaff: Is a directory\n", .status = 1}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 6);

  // Nodes made here of the kinds of /dev/null and /dev/full.
  if (const std::string why = kit::make_device_nodes(dir / "null.fnt", dir / "full.yaff");
      !why.empty())
    GTEST_SKIP() << why;
  EXPECT_EQ(run({"src.bdf", "null"}).status, 0);
  EXPECT_EQ(
      run({"--yaff", "src.bdf", "full"}),
      (kit::Outcome{.err = "Failed to write full.yaff: No space left on device\n", .status = 1}));
  EXPECT_TRUE(std::filesystem::is_character_file(dir / "null.fnt"));
  EXPECT_TRUE(std::filesystem::is_character_file(dir / "full.yaff"));
}

// A font made replaces a font or yaff text of an earlier run, never the
// source it is made of nor a file of another kind: a name mistyped loses
// nothing. NAME may be typed with its suffix.
TEST_F(Fontprep, ReplacesNoSourceAndNoFileOfAnotherKind) {
  const std::string source = bdf({letter_h});
  const std::string yaff_text = "'H':\n    @..@\n    @@@@\n    @..@\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string err;  // "" where `written` is made
    std::string written = "";
    std::optional<std::string> stdin_path = std::nullopt;
  };
  const Case cases[] = {
      {"the source, an FNT font",
       {"--crop", "old.fnt", "old"},
       "Failed to write old.fnt: it is the source "
       "font, which it would replace; name another\n"},
      {"the source, a yaff text",
       {"--yaff", "hand.yaff", "hand"},
       "Failed to write hand.yaff: it is the source font, which it would replace; name another\n"},
      {"the source, on standard input",
       {"--crop", "-", "old"},
       "Failed to write old.fnt: it is the source font, which it would replace; name another\n",
       "",
       "old.fnt"},
      {"the source, through a link",
       {"src.bdf", "src-link"},
       "Failed to write src-link.fnt: it is the source font, which it would replace; name "
       "another\n"},
      {"a text",
       {"src.bdf", "notes"},
       "Failed to write notes.fnt: it is not an FNT font; remove it or name another\n"},
      {"a font of another format",
       {"src.bdf", "x11"},
       "Failed to write x11.fnt: it is an X11 BDF font, not an FNT font; remove it or name "
       "another\n"},
      {"a font where yaff is written",
       {"--yaff", "src.bdf", "font"},
       "Failed to write font.yaff: it is an FNT 2.0 font, not a yaff text font; remove it or name "
       "another\n"},
      {"an FNT font of an earlier run", {"src.bdf", "old"}, "", "old.fnt"},
      {"a yaff text of an earlier run", {"--yaff", "src.bdf", "hand"}, "", "hand.yaff"},
      {"an empty file", {"src.bdf", "empty"}, "", "empty.fnt"},
      {"NAME with its suffix", {"src.bdf", "term2.fnt"}, "", "term2.fnt"},
      {"NAME with the yaff suffix", {"--yaff", "src.bdf", "term3.yaff"}, "", "term3.yaff"},
      {"NAME with the other suffix", {"src.bdf", "term4.yaff"}, "", "term4.yaff.fnt"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    kit::Scratch folder;
    folder.write("src.bdf", source);
    folder.write("old.fnt", earlier_font);
    folder.write("hand.yaff", yaff_text);
    folder.write("notes.fnt", "a shopping list\n");
    folder.write("x11.fnt", source);
    folder.write("font.yaff", earlier_font);
    folder.write("empty.fnt", "");
    std::filesystem::create_symlink("src.bdf", folder / "src-link.fnt");
    const auto files = [&] {
      std::map<std::string, std::string> held;
      for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        held[entry.path().filename()] = kit::slurp(entry.path());
      return held;
    };
    const std::map<std::string, std::string> before = files();
    const kit::Outcome outcome = kit::run(
        {.program = FONTPREP,
         .args = test.args,
         .stdin_path =
             test.stdin_path ? std::optional((folder / *test.stdin_path).string()) : std::nullopt},
        folder.path());
    if (!test.err.empty()) {
      EXPECT_EQ(outcome, (kit::Outcome{.err = test.err, .status = 1}));
      EXPECT_EQ(files(), before);
      continue;
    }
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    std::map<std::string, std::string> after = files();
    ASSERT_TRUE(after.contains(test.written));
    EXPECT_TRUE(
        after[test.written].starts_with(test.written.ends_with(".yaff") ? "# " : "\x00\x02"s))
        << after[test.written];
    EXPECT_NE(after[test.written], before.contains(test.written) ? before.at(test.written) : "");
    after.erase(test.written);
    std::map<std::string, std::string> others = before;
    others.erase(test.written);
    EXPECT_EQ(after, others);
  }
  // Nor a file that cannot be read to tell its kind, nor a text written
  // into through another process's descriptor of it.
  kit::Scratch folder;
  folder.write("src.bdf", source);
  folder.write("locked.fnt", "a secret\n");
  folder.write("notes.fnt", "a shopping list\n");
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::filesystem::permissions(folder / "locked.fnt", std::filesystem::perms::owner_write |
                                                          std::filesystem::perms::others_write);
  EXPECT_EQ(
      kit::run({.program = FONTPREP, .args = {"src.bdf", "locked"}, .unprivileged = true},
               folder.path()),
      (kit::Outcome{.err = "Failed to write locked.fnt: it cannot be read, to see that it is a "
                           "font; remove it or name another\n",
                    .status = 1}));
  std::filesystem::permissions(folder / "locked.fnt", std::filesystem::perms::owner_read,
                               std::filesystem::perm_options::add);
  EXPECT_EQ(folder.read("locked.fnt"), "a secret\n");
  const int notes = open((folder / "notes.fnt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(notes, 0);
  std::filesystem::create_symlink(
      "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(notes), folder / "fd.fnt");
  EXPECT_EQ(kit::run({.program = FONTPREP, .args = {"src.bdf", "fd"}}, folder.path()),
            (kit::Outcome{.err = "Failed to write fd.fnt: it is not an FNT font; remove it or "
                                 "name another\n",
                          .status = 1}));
  close(notes);
  EXPECT_EQ(folder.read("notes.fnt"), "a shopping list\n");
}

// An interrupt while NAME.fnt is written leaves the older font and no
// temporary file, and the run ends of the signal.
TEST_F(Fontprep, AnInterruptLeavesNothing) {
  if (const std::string why = kit::missing_tool("strace"); !why.empty()) GTEST_SKIP() << why;
  dir.write("src.bdf", bdf({letter_h}));
  dir.write("drawn.fnt", earlier_font);
  // A CPU limit's signal among them; those that dump core leave none.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR2, SIGXCPU}) {
    SCOPED_TRACE(signal);
    const kit::Outcome outcome = kit::run(
        kit::signalled_at(
            {.program = FONTPREP, .args = {"src.bdf", "drawn"}, .limits = {{RLIMIT_CORE, 0}}},
            "write", signal),
        dir.path());
    EXPECT_EQ(outcome, (kit::Outcome{.signal = signal}));
    EXPECT_EQ(dir.read("drawn.fnt"), earlier_font);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
  }
}

// A file replaced is a new file: it keeps the old one's permissions but
// not set-user-ID or set-group-ID, and a file the caller may not write is
// refused, though the folder would let it be renamed over.
TEST_F(Fontprep, ReplacesOnlyWhatTheCallerMayWrite) {
  namespace fs = std::filesystem;
  dir.write("src.bdf", bdf({letter_h}));
  fs::permissions(dir.path(), fs::perms::all);
  struct Case {
    const char* what;
    fs::perms mode;
    std::string err;  // "" where the font is written
    fs::perms after;
  };
  const Case cases[] = {
      {"set-user-ID and set-group-ID", fs::perms::set_uid | fs::perms::set_gid | fs::perms::all, "",
       fs::perms::all},
      {"sticky, read and write for the owner alone",
       fs::perms::sticky_bit | fs::perms::owner_read | fs::perms::owner_write, "",
       fs::perms::owner_read | fs::perms::owner_write},
      {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
       "Failed to write drawn.fnt: Permission denied\n",
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("drawn.fnt", earlier_font);
    fs::permissions(dir / "drawn.fnt", test.mode);
    // Run as nobody where the tests run as root, whom no mode stops.
    const kit::Outcome outcome = kit::run(
        {.program = FONTPREP, .args = {"src.bdf", "drawn"}, .unprivileged = !test.err.empty()},
        dir.path());
    EXPECT_EQ(outcome.status, test.err.empty() ? 0 : 1);
    if (!test.err.empty()) {
      EXPECT_EQ(outcome.err, test.err);
    }
    EXPECT_EQ(fs::status(dir / "drawn.fnt").permissions(), test.after);
    EXPECT_EQ(dir.read("drawn.fnt") == earlier_font, !test.err.empty());
    fs::remove(dir / "drawn.fnt");
  }
}

TEST_F(Fontprep, UnwritableFolderFailsAndLeavesNoFile) {
  dir.write("src.bdf", bdf({letter_h}));
  std::filesystem::create_directory(dir / "locked");
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
      std::filesystem::perm_options::add);
  const kit::Outcome outcome = kit::run(
      {.program = FONTPREP, .args = {"src.bdf", "locked/drawn"}, .unprivileged = true}, dir.path());
  EXPECT_EQ(outcome, (kit::Outcome{.err = "Failed to write locked/drawn.fnt: Permission denied\n",
                                   .status = 1}));
}

}  // namespace
