// Tests of choosing the rows and columns of glyphs larger than the cell.
#include "fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

#include "few_codes.h"

namespace {

using fontprep::fit::Drawing;
using fontprep::fit::glyphs;

// A glyph drawn as rows of "#" and ".", its last row `bottom` rows below
// the baseline (0: on it), its first column at the pen position.
Drawing drawn(const std::vector<std::string>& rows, int bottom = 0) {
  Drawing drawing;
  drawing.top = bottom - static_cast<int>(rows.size()) + 1;
  for (const std::string& row : rows) {
    fontprep::fit::Line& line = drawing.rows.emplace_back();
    for (std::size_t x = 0; x < row.size(); ++x)
      if (row[x] == '#')
        line.set(x), drawing.width = std::max(drawing.width, static_cast<int>(x) + 1);
  }
  return drawing;
}

// The same rows with those at `doubled` (indices into `rows`) given twice.
std::vector<std::string> doubling(std::vector<std::string> rows, std::vector<std::size_t> doubled) {
  std::ranges::sort(doubled, std::greater());
  for (const std::size_t at : doubled) rows.insert(rows.begin() + static_cast<long>(at), rows[at]);
  return rows;
}

// A font of the glyphs given, by code; letters are those of ASCII and codes
// 0xC0 to 0xFF.
struct Font {
  std::array<Drawing, glyphs> drawings{};
  std::array<bool, glyphs> letters{};
  std::array<fontprep::fit::Accent, glyphs> accents{};
  Font(const std::vector<std::pair<int, Drawing>>& given) {
    for (const auto& [code, drawing] : given) drawings[code - 32] = drawing;
    for (int code = 32; code <= 255; ++code)
      letters[code - 32] = std::isalnum(code) != 0 || code >= 0xC0;
  }
  fontprep::fit::Result fit(std::optional<int> baseline = std::nullopt) const {
    const auto result = fontprep::fit::fit(drawings, letters, accents, baseline);
    if (!result) throw std::runtime_error("no fit");
    return *result;
  }
};

// Rows 2 to 10 of a cell, drawn as a glyph is given.
std::vector<std::string> kept(const fnt::Cell& cell) {
  std::vector<std::string> rows;
  for (int row = 2; row <= 10; ++row) {
    std::string line;
    for (int x = 0; x < 8; ++x) line += (cell[row] & 0x80 >> x) ? '#' : '.';
    rows.push_back(line);
  }
  return rows;
}

// A glyph's rows with each run of equal rows given once: its strokes, in
// order, whatever their thickness.
std::vector<std::string> strokes(std::vector<std::string> rows) {
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

// Capitals nine rows high, E, H, T and O, standing on the baseline.
const std::vector<std::string> capital_e = {"#######.", "#.......", "#.......",
                                            "#.......", "######..", "#.......",
                                            "#.......", "#.......", "#######."};
const std::vector<std::string> capital_h = {"#.....#.", "#.....#.", "#.....#.",
                                            "#.....#.", "#######.", "#.....#.",
                                            "#.....#.", "#.....#.", "#.....#."};
const std::vector<std::string> capital_t = {"#######.", "...#....", "...#....",
                                            "...#....", "...#....", "...#....",
                                            "...#....", "...#....", "...#...."};
const std::vector<std::string> capital_o = {".#####..", "#.....#.", "#.....#.",
                                            "#.....#.", "#.....#.", "#.....#.",
                                            "#.....#.", "#.....#.", ".#####.."};

// Glyphs drawn twelve rows high by giving rows of nine twice keep every
// stroke: a row that repeats its neighbour loses nothing, and the bars of E
// and T and the crossbar of H stay, whichever rows were doubled.
TEST(Fit, KeepsTheRowsThatCarryTheLetters) {
  const struct {
    std::vector<std::size_t> doubled;
    std::string rows_kept;
  } doublings[] = {
      {{1, 3, 6}, "0 1 2 3 4 6 7 9 11"},  // stems and sides
      {{2, 5, 7}, "0 1 2 3 4 5 7 9 11"},
      {{0, 4, 8}, "0 1 2 3 4 5 7 9 11"},  // the bars themselves
  };
  for (const auto& [doubled, rows_kept] : doublings) {
    SCOPED_TRACE(::testing::PrintToString(doubled));
    const Font font({{'E', drawn(doubling(capital_e, doubled))},
                     {'H', drawn(doubling(capital_h, doubled))},
                     {'T', drawn(doubling(capital_t, doubled))},
                     {'O', drawn(doubling(capital_o, doubled))}});
    const fontprep::fit::Result result = font.fit();
    EXPECT_EQ(strokes(kept(result.cells['E' - 32])), strokes(capital_e));
    EXPECT_EQ(strokes(kept(result.cells['H' - 32])), strokes(capital_h));
    EXPECT_EQ(strokes(kept(result.cells['T' - 32])), strokes(capital_t));
    EXPECT_EQ(strokes(kept(result.cells['O' - 32])), strokes(capital_o));
    EXPECT_EQ(result.baseline, 10);
    EXPECT_TRUE(result.losing.empty() && result.alike.empty() && result.inkless.empty());
    EXPECT_EQ(
        fontprep::fit::notes(result),
        std::vector<std::string>{"Rows kept: " + rows_kept + " of 0 to 11, baseline under row 11"});
  }
}

// Whether the rows `part` are some of `whole`'s, in order.
bool within(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  std::size_t next = 0;
  for (const std::string& row : whole)
    if (next < part.size() && part[next] == row) ++next;
  return next == part.size();
}

// Accented capitals reach above the capitals. Each keeps a mark that is its
// own above a body that keeps every stroke of its base letter, drawn shorter
// where the nine rows hold no more, while the base letters keep the rows
// they share with the others.
TEST(Fit, AccentedCapitalsKeepTheirMarks) {
  const std::vector<std::string> capital_a = {"...#....", "..#.#...", ".#...#..",
                                              "#.....#.", "#######.", "#.....#.",
                                              "#.....#.", "#.....#.", "#.....#."};
  const std::vector<std::vector<std::string>> marks = {
      {"..#.....", "...#...."},              // grave
      {"....#...", "...#...."},              // acute
      {"...#....", "..#.#..."},              // circumflex
      {"..##.#..", ".#.##..."},              // tilde
      {"..#.#...", "..#.#..."},              // diaeresis
      {"..###...", "..#.#...", "..###..."},  // ring
  };
  std::vector<std::pair<int, Drawing>> given = {
      {'A', drawn(capital_a)}, {'E', drawn(capital_e)}, {'H', drawn(capital_h)}};
  struct Letter {
    int code, base;
    std::vector<std::string> rows;  // of the base
  };
  std::vector<Letter> accented;
  for (std::size_t n = 0; n < marks.size(); ++n) {
    std::vector<std::string> rows = marks[n];
    rows.push_back("........");
    rows.insert(rows.end(), capital_a.begin(), capital_a.end());
    accented.push_back({0xC0 + static_cast<int>(n), 'A', capital_a});
    given.emplace_back(accented.back().code, drawn(rows));
  }
  // È É Ê Ë: the marks of grave, acute, circumflex and diaeresis on E.
  for (std::size_t n : {0, 1, 2, 4}) {
    std::vector<std::string> rows = marks[n];
    rows.push_back("........");
    rows.insert(rows.end(), capital_e.begin(), capital_e.end());
    accented.push_back({0xC8 + static_cast<int>(n == 4 ? 3 : n), 'E', capital_e});
    given.emplace_back(accented.back().code, drawn(rows));
  }
  Font font(given);
  for (const Letter& letter : accented) font.accents[letter.code - 32].base = letter.base;
  const fontprep::fit::Result result = font.fit();
  EXPECT_EQ(kept(result.cells['A' - 32]), capital_a);
  EXPECT_EQ(kept(result.cells['E' - 32]), capital_e);
  std::map<int, std::vector<std::string>> marks_kept;
  for (const Letter& letter : accented) {
    SCOPED_TRACE(letter.code);
    std::vector<std::string> rows = kept(result.cells[letter.code - 32]);
    std::erase(rows, "........");
    // The body, at the bottom, keeps every stroke of the base; above it
    // stands the mark.
    std::vector<std::string> mark = strokes(rows);
    for (const std::string& stroke : std::views::reverse(strokes(letter.rows))) {
      ASSERT_EQ(mark.back(), stroke);
      mark.pop_back();
    }
    EXPECT_FALSE(mark.empty());
    EXPECT_FALSE(within(strokes(rows), strokes(letter.rows)));
    for (const auto& [other, other_mark] : marks_kept)
      if (font.accents[other - 32].base == letter.base) {
        EXPECT_NE(mark, other_mark) << other;
      }
    marks_kept[letter.code] = mark;
  }
  EXPECT_TRUE(result.alike.empty());
  EXPECT_TRUE(result.unmarked.empty());
}

// Accented letters whose source marks are alike at the size drawn, as an
// outline font drawn small draws È and É with one pixel and Ê and Ë with
// the same two, take standard marks over the shortened body, each its own
// and centred over it: Ë's dots a row higher, not to be Ê's lower row.
// Marks already each its own keep the source's drawing: a row of it, or
// an acute's or grave's first two rows where one row would be one pixel.
TEST(Fit, MarksTheSourceDrawsAlikeTakeStandardOnes) {
  struct Letter {
    int code;
    std::uint32_t mark;
    std::vector<std::string> source_mark, drawn_mark;
  };
  const struct {
    const char* what;
    std::vector<Letter> letters;
    std::vector<int> standard;
  } cases[] = {
      {"alike",
       {{0xC8, 0x0300, {"...#...."}, {"..#.....", "...#...."}},
        {0xC9, 0x0301, {"...#...."}, {"...#....", "..#....."}},
        {0xCA, 0x0302, {"..##...."}, {"...#....", "..#.#..."}},
        {0xCB, 0x0308, {"..##...."}, {"..#.#...", "........"}}},
       {0xC8, 0xC9, 0xCA, 0xCB}},
      {"each its own",
       {{0xC8, 0x0300, {"..#.....", "...#...."}, {"..#.....", "...#...."}},
        {0xC9, 0x0301, {"....#...", "...#...."}, {"....#...", "...#...."}},
        {0xCB, 0x0308, {"..#.#...", "........"}, {"..#.#...", "........"}}},
       {}},
  };
  for (const auto& [what, letters, standard] : cases) {
    SCOPED_TRACE(what);
    std::vector<std::pair<int, Drawing>> given = {
        {'E', drawn(capital_e)}, {'H', drawn(capital_h)}, {'T', drawn(capital_t)}};
    for (const Letter& letter : letters) {
      std::vector<std::string> rows = letter.source_mark;
      rows.push_back("........");
      rows.insert(rows.end(), capital_e.begin(), capital_e.end());
      given.emplace_back(letter.code, drawn(rows));
    }
    Font font(given);
    for (const Letter& letter : letters) font.accents[letter.code - 32] = {'E', false, letter.mark};
    const fontprep::fit::Result result = font.fit();
    EXPECT_EQ(result.standard, standard);
    for (const Letter& letter : letters) {
      SCOPED_TRACE(letter.code);
      const std::vector<std::string> rows = kept(result.cells[letter.code - 32]);
      EXPECT_EQ(std::vector(rows.begin(), rows.begin() + 2), letter.drawn_mark);
      EXPECT_TRUE(within(strokes(capital_e), strokes(rows)));
    }
    EXPECT_TRUE(result.unmarked.empty());
    const std::vector<std::string> notes = fontprep::fit::notes(result);
    EXPECT_EQ(std::ranges::count(notes,
                                 "Standard marks drawn over a shorter letter: 0xC8 0xC9 "
                                 "0xCA 0xCB"),
              standard.empty() ? 0 : 1);
  }
}

// A letter whose mark cannot be kept is said among the letters made alike:
// a cedilla below the baseline where no row below it is kept, under a C a
// row shorter than C, that the rows make no other letter.
TEST(Fit, AMarkLostIsSaid) {
  const std::vector<std::string> capital_c = {".#####..", "#.....#.", "#.......",
                                              "#.......", "#.......", "#.......",
                                              "#.......", "#.....#.", ".#####.."};
  std::vector<std::string> c_cedilla = capital_c;
  c_cedilla.erase(c_cedilla.begin() + 3);
  c_cedilla.insert(c_cedilla.end(), {"...#....", "..##...."});
  Font font({{'C', drawn(capital_c)}, {'H', drawn(capital_h)}, {0xC7, drawn(c_cedilla, 2)}});
  font.accents[0xC7 - 32] = {'C', true};
  const fontprep::fit::Result result = font.fit();
  EXPECT_NE(result.cells['C' - 32], result.cells[0xC7 - 32]);
  EXPECT_TRUE(std::ranges::any_of(fontprep::fit::notes(result), [](const std::string& line) {
    return line == "Letters made alike by their marks: C 0xC7";
  }));
}

// A mark that the fitted cell shows as one pixel, where the source draws a
// stroke of single pixels going aside (an acute, a grave), is drawn as two
// rows of that stroke, in the row that parted it from the letter if it must,
// over a bar: one pixel is hard to see. Other marks keep what they have.
TEST(Fit, MarksOfOnePixelAreDrawnAsStrokes) {
  const struct {
    std::vector<std::string> mark;
    std::vector<std::string> drawn;  // its first rows fitted
  } cases[] = {
      {{"....#...", "...#...."}, {"....#...", "...#...."}},
      {{"..#.....", "...#....", "....#..."}, {"..#.....", "...#...."}},
      {{"...#....", "...#...."}, {"...#....", "........"}},
      {{"...#...."}, {"...#....", "........"}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.mark));
    std::vector<std::string> accented = test.mark;
    accented.push_back("........");
    accented.insert(accented.end(), capital_e.begin(), capital_e.end());
    Font font({{'E', drawn(capital_e)},
               {'H', drawn(capital_h)},
               {'T', drawn(capital_t)},
               {'O', drawn(capital_o)},
               {0xC9, drawn(accented)}});
    font.accents[0xC9 - 32] = {'E', false};
    const fontprep::fit::Result result = font.fit();
    const std::vector<std::string> cell = kept(result.cells[0xC9 - 32]);
    EXPECT_EQ(std::vector(cell.begin(), cell.begin() + 2), test.drawn);
    const bool stroked = test.drawn[1] != "........";
    EXPECT_EQ(result.stroked, stroked ? std::vector<int>{0xC9} : std::vector<int>{});
    EXPECT_EQ(std::ranges::count(fontprep::fit::notes(result),
                                 "Marks of one pixel drawn as a stroke of two: 0xC9"),
              stroked ? 1 : 0);
    EXPECT_TRUE(result.unmarked.empty());
  }
}

// A font whose letters span a row or two over the nine keeps its small
// letters whole, as cropping does, with the rows below the baseline that
// cropping keeps: here none, as a tail cut costs less than a capital's top.
TEST(Fit, SmallLettersOfSmallFontsStayWhole) {
  const std::vector<std::string> small_e = {".####...", "#....#..", "######..",
                                            "#.......", "#....#..", ".####..."};
  const std::vector<std::string> small_s = {".####...", "#.......", ".####...",
                                            ".....#..", ".....#..", "#####..."};
  const std::vector<std::string> small_p = {"#####...", "#....#..", "#....#..", "#....#..",
                                            "#####...", "#.......", "#......."};
  const std::vector<std::string> small_h = {"#.......", "#.......", "#.......",
                                            "#.###...", "##...#..", "#....#..",
                                            "#....#..", "#....#..", "#....#.."};
  const Font font({{'E', drawn(capital_e)},
                   {'H', drawn(capital_h)},
                   {'T', drawn(capital_t)},
                   {'e', drawn(small_e)},
                   {'s', drawn(small_s)},
                   {'h', drawn(small_h)},
                   {'p', drawn(small_p, 2)}});
  const fontprep::fit::Result result = font.fit();
  EXPECT_EQ(result.baseline, 10);
  for (const auto& [code, rows] : {std::pair{'e', small_e}, std::pair{'s', small_s}}) {
    const std::vector<std::string> cell = kept(result.cells[code - 32]);
    EXPECT_EQ(std::vector(cell.begin() + 3, cell.end()), rows) << code;
  }
  const std::vector<std::string> p_cell = kept(result.cells['p' - 32]);
  EXPECT_EQ(std::vector(p_cell.begin() + 4, p_cell.end()),
            std::vector(small_p.begin(), small_p.begin() + 5));
  for (const auto& [code, rows] : {std::pair{'E', capital_e}, std::pair{'H', capital_h},
                                   std::pair{'T', capital_t}, std::pair{'h', small_h}})
    EXPECT_EQ(strokes(kept(result.cells[code - 32])), strokes(rows)) << code;
}

// Each pixel of a glyph drawn as `size` x `size` pixels, from `phase`
// pixels past the pen, its bottom row `bottom` rows below the baseline.
Drawing enlarged(const std::vector<std::string>& rows, int size, int phase = 0, int bottom = 0) {
  std::vector<std::string> large;
  for (const std::string& row : rows) {
    std::string wide(static_cast<std::size_t>(phase), '.');
    for (const char pixel : row) wide += std::string(static_cast<std::size_t>(size), pixel);
    large.insert(large.end(), static_cast<std::size_t>(size), wide);
  }
  return drawn(large, bottom);
}

// Letters twice the cell's height or more are drawn at half their size,
// stroke for stroke, before rows are chosen: a font drawn in pixels of 2 x 2
// (wherever its strokes start) or 4 x 4 fits as the font of single pixels
// does, standing where the large one does, with a note that says so.
TEST(Fit, LargeFontsAreHalvedStrokeForStroke) {
  const std::vector<std::pair<int, std::vector<std::string>>> letters = {
      {'E', capital_e}, {'H', capital_h}, {'T', capital_t}, {'O', capital_o}};
  std::vector<std::pair<int, Drawing>> small;
  for (const auto& [code, rows] : letters) small.emplace_back(code, drawn(rows));
  const fontprep::fit::Result expected = Font(small).fit();
  const struct {
    int size, phase, halved;
  } cases[] = {{2, 0, 1}, {2, 1, 1}, {2, 2, 1}, {4, 0, 2}, {4, 4, 2}};
  for (const auto& test : cases) {
    SCOPED_TRACE(::testing::Message()
                 << test.size << " x " << test.size << ", from column " << test.phase);
    std::vector<std::pair<int, Drawing>> large;
    for (const auto& [code, rows] : letters)
      large.emplace_back(code, enlarged(rows, test.size, test.phase));
    const fontprep::fit::Result result = Font(large).fit();
    EXPECT_EQ(result.halved, test.halved);
    // A glyph that stands a part of a cell column right of the pen stands a
    // whole one right of it.
    const std::string shift(static_cast<std::size_t>((test.phase + test.size - 1) / test.size),
                            '.');
    for (auto [code, rows] : letters) {
      for (std::string& row : rows) row = (shift + row).substr(0, 8);
      EXPECT_EQ(strokes(kept(result.cells[code - 32])), strokes(rows)) << code;
    }
    EXPECT_EQ(fontprep::fit::notes(result).front(),
              test.halved == 1 ? "Glyphs drawn at half their size, stroke for stroke"
                               : "Glyphs drawn at 1/4 of their size, stroke for stroke");
  }
  EXPECT_EQ(expected.halved, 0);
}

// A letter that the pairs of a halved font make another, l and I of
// Terminus 28x14, whose stems stand a column off the other letters', is
// halved in pairs of its own, its stem one pixel wide, and l stays l.
TEST(Fit, ALetterHalvedAlikeAnotherIsHalvedInPairsOfItsOwn) {
  std::vector<std::string> large_i(18, "......##......"), large_l = large_i;
  large_i.front() = large_i.back() = large_l.back() = "....######....";
  large_l.front() = "....####......";
  std::vector<std::pair<int, Drawing>> large = {{'I', drawn(large_i)}, {'l', drawn(large_l)}};
  for (const auto& [code, rows] : {std::pair{'E', capital_e}, std::pair{'H', capital_h},
                                   std::pair{'T', capital_t}, std::pair{'O', capital_o}})
    large.emplace_back(code, enlarged(rows, 2, 1));
  const fontprep::fit::Result result = Font(large).fit();
  EXPECT_EQ(result.halved, 1);
  EXPECT_NE(result.cells['l' - 32], result.cells['I' - 32]);
  // One of the two, its stem one pixel wide.
  EXPECT_EQ(std::ranges::count(kept(result.cells['l' - 32])[4], '#') +
                std::ranges::count(kept(result.cells['I' - 32])[4], '#'),
            3);
}

// Letters of a font wider than the cell, moved in to fill all eight
// columns, keep their ink within seven, so that text does not run together;
// letters drawn for eight columns keep them.
TEST(Fit, LettersStayApart) {
  const std::vector<std::string> full_h = {"#......#", "#......#", "#......#", "#......#",
                                           "########", "#......#", "#......#", "#......#",
                                           "#......#", "#......#"};
  const std::vector<std::string> full_o = {".######.", "#......#", "#......#", "#......#",
                                           "#......#", "#......#", "#......#", "#......#",
                                           "#......#", ".######."};
  for (const int moved_left : {0, 1}) {
    SCOPED_TRACE(moved_left);
    std::vector<std::pair<int, Drawing>> given = {{'H', drawn(full_h)}, {'O', drawn(full_o)}};
    for (auto& [code, drawing] : given) drawing.moved_left = moved_left;
    const fontprep::fit::Result result = Font(given).fit();
    for (const int code : {'H', 'O'}) {
      const std::vector<std::string> rows = kept(result.cells[code - 32]);
      EXPECT_EQ(std::ranges::any_of(rows, [](const std::string& row) { return row[7] == '#'; }),
                moved_left == 0)
          << static_cast<char>(code);
    }
    const std::vector<std::string> h = strokes(kept(result.cells['H' - 32]));
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(std::ranges::count(h[0], '#'), 2);
    EXPECT_EQ(h[1], moved_left ? "#######." : "########");
  }
}

// Ascenders keep two rows over the small letters, though the rows between
// their top and the small letters' repeat the stem and lose nothing: with
// one, b reads as o and l as i. Here the small letters' bars and g's tail
// would take every row but one above them.
TEST(Fit, AscendersKeepTwoRowsOverTheSmallLetters) {
  const std::vector<std::string> small_e = {".####.", "#....#", "######",
                                            "#.....", "#....#", ".####."};
  const std::vector<std::string> small_s = {".####.", "#....#", ".##...",
                                            "...##.", "#....#", ".####."};
  const std::vector<std::string> small_o = {".####.", "#....#", "#....#",
                                            "#....#", "#....#", ".####."};
  std::vector<std::string> small_l(10, "..#..."), small_b(4, "#.....");
  small_b.insert(small_b.end(), {"#####.", "#....#", "#....#", "#....#", "#....#", "#####."});
  const std::vector<std::string> small_g = {".#####", "#....#", "#....#", "#....#", "#....#",
                                            ".#####", ".....#", "#....#", ".####."};
  const Font font({{'H', drawn(capital_h)},
                   {'e', drawn(small_e)},
                   {'s', drawn(small_s)},
                   {'o', drawn(small_o)},
                   {'l', drawn(small_l)},
                   {'b', drawn(small_b)},
                   {'g', drawn(small_g, 3)}});
  const fontprep::fit::Result result = font.fit();
  const auto top = [&](int code) {
    const std::vector<std::string> rows = kept(result.cells[code - 32]);
    return std::ranges::find_if(rows, [](const std::string& row) { return row != "........"; }) -
           rows.begin();
  };
  EXPECT_GE(top('o') - top('l'), 2);
  EXPECT_GE(top('o') - top('b'), 2);
}

// Ink far above or below the baseline is refused at once, as ink spread
// over too many rows is: the rows are chosen from the ink to the baseline.
TEST(Fit, InkFarFromTheBaselineIsRefused) {
  for (const int bottom : {-1000, -200, 200, 1000}) {
    SCOPED_TRACE(bottom);
    Font font({{'H', drawn(capital_h, bottom)}, {'E', drawn(capital_e, bottom)}});
    EXPECT_FALSE(fontprep::fit::fit(font.drawings, font.letters, font.accents, std::nullopt));
  }
  Font near({{'H', drawn(capital_h, -100)}, {'E', drawn(capital_e, -100)}});
  EXPECT_TRUE(fontprep::fit::fit(near.drawings, near.letters, near.accents, std::nullopt));
}

// Where the rows all glyphs share leave out the capitals' crossbars, for
// the strokes of a small letter that weighs more (and the top bar of T), each capital keeps its
// crossbar by moving a row between the shared ones, and still begins and
// stands where the others do.
TEST(Fit, CrossbarsStayWhereTheSharedRowsLeaveThemOut) {
  std::vector<std::string> tall_h(15, "##....##"), tall_a(15, "##....##"), tall_t(15, "...##...");
  tall_h[7] = tall_a[7] = tall_t[0] = "########";
  tall_a[0] = "...##...", tall_a[1] = "..####..", tall_a[2] = ".##..##.";
  const std::vector<std::string> strokes_z = {
      "####....", "....####", "####....", "........", "....####", "........", "####....",
      "........", "....####", "........", "####....", "........", "....####"};
  const Font font(
      {{'H', drawn(tall_h)}, {'A', drawn(tall_a)}, {'T', drawn(tall_t)}, {'z', drawn(strokes_z)}});
  const fontprep::fit::Result result = font.fit();
  ASSERT_EQ(std::ranges::count(result.rows, 7 - 14), 0);  // the crossbars' row
  EXPECT_EQ(strokes(kept(result.cells['H' - 32])),
            (std::vector<std::string>{"##....##", "########", "##....##"}));
  const std::vector<std::string> a = strokes(kept(result.cells['A' - 32]));
  EXPECT_EQ(a.front(), "...##...");
  EXPECT_EQ(std::ranges::count(a, "########"), 1);
  EXPECT_EQ(a.back(), "##....##");
  EXPECT_EQ(result.baseline, 10);
  EXPECT_EQ(result.moved, (std::vector<int>{'A', 'H'}));
}

// Ink below the last shared row counts too: a long letter whose hook lies
// in its last two rows, past the nine shared ones, moves its last row down
// to keep it.
TEST(Fit, InkPastTheLastSharedRowIsKeptByMoving) {
  std::vector<std::string> long_j(12, "..#.....");
  long_j[1] = "........", long_j[10] = "###.....", long_j[11] = "##......";
  const fontprep::fit::Result result = Font({{0xFF, drawn(long_j, 6)}}).fit();
  ASSERT_EQ(result.rows.back(), 3);  // the shared rows end above the hook
  EXPECT_EQ(kept(result.cells[0xFF - 32]).back(), "##......");
  EXPECT_EQ(result.moved, (std::vector<int>{0xFF}));
}

// Rows of its own are kept only where they help: under a baseline asked for
// at row 2, nothing of a letter drawn wholly above the capitals can show, so
// it is named as inkless and not as keeping rows of its own.
TEST(Fit, RowsOfItsOwnThatShowNothingAreNotKept) {
  const Font font({{'H', drawn(capital_h)}, {0xC0, drawn({"..##....", "...##..."}, -10)}});
  const fontprep::fit::Result result = font.fit(2);
  EXPECT_EQ(result.inkless, (std::vector<int>{0xC0}));
  EXPECT_EQ(result.own_rows, (std::vector<int>{}));
}

// Glyphs wider than the cell keep the same columns; a sign far below the
// letters keeps its ink in rows of its own; a baseline asked for is where
// the baseline goes.
TEST(Fit, ColumnsSignsAndTheBaseline) {
  // H and O eight columns wide, made nine by giving a column twice.
  const std::vector<std::string> full_h = {"#......#", "#......#", "#......#",
                                           "#......#", "########", "#......#",
                                           "#......#", "#......#", "#......#"};
  const std::vector<std::string> full_o = {".######.", "#......#", "#......#",
                                           "#......#", "#......#", "#......#",
                                           "#......#", "#......#", ".######."};
  const auto widened = [](std::vector<std::string> rows) {
    for (std::string& row : rows) row.insert(3, 1, row[3]);
    return rows;
  };
  const std::vector<std::string> wide_h = widened(full_h), wide_o = widened(full_o);
  const Font font({{'H', drawn(wide_h)},
                   {'O', drawn(wide_o)},
                   {'E', drawn(capital_e)},
                   {'_', drawn({"#######."}, 3)}});
  const fontprep::fit::Result result = font.fit();
  EXPECT_EQ(result.columns.size(), 8u);
  EXPECT_EQ(result.wide, (std::vector<int>{'H', 'O'}));
  EXPECT_EQ(kept(result.cells['H' - 32]), full_h);
  EXPECT_EQ(kept(result.cells['O' - 32]), full_o);
  // The same glyphs a column right of the pen, or left of it, keep the
  // same columns.
  for (const int left : {1, -1}) {
    SCOPED_TRACE(left);
    Font shifted = font;
    for (const int code : {'H', 'O'}) shifted.drawings[code - 32].left = left;
    const fontprep::fit::Result moved = shifted.fit();
    EXPECT_EQ(kept(moved.cells['H' - 32]), full_h);
    EXPECT_EQ(kept(moved.cells['O' - 32]), full_o);
  }
  EXPECT_EQ(kept(result.cells['E' - 32]), capital_e);
  EXPECT_TRUE(result.inkless.empty());
  EXPECT_NE(result.cells['_' - 32], fnt::Cell{});
  EXPECT_EQ(fontprep::fit::notes(result),
            (std::vector<std::string>{
                "Rows kept: 0 1 2 3 4 5 6 7 8 of 0 to 11, baseline under row 8",
                "Columns kept: 0 1 2 3 4 5 6 8 of 0 to 8, in the glyphs wider than 8: H O",
                "Rows of their own: _"}));
  // Under row 8 the baseline has two rows below it, and the capitals lose
  // two of theirs, but not the bars of E.
  const fontprep::fit::Result lower = font.fit(8);
  EXPECT_EQ(lower.baseline, 8);
  const std::vector<std::string> lower_e = kept(lower.cells['E' - 32]);
  EXPECT_EQ(lower_e[0], "#######.");
  EXPECT_EQ(lower_e[6], "#######.");
  EXPECT_EQ(lower_e[7] + lower_e[8], "................");
}

// An accented letter whose mark stands in a column left out, with no ink
// beside it in its row, is named in a note. Here every column of I and J but
// the sixth has ink that no other repeats, so the sixth goes.
TEST(Fit, AMarkInAColumnLeftOutIsSaid) {
  const std::vector<std::string> wide_i(9, "#.#.#.#.#");
  std::vector<std::string> wide_j(9, ".#.#...#.");
  wide_j[8] = ".#.#...##";
  std::vector<std::string> marked_i = {".....#...", "........."};
  marked_i.insert(marked_i.end(), wide_i.begin(), wide_i.end());
  for (const bool in_the_sixth : {true, false}) {
    SCOPED_TRACE(in_the_sixth);
    if (!in_the_sixth) marked_i[0] = "...#.....";
    Font font({{'I', drawn(wide_i)}, {'J', drawn(wide_j)}, {0xCC, drawn(marked_i)}});
    font.accents[0xCC - 32] = {'I', false};
    const fontprep::fit::Result result = font.fit();
    EXPECT_EQ(result.columns, (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(result.narrowed_marks, in_the_sixth ? std::vector<int>{0xCC} : std::vector<int>{});
    EXPECT_EQ(std::ranges::count(fontprep::fit::notes(result),
                                 "Marks that lose pixels to the columns left out: 0xCC"),
              in_the_sixth ? 1 : 0);
  }
}

// The first code is fitted as any other: a space drawn wider than the cell
// is narrowed to it.
TEST(Fit, TheFirstCodeIsFittedAsAnyOther) {
  const Font font({{' ', drawn({"#.......#"})}, {'I', drawn({"#", "#", "#"})}});
  const fontprep::fit::Result result = font.fit();
  EXPECT_EQ(result.wide, (std::vector<int>{' '}));
  EXPECT_EQ(result.columns.size(), 8u);
  // Its one row stands on the baseline, its ends kept.
  EXPECT_EQ(kept(result.cells[0])[static_cast<std::size_t>(result.baseline - 2)], "#......#");
}

// A glyph of more than 64 columns, a line of two words, is narrowed as any
// other: its ends kept, nothing between them.
TEST(Fit, GlyphsWiderThan64ColumnsKeepTheirEnds) {
  const Font font(
      {{'-', drawn({"#" + std::string(68, '.') + "#"})}, {'I', drawn({"#", "#", "#"})}});
  const fontprep::fit::Result result = font.fit();
  EXPECT_EQ(kept(result.cells['-' - 32])[static_cast<std::size_t>(result.baseline - 2)],
            "#......#");
}

// The rows kept are counted among the rows they are named of, even where the
// glyphs' ink spans fewer than the cell keeps: here one row, 9 above the
// baseline.
TEST(Fit, RowsKeptPastTheInkAreCounted) {
  const fontprep::fit::Result result = Font({{'A', drawn({"########"}, -9)}}).fit();
  EXPECT_EQ(fontprep::fit::notes(result).front(),
            "Rows kept: 0 1 2 3 4 5 6 7 9 of 0 to 9, baseline under row 9");
}

// A long list of codes becomes its first few and a count, so that no note
// runs past 200 characters.
TEST(Fit, NotesStayShort) {
  struct Case {
    std::vector<int> codes;
    std::string text;
  };
  std::vector<int> every;
  for (int code = 0x21; code <= 0xFF; ++code) every.push_back(code);
  const std::vector<Case> cases = {
      {{}, ""},                        // nothing
      {{'a', 'B', 0xC9}, "a B 0xC9"},  // as many as are shown, each as glyphpick's labels
      {every, "! \" # $ % & ' ( ) * + , - . / 0 1 2 3 4 and 203 more"},  // all
  };
  for (const Case& test : cases) EXPECT_EQ(fontprep::few(test.codes), test.text);
  fontprep::fit::Result result;
  result.rows = {-8, -7, -6, -5, -4, -3, -2, -1, 0};
  result.top = -40, result.bottom = 20;
  result.own_rows = result.losing = result.inkless = every;
  for (const int code : every) result.alike.emplace_back(code, code);
  for (const std::string& note : fontprep::fit::notes(result)) EXPECT_LE(note.size(), 200u) << note;
}

}  // namespace
