// Tests of yaff text fonts: the reader on small fonts written here, every
// defect it names, and the way back from NAME.yaff to NAME.fnt.
#include "yaff.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "convert.h"
#include "fnt.h"
#include "fontprep_test.h"
#include "run.h"

namespace {

using namespace std::string_literals;
using namespace fontprep_tests;

const std::string h_glyph =
    "    @...@\n"
    "    @...@\n"
    "    @@@@@\n"
    "    @...@\n"
    "    @...@\n";
const std::vector<std::string> h_drawn = {"#...#...", "#...#...", "#####...", "#...#...",
                                          "#...#..."};

fontprep::Prepared converted(const std::string& text, const fontprep::Options& options = {}) {
  return fontprep::convert(bytes_of(text), "hand.yaff", options);
}

// The failure of converting `text`, or "" where it converts.
std::string failure_of(const std::string& text) {
  return fontprep_tests::failure_of(bytes_of(text), "hand.yaff");
}

// Glyphs stand on the baseline, moved by shift-up and left-bearing, the
// font's and their own added; the H's foot decides the baseline row.
TEST(Yaff, PlacesGlyphsByTheirMetrics) {
  const fontprep::Prepared font = converted(
      "# a proportional font\n"
      "name: Hand\n"
      "family: Hand Drawn\n"
      "left-bearing: 1\n"
      "\n"
      "'H':\n" +
      h_glyph +
      "\n"
      // Two rows below the baseline, one column further right.
      "'g':\n"
      "    .@@\n"
      "    @.@\n"
      "    .@@\n"
      "    ..@\n"
      "    @@.\n"
      "\n"
      "    shift-up: -2\n"
      "    left-bearing: 1\n"
      "\n"
      "u+002E:\n"
      "    @\n");
  // The g's descender puts the baseline on row 8, the H in rows 4 to 8.
  EXPECT_EQ(drawn_cell(font.fnt, 'H'),
            drawn_at(4, {".#...#..", ".#...#..", ".#####..", ".#...#..", ".#...#.."}));
  EXPECT_EQ(drawn_cell(font.fnt, 'g'),
            drawn_at(6, {"...##...", "..#.#...", "...##...", "....#...", "..##...."}));
  EXPECT_EQ(drawn_cell(font.fnt, '.'), drawn_at(8, {".#......"}));
  EXPECT_EQ(font.facts.face, "Hand Drawn");
  EXPECT_EQ(font.facts.ascent, 9);
}

// Codes, characters and tags, in every way the format writes them; a
// character goes through the code page, a code is the code page's own.
TEST(Yaff, ReadsLabelsOfEveryKind) {
  const std::string glyph = "    @@\n    @@\n";
  const std::string font =
      "encoding: cp1252\n"
      "0x41:\n" +
      glyph +                            // A, by hexadecimal code
      "66:\n" + glyph +                  // B, decimal
      "0o103:\n" + glyph +               // C, octal
      "0x49:\n    -\n0x4A:\n" + glyph +  // I, the empty glyph, right above J's label
      "u+0044:\n" + glyph + "'E':\n" + glyph + "F:\n" + glyph +  // a character on its own
      "\xC3\xA9:\n" + glyph +                                    // é, in UTF-8
      "'\xE2\x82\xAC':\n" + glyph +                              // €, 0x80 in CP1252
      "latin_h:\n" + h_glyph +                                   // a tag alone labels nothing used
      "\"tag\":\n"
      "0x48:\n" +
      h_glyph + "u+0061, u+0300:\n" + glyph +  // a sequence of characters: no single code shows it
      "0x62, 0x63:\n" + glyph +                // a sequence of codes, the same
      "'ff':\n" + glyph +                      // a sequence of characters, quoted
      "\xC3\xA0\xC3\xA1:\n" + glyph +          // à and á, a sequence unquoted
      "u+10FFFF:\n" + glyph;                   // the last code point, in no code page
  const fontprep::Prepared made = converted(font);
  EXPECT_EQ(drawn_cell(made.fnt, 'I'), drawn_at(0, {}));
  for (const int code :
       {int{'A'}, int{'B'}, int{'C'}, int{'J'}, int{'D'}, int{'E'}, int{'F'}, 0xE9, 0x80}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(drawn_cell(made.fnt, code), drawn_at(8, {"##......", "##......"}));
  }
  EXPECT_EQ(drawn_cell(made.fnt, 'H'), drawn_at(5, h_drawn));
  EXPECT_EQ(drawn_cell(made.fnt, 'a'), drawn_at(0, {}));
  EXPECT_EQ(drawn_cell(made.fnt, 'b'), drawn_at(0, {}));
  EXPECT_EQ(drawn_cell(made.fnt, 0xE0), drawn_at(0, {}));
  EXPECT_EQ(made.notes.back().substr(0, 30), "No glyph, left blank: 0x20 ! \"");
  // Codes are bytes of the code page named, characters are characters.
  const fontprep::Prepared cyrillic = converted(font, {.codepage = "CP1251"});
  EXPECT_EQ(drawn_cell(cyrillic.fnt, 0x88), drawn_at(8, {"##......", "##......"}));  // € in CP1251
  EXPECT_EQ(drawn_cell(cyrillic.fnt, 0xE9), drawn_at(0, {}));  // й: none drawn
}

// Line endings of any kind, a byte order mark, a value over several lines:
// each reads as the plain file does.
TEST(Yaff, ReadsTextOfAnyLineEnding) {
  // Keys in any case.
  const std::string plain =
      "Family: Hand\nzone: any, ignored\nnotice:\n    free\n    to use\n'H':\n" + h_glyph;
  const fontprep::Prepared made = converted(plain);
  EXPECT_EQ(made.facts.face, "Hand");
  EXPECT_EQ(drawn_cell(made.fnt, 'H'), drawn_at(5, h_drawn));
  const auto with_endings = [&](const std::string& ending) {
    std::string text = plain;
    for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += ending.size())
      text.replace(at, 1, ending);
    return text;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  for (const Case& test : std::vector<Case>{{"CR LF", with_endings("\r\n")},
                                            {"CR", with_endings("\r")},
                                            {"a byte order mark", "\xEF\xBB\xBF" + plain}}) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(converted(test.text).fnt, made.fnt);
  }
  // Lines are counted alike in each.
  EXPECT_EQ(failure_of(with_endings("\r\n") + "'x:\n"),
            "hand.yaff line 12: the quote of label 'x is not closed");
  EXPECT_EQ(failure_of(with_endings("\r") + "'x:\n"),
            "hand.yaff line 12: the quote of label 'x is not closed");
}

// A font of Unicode encoding gives codes as characters.
TEST(Yaff, CodesOfAUnicodeEncodingAreCharacters) {
  const fontprep::Prepared made =
      converted("encoding: unicode\n0x48:\n" + h_glyph + "0x20AC:\n" + h_glyph);
  EXPECT_EQ(drawn_cell(made.fnt, 'H'), drawn_at(5, h_drawn));
  EXPECT_EQ(drawn_cell(made.fnt, 0x80), drawn_at(5, h_drawn));  // the euro sign in CP1252
  EXPECT_EQ(made.notes.front().substr(0, 16), "Baseline on row ");
}

// Without an encoding, code c of a font of codes gives code c, said in a note.
TEST(Yaff, CodesWithoutAnEncodingStandAsTheyAre) {
  // The file ends in a glyph's own property.
  const fontprep::Prepared made =
      converted("0x48:\n" + h_glyph + "0xC9:\n" + h_glyph + "\n    shift-up: 0\n");
  EXPECT_EQ(made.notes.front(),
            "hand.yaff does not say which characters its glyphs show: code c gets its glyph c");
  EXPECT_EQ(drawn_cell(made.fnt, 0xC9), drawn_at(5, h_drawn));
  EXPECT_EQ(drawn_cell(made.fnt, 'H'), drawn_at(5, h_drawn));
}

// 8 x 12 cells keep their baseline row where a baseline may be, rows 2 to
// 10; elsewhere the row is chosen as for any font.
TEST(Yaff, CellsKeepTheirBaselineWhereItMayBe) {
  const std::string blank_row = "    ........\n";
  std::string cell = "'H':\n" + blank_row + blank_row + blank_row;
  for (std::size_t at = 0; at < h_glyph.size(); at = h_glyph.find('\n', at) + 1)
    cell += h_glyph.substr(at, h_glyph.find('\n', at) - at) + "...\n";
  cell += blank_row + blank_row + blank_row + blank_row;
  // The H's foot on row 7, the cells' bottom row 4 rows under it.
  const fontprep::Prepared kept = converted("cell-size: 8x12\nshift-up: -4\n" + cell);
  EXPECT_EQ(kept.facts.ascent, 8);
  EXPECT_EQ(kept.notes.front(),
            "Baseline on row 7 (the source's own: its glyphs are 8 x 12 cells)");
  EXPECT_EQ(drawn_cell(kept.fnt, 'H'), drawn_at(3, h_drawn));
  // The size written with a blank is the same; other sizes keep no row.
  EXPECT_EQ(converted("cell-size: 8 12\nshift-up: -4\n" + cell).fnt, kept.fnt);
  EXPECT_EQ(converted("cell-size: 8x16\nshift-up: -4\n" + cell).notes.front(),
            "Baseline on row 9 (the source's own baseline, on the row fontprep chose)");
  // With no shift-up the cells' bottom row, 11, would be the baseline.
  const fontprep::Prepared chosen = converted("cell-size: 8x12\n" + cell);
  EXPECT_EQ(chosen.facts.ascent, 11);
  EXPECT_EQ(chosen.notes.front(),
            "Baseline on row 10 (the source's own baseline, on the row fontprep chose)");
}

// Grey glyphs are ink from half intensity up, as a grey BDF's pixels are,
// with the same note: '.' paper, '@' full ink and the levels between, '1'
// to '2' of 4, '1' to 'E' of 16, and of 256 two characters a pixel, ".."
// and "@@" the ends and "01" to "FE" between.
TEST(Yaff, GreyGlyphsAreInkFromHalfIntensity) {
  const std::string black_and_white = "'H':\n" + h_glyph + "'g':\n    .@@\n    @.@\n";
  const fontprep::Prepared plain = converted(black_and_white);
  const std::string grey_note =
      "hand.yaff has grey pixels: those of half intensity or more are drawn as ink";
  const struct {
    const char* what;
    std::string text;
    bool grey;
  } cases[] = {
      // 8 of 16 is half; 7 is less; 9, A and e more.
      {"16 levels",
       "levels: 16\n'H':\n    8777@\n    @...@\n    @@@@@\n    9777e\n    @...@\n"
       "'g':\n    .A@\n    B7@\n",
       true},
      // 2 of 4 is half.
      {"4 levels",
       "levels: 4\n'H':\n    21112\n    @...@\n    @@2@@\n    @111@\n    @...@\n"
       "'g':\n    .2@\n    @1@\n",
       true},
      // 0x80 of 256 is half; 0x7F is less.
      {"256 levels",
       "levels: 256\n'H':\n    807F7F7F@@\n    @@......@@\n    @@@@@@@@@@\n    FE010101c0\n"
       "    @@......@@\n'g':\n    ..C0@@\n    @@7F@@\n",
       true},
      {"16 levels of paper and full ink alone",
       "levels: 16\n'H':\n" + h_glyph + "'g':\n    .@@\n    @.@\n", false},
      // Light grey alone, as a grey font's faint glyph: no ink.
      {"2 levels given", "levels: 2\n" + black_and_white, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const fontprep::Prepared grey = converted(test.text);
    EXPECT_EQ(grey.fnt, plain.fnt);
    std::vector<std::string> notes = plain.notes;
    if (test.grey) notes.insert(notes.begin(), grey_note);
    EXPECT_EQ(grey.notes, notes);
  }
}

// A source named .yaff is read as yaff whatever comes before its first
// glyph; named otherwise, text that holds no glyph in its first 64 KiB is
// no yaff.
TEST(Yaff, ANameOfYaffIsReadAsYaff) {
  const std::string far = std::string(64 << 10, '\n') + "'H':\n" + h_glyph;
  EXPECT_EQ(converted(far).fnt, converted("'H':\n" + h_glyph).fnt);
  EXPECT_TRUE(fontprep_tests::failure_of(bytes_of(far), "far.txt")
                  .starts_with("far.txt is in no format fontprep reads"));
}

TEST(Yaff, NamesEveryDefectByItsLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"a row of another width", "'H':\n    @..@\n    @...@\n",
       "hand.yaff line 3: a glyph row 5 pixels wide among rows 4 wide"},
      {"neither ink nor paper", "'H':\n    @..@\n    @.x@\n",
       "hand.yaff line 3: a glyph row holds 'x', neither ink (@) nor paper (.)"},
      {"a character beyond ASCII in a row", "'H':\n    @.\n    @\xC3\xA9\n",
       "hand.yaff line 3: a glyph row holds '\xC3\xA9', neither ink (@) nor paper (.)"},
      {"a label with no glyph at the end", "family: x\n'H':\n" + h_glyph + "\n0x41:\n",
       "hand.yaff line 9: label 0x41 has no glyph"},
      {"a label with no glyph before a property", "'A':\nfamily: x\n'H':\n" + h_glyph,
       "hand.yaff line 1: label 'A' has no glyph"},
      {"a property with no value", "family:\n\n'H':\n" + h_glyph,
       "hand.yaff line 1: property family has no value"},
      {"a code past 255 in an 8-bit encoding", "encoding: CP437\n\n0x100:\n" + h_glyph,
       "hand.yaff line 3: code 0x100 is past 255, the last of encoding CP437"},
      {"an unclosed quote", "'H:\n" + h_glyph,
       "hand.yaff line 1: the quote of label 'H is not closed"},
      {"an unclosed double quote", "\"tag:\n" + h_glyph,
       "hand.yaff line 1: the quote of label \"tag is not closed"},
      {"a quote alone", "':\n" + h_glyph, "hand.yaff line 1: the quote of label ' is not closed"},
      // A key holds letters, digits, _, - and . only.
      {"a key of another character", "family: x\n'H':\n" + h_glyph + "fam{ly: x\n",
       "hand.yaff line 8: a label must end its line: fam{ly: x"},
      {"bytes that are not UTF-8", "# a comment\n'H':\n    @.\n    @\xFF\n",
       "hand.yaff line 4: this is not text (UTF-8)"},
      {"a NUL byte", "family: a\n'H':\n" + h_glyph + "name: b\0c\n"s,
       "hand.yaff line 8: this is not text (UTF-8)"},
      // Runs of blank lines and comments are counted line by line.
      {"a defect after blank lines and comments", "'H':\n    @\n\n\n\r\n  \n \n# a\n# b\r\r'x:\n",
       "hand.yaff line 11: the quote of label 'x is not closed"},
      {"a surrogate", "u+D800:\n" + h_glyph, "hand.yaff line 1: u+D800 is not a label"},
      {"a number that is none", "0x4G:\n" + h_glyph, "hand.yaff line 1: 0x4G is not a label"},
      {"a label with more on its line", "'H':\n" + h_glyph + "0x41: @@\n",
       "hand.yaff line 7: a label must end its line: 0x41: @@"},
      {"an indented line after a value", "'H':\n" + h_glyph + "family: x\n  stray\n",
       "hand.yaff line 8: an indented line that belongs to no label or property"},
      // A comment starts at the start of its line: one indented is no comment.
      {"an indented line after a comment", "'H':\n" + h_glyph + "# a\n #stray\n",
       "hand.yaff line 8: an indented line that belongs to no label or property"},
      {"rows indented unlike each other", "'H':\n    @@\n     @\n",
       "hand.yaff line 3: a glyph row indented unlike the row above it"},
      {"a shift that is no number", "shift-up: low\n'H':\n" + h_glyph,
       "hand.yaff line 1: shift-up takes a whole number from -1024 to 1024, not low"},
      {"a glyph row after the glyph's blank line", "'H':\n    @@\n\n    @@\n",
       "hand.yaff line 4: a glyph row after the glyph's blank line"},
      {"17 grey levels", "levels: 17\n'H':\n" + h_glyph,
       "hand.yaff line 1: levels takes 2, 4, 16 or 256, not 17"},
      {"8 grey levels", "levels: 8\n'H':\n" + h_glyph,
       "hand.yaff line 1: levels takes 2, 4, 16 or 256, not 8"},
      {"a level past the last of 4", "levels: 4\n'H':\n    .12@\n    @213\n",
       "hand.yaff line 4: a glyph row holds '3', neither ink (@), paper (.) nor a grey level from "
       "1 to 2"},
      // The ends are paper and ink, never digits.
      {"paper as a digit", "levels: 16\n'H':\n    .E@\n    0E@\n",
       "hand.yaff line 4: a glyph row holds '0', neither ink (@), paper (.) nor a grey level from "
       "1 to E"},
      {"full ink as two digits", "levels: 256\n'H':\n    ..FE\n    FF@@\n",
       "hand.yaff line 4: a glyph row holds 'FF', neither ink (@), paper (.) nor a grey level from "
       "01 to FE"},
      {"half a pixel of 256 levels", "levels: 256\n'H':\n    ..7F\n    ..7F@\n",
       "hand.yaff line 4: a glyph row of 5 characters, where a pixel of 256 levels takes 2"},
      // Rows are read by the levels given before them: a levels: after a glyph
      // would read them anew.
      {"levels after rows of ink", "0x48:\n    @@@@@@@@\nlevels: 16\n",
       "hand.yaff line 3: levels: comes after a glyph; give it before the first glyph (line 1)"},
      {"fewer levels after grey rows", "levels: 16\n\n0x48:\n    .7\n\n'A':\n    @.\nlevels: 2\n",
       "hand.yaff line 8: levels: comes after a glyph; give it before the first glyph (line 3)"},
      {"an offset of one number", "offset: 1\n'H':\n" + h_glyph,
       "hand.yaff line 1: offset takes two numbers"},
      {"a code alone among characters", "'H':\n" + h_glyph + "0x41:\n    @\n",
       "hand.yaff line 7: a glyph labelled by its code alone among glyphs labelled by "
       "character: say what the codes are with encoding: (CP1252, say)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(failure_of(test.text), test.failure);
  }
}

// What fontprep writes as yaff reads back to the same font; the comment at
// its top says how.
TEST(Yaff, WrittenFontsReadBackToTheSameFont) {
  fnt::Cells cells{};
  for (int code = fnt::first_code; code <= fnt::last_code; ++code)
    for (int row = 2; row <= 10; ++row)
      cells[code - fnt::first_code][row] = static_cast<std::uint8_t>(code * row);
  for (const auto& [codepage, ascent] :
       std::vector<std::pair<std::string, int>>{{"CP1252", 9}, {"CP437", 11}, {"KOI8-R", 3}}) {
    SCOPED_TRACE(codepage);
    const fnt::Facts facts{.face = " Spaced ", .codepage = codepage, .ascent = ascent};
    const std::string text = fontprep::write_yaff(cells, facts, "name");
    EXPECT_TRUE(text.starts_with("# name.yaff: ")) << text;
    EXPECT_NE(
        text.find("\n#   fontprep --codepage " + codepage +
                  " name.yaff name\n\n"
                  "family: \" Spaced \"\nencoding: " +
                  codepage + "\ncell-size: 8x12\nshift-up: " + std::to_string(ascent - 12) + "\n"),
        std::string::npos)
        << text;
    // In the code page its encoding names, given again or not.
    EXPECT_EQ(converted(text, {.codepage = codepage}).fnt, fnt::write(cells, facts));
    EXPECT_EQ(converted(text).fnt, fnt::write(cells, facts));
  }
}

// A face name is written so that it reads back byte for byte, on one line:
// as it stands where it can, else quoted, with escapes for what plain text
// cannot hold.
TEST(Yaff, FamilyNamesReadBackAsTheyAre) {
  struct Case {
    std::string face;
    std::string line;  // as written
    std::string read;  // as read back
  };
  const std::vector<Case> cases = {
      {"Plain", "family: Plain\n", "Plain"},
      {" Spaced ", "family: \" Spaced \"\n", " Spaced "},
      {"\"Quoted\"", "family: \"\"Quoted\"\"\n", "\"Quoted\""},
      {"Two\nLines\r", "family: \"Two\\x0aLines\\x0d\"\n", "Two\nLines\r"},
      {"Unit\x1F", "family: \"Unit\\x1f\"\n", "Unit\x1F"},  // the last control below the space
      {"Caf\xE9 Mono", "family: \"Caf\\xe9 Mono\"\n", "Caf\xE9 Mono"},  // Latin-1, not UTF-8
      {"Caf\xC3\xA9", "family: Caf\xC3\xA9\n", "Caf\xC3\xA9"},          // UTF-8 stands
      {"Mono\t", "family: \"Mono\\x09\"\n", "Mono\t"},                  // a blank end
      {" a\\b\"c ", "family: \" a\\\\b\"c \"\n", " a\\b\"c "},  // a backslash escaped in quotes
      {"C:\\x41", "family: C:\\x41\n", "C:\\x41"},  // a backslash, unquoted, as it stands
  };
  fnt::Cells cells{};
  cells['H' - fnt::first_code][9] = 0x80;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.face);
    const std::string text =
        fontprep::write_yaff(cells, {.face = test.face, .codepage = "CP1252", .ascent = 10}, "x");
    EXPECT_NE(text.find("\n" + test.line), std::string::npos) << text;
    EXPECT_EQ(converted(text).facts.face, test.read);
  }
}

// A quoted value written by hand reads its escapes as the writer writes
// them, and a backslash that starts none as it stands.
TEST(Yaff, QuotedValuesReadTheirEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("C:\\x41")", R"(C:\x41)"},  // an escaped backslash, then plain text
      {R"("\x41\x4a")", "AJ"},        // hex digits of either case
      {R"("\x4G")", R"(\x4G)"},       // a second digit that is none
      {R"("\xG4")", R"(\xG4)"},       // a first digit that is none
      {R"("\x4")", R"(\x4)"},         // one digit, at the end
      {R"("a\b")", R"(a\b)"},         // another letter
  };
  for (const auto& [value, face] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(converted("family: " + value + "\n'H':\n" + h_glyph).facts.face, face);
  }
}

// A code page's name and the NAME, whatever bytes they hold, make a file
// that reads back to the same font; the comment shows each byte that is no
// plain text as "?".
TEST(Yaff, AnyNameAndCodePageReadBack) {
  fnt::Cells cells{};
  cells['H' - fnt::first_code][9] = 0x80;
  const fnt::Facts facts{.face = "Face", .codepage = "CP1252\n", .ascent = 10};
  const std::string text = fontprep::write_yaff(cells, facts, "na\xFFme\n");
  EXPECT_TRUE(text.starts_with("# na?me?.yaff: the font fontprep makes as na?me?.fnt,")) << text;
  EXPECT_NE(text.find("\nencoding: \"CP1252\\x0a\"\n"), std::string::npos) << text;
  EXPECT_EQ(converted(text, {.codepage = "CP1252\n"}).fnt, fnt::write(cells, facts));
}

// A property given again replaces the earlier, whatever its key, within
// the font and within a glyph; the font's and a glyph's own still add.
TEST(Yaff, APropertyGivenAgainReplacesTheEarlier) {
  const fontprep::Prepared once = converted("family: Last\nshift-up: -2\nleft-bearing: 1\n'H':\n" +
                                            h_glyph + "'.':\n    @\n\n    shift-up: 1\n");
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"each key twice",
       "family: First\nfamily: Last\nshift-up: -3\nshift-up: -2\nleft-bearing: 5\n"
       "left-bearing: 1\n'H':\n" +
           h_glyph + "'.':\n    @\n\n    shift-up: 4\n    shift-up: 1\n"},
      {"offset, then one of its two", "family: Last\noffset: 1 -3\nshift-up: -2\n'H':\n" + h_glyph +
                                          "'.':\n    @\n\n    offset: 0 1\n"},
      {"a value over several lines, then on one",
       "family:\n    First\n    Names\nfamily: Last\nshift-up: -2\nleft-bearing: 1\n'H':\n" +
           h_glyph + "'.':\n    @\n\n    shift-up: 1\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(converted(test.text).fnt, once.fnt);
  }
  // Given four million times, a shift is still one shift.
  std::string many;
  for (int n = 0; n < 1 << 22; ++n) many += "shift-up: 1\n";
  EXPECT_EQ(converted("'H':\n" + h_glyph + many).fnt,
            converted("'H':\n" + h_glyph + "shift-up: 1\n").fnt);
}

// A glyph is bounded as a glyph of any source is, and a message quotes at
// most 60 bytes of the file, cut where a character starts.
TEST(Yaff, GlyphsAndMessagesAreBounded) {
  std::string tall = "'H':\n";
  for (int n = 0; n < 1025; ++n) tall += "    @\n";
  const std::string long_line = "x" + std::string(58, 'y') + "\xC3\xA9" + std::string(100000, 'z');
  struct Case {
    const char* what;
    std::string text;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"a glyph of 1025 rows", tall, "hand.yaff line 1026: a glyph more than 1024 pixels high"},
      {"a row of 1025 pixels", "'H':\n    " + std::string(1025, '.') + "\n",
       "hand.yaff line 2: a glyph row 1025 pixels wide, more than 1024"},
      {"a long line", "'H':\n" + h_glyph + long_line + ": x\n",
       "hand.yaff line 7: a label must end its line: x" + std::string(58, 'y') + "..."},
      {"a long key with no value", "family" + std::string(100, 'y') + ":\n\n'H':\n" + h_glyph,
       "hand.yaff line 1: property family" + std::string(54, 'y') + "... has no value"},
      {"a long label", "u+" + std::string(100, '1') + ":\n" + h_glyph,
       "hand.yaff line 1: u+" + std::string(58, '1') + "... is not a label"},
      {"a long metric", "'H':\n" + h_glyph + "shift-up: " + long_line + "\n",
       "hand.yaff line 7: shift-up takes a whole number from -1024 to 1024, not x" +
           std::string(58, 'y') + "..."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(failure_of(test.text), test.failure);
  }
  // The largest glyph is read.
  std::string largest = "'H':\n";
  for (int n = 0; n < 1024; ++n)
    largest += std::string("    ") + (n == 1023 ? "@" : ".") + std::string(1023, '.') + "\n";
  EXPECT_EQ(failure_of(largest), "");
}

// `unit` repeated to fill `size` bytes, whole.
std::string repeated(const std::string& unit, std::size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() + unit.size() <= size) text += unit;
  return text;
}

class YaffRun : public FontprepRun {};

// A dozen glyphs drawn by hand make a font of those, the rest blank; an
// edited glyph changes that glyph alone; a failure writes no NAME.yaff.
TEST_F(YaffRun, FromTextToFontAndBack) {
  std::string hand = "family: Hand\nencoding: CP1252\n";
  for (const char c : std::string("HELOWRDhelo!"))
    hand += "'" + std::string(1, c) + "':\n" + h_glyph;
  dir.write("hand.yaff", hand);
  const kit::Outcome made = run({"hand.yaff", "hand"});
  EXPECT_EQ(made.status, 0);
  EXPECT_NE(made.err.find("\nNo glyph, left blank: 0x20 \" #"), std::string::npos) << made.err;

  ASSERT_EQ(run({"--yaff", "hand.fnt", "again"}).status, 0);
  std::string text = *dir.read("again.yaff");
  // A code the code page gives a character is labelled with both; one it
  // gives none, by its code alone.
  EXPECT_NE(text.find("\n0x80:\nu+20AC:\n    "), std::string::npos);
  EXPECT_NE(text.find("\n0x81:\n    ........\n"), std::string::npos);
  // The E's row 3, blank above the letter, a dot inked at its right end.
  const std::size_t e = text.find("\n0x45:\nu+0045:\n") + 15 + 3 * 13;
  ASSERT_EQ(text.substr(e, 13), "    ........\n");
  text.replace(e, 13, "    .......@\n");
  dir.write("again.yaff", text);
  EXPECT_EQ(run({"again.yaff", "edited"}).status, 0);
  const std::string before = *dir.read("hand.fnt"), after = *dir.read("edited.fnt");
  const Bytes before_bytes(before.begin(), before.end()), after_bytes(after.begin(), after.end());
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    std::vector<std::string> expected = drawn_cell(before_bytes, code);
    if (code == 'E') expected[3] = ".......#";
    EXPECT_EQ(drawn_cell(after_bytes, code), expected) << code;
  }

  dir.write("again.yaff", "kept");
  dir.write("broken.yaff", "'H':\n    @.\n    @x\n");
  EXPECT_EQ(run({"--yaff", "broken.yaff", "again"}),
            (kit::Outcome{.err = "broken.yaff line 3: a glyph row holds 'x', neither ink (@) nor "
                                 "paper (.)\n",
                          .status = 1}));
  EXPECT_EQ(dir.read("again.yaff"), "kept");
  EXPECT_EQ(run({"--yaff", "hand.yaff", ""}).err,
            "NAME \"\" names no file: fontprep writes NAME.yaff\nUsage: fontprep [--codepage "
            "NAME] [--baseline ROW] [--crop | --fit | --no-fit] [--strike N] [--size PX] [--yaff] "
            "SOURCE NAME | fontprep --check [--list FILE] [OPTION]... FONT\n");
}

// A source that names no family (a console font, a yaff without one) gives
// a yaff without a family line, which makes the same font again.
TEST_F(YaffRun, NoFamilyLineWhereTheSourceNamesNone) {
  dir.write("anonymous.yaff", "'H':\n" + h_glyph);
  ASSERT_EQ(run({"anonymous.yaff", "first"}).status, 0);
  ASSERT_EQ(run({"--yaff", "anonymous.yaff", "again"}).status, 0);
  const std::string text = *dir.read("again.yaff");
  EXPECT_EQ(text.find("family:"), std::string::npos) << text;
  ASSERT_EQ(run({"again.yaff", "second"}).status, 0);
  EXPECT_EQ(dir.read("second.fnt"), dir.read("first.fnt"));
}

// What --yaff writes reads back to the same font, whatever bytes the
// family name, the NAME and the code page's name hold.
TEST_F(YaffRun, WrittenTextReadsBackWhateverItHolds) {
  dir.write("src.yaff", "family: \"Caf\\xe9 Mono\\x09\"\n'H':\n" + h_glyph);
  const std::string codepage = "CP1252\n", name = "na\xFFme\n";
  ASSERT_EQ(run({"--codepage", codepage, "src.yaff", "direct"}).status, 0);
  ASSERT_EQ(run({"--yaff", "--codepage", codepage, "src.yaff", name}).status, 0);
  const kit::Outcome back = run({"--codepage", codepage, name + ".yaff", "back"});
  EXPECT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(dir.read("back.fnt"), dir.read("direct.fnt"));
  EXPECT_NE(dir.read("direct.fnt")->find("Caf\xE9 Mono\t"s), std::string::npos);
}

// A glyph of millions of rows labelled for every code is refused at its
// bound, and millions of blank lines cost nothing: each ends within the
// limits a hostile source is held to, the second with the font it makes
// without them.
TEST_F(YaffRun, HugeFilesEndWithinBounds) {
  std::string tall;
  for (int code = 32; code <= 255; ++code) tall += std::to_string(code) + ":\n";
  for (int row = 0; row < 8 << 20; ++row) tall += "    @\n";
  dir.write("tall.yaff", tall);
  const std::string font = "family: Blank\nencoding: CP1252\n'H':\n" + h_glyph;
  dir.write("plain.yaff", font);
  dir.write("blank.yaff",
            "'H':\n" + h_glyph + std::string(60 << 20, '\n') + "family: Blank\nencoding: CP1252\n");
  const auto limited = [&](std::vector<std::string> args) {
    return kit::run(
        {.program = FONTPREP, .args = std::move(args), .limits = kit::hostile_input_limits()},
        dir.path());
  };
  EXPECT_EQ(limited({"tall.yaff", "tall"}),
            (kit::Outcome{.err = "tall.yaff line 1249: a glyph more than 1024 pixels high\n",
                          .status = 1}));
  ASSERT_EQ(limited({"plain.yaff", "plain"}).status, 0);
  EXPECT_EQ(limited({"blank.yaff", "blank"}), limited({"plain.yaff", "plain"}));
  EXPECT_EQ(dir.read("blank.fnt"), dir.read("plain.fnt"));
}

// Millions of one-pixel glyphs, or of comments between empty lines, cost a
// few times their bytes: each converts under a quarter of the memory a
// hostile source may have, to the font the first glyph makes alone.
TEST_F(YaffRun, MillionsOfGlyphsAndCommentsCostAFewTimesTheirBytes) {
  std::vector<std::pair<int, rlim_t>> limits = kit::hostile_input_limits();
  for (auto& [resource, limit] : limits)
    if (resource == RLIMIT_AS) limit = rlim_t{256} << 20;
  const struct {
    const char* what;
    std::string text, alone;
  } cases[] = {
      {"12 MB of glyphs", repeated("A:\n  @\n", 12 << 20), "A:\n  @\n"},
      {"20 MB of comments and empty lines", "'H':\n" + h_glyph + repeated("# a\n\n", 20 << 20),
       "'H':\n" + h_glyph},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    dir.write("many.yaff", test.text);
    dir.write("alone.yaff", test.alone);
    const kit::Outcome many = kit::run(
        {.program = FONTPREP, .args = {"many.yaff", "many"}, .limits = limits}, dir.path());
    EXPECT_EQ(many.status, 0) << many.err;
    ASSERT_EQ(run({"alone.yaff", "alone"}).status, 0);
    EXPECT_EQ(dir.read("many.fnt"), dir.read("alone.fnt"));
  }
}

}  // namespace
