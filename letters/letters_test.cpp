/*
 * Checks how accented letters are judged against their base letters, using small fonts drawn as
 * strings of "#" and ".". Each case places a few glyphs in otherwise empty cells and names the
 * codes whose mark is lost and the pairs that look alike. Further tests cover the choice of code
 * page, the splitting of a letter into base and mark, and the standard drawings of the marks,
 * which must differ from one another.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codepage.h"
#include "fnt.h"
#include "font_builder.h"
#include "marks.h"

namespace {

using Drawn = kit::DrawnCell;
using kit::cells_of;

// Letters of CP1252, capitals standing on row 10, marks on rows 2 and 3.
const std::vector<std::string> capital_a = {"..#.....", ".#.#....", "#...#...", "#####...",
                                            "#...#...", "#...#...", "#...#..."};
const std::vector<std::string> capital_e = {"#####...", "#.......", "#.......", "####....",
                                            "#.......", "#.......", "#####..."};
const std::vector<std::string> capital_u = {"#...#...", "#...#...", "#...#...", "#...#...",
                                            "#...#...", "#...#...", ".###...."};
// Five rows, so placed from row 6 they stand on row 10, as the seven-row capitals do from row 4.
const std::vector<std::string> small_a = {".###....", "....#...", ".####...", "#...#...",
                                          ".####..."};
const std::vector<std::string> small_c = {".###....", "#.......", "#.......", "#.......",
                                          ".###...."};

// Stacks one drawing on another. The cedilla cases pass the letter first and the mark second,
// which puts the mark below.
std::vector<std::string> with(std::vector<std::string> mark, const std::vector<std::string>& body) {
  mark.insert(mark.end(), body.begin(), body.end());
  return mark;
}

TEST(Marks, JudgesAccentedLettersOnTheRowsGlyphpickKeeps) {
  // Differs from capital_e only in its fourth row, outside the rows of the marks: whole cells then
  // compare unequal while the marks still compare equal.
  const std::vector<std::string> e_without_bar = {"#####...", "#.......", "#.......", "#.......",
                                                  "#.......", "#.......", "#####..."};
  // Each glyph is its code, the row its drawing starts on and the drawing. A mark is lost when the
  // letter's inked rows can be had from its base's by leaving rows out, in order; dots directly
  // above an unchanged A pass, as their row would have to come before the A's top row. Marks are
  // compared as far as the longer one reaches: 0xC3, 0xC4 and 0xC5 share row 2, and only row 3
  // tells them apart. A letter equal to its own base is lost, not alike; pairs put the lower code
  // first.
  const struct {
    const char* what;
    std::vector<Drawn> glyphs;
    std::vector<int> lost;
    std::vector<std::pair<int, int>> alike;
  } cases[] = {
      // The ring's top row is row 1, which glyphpick drops: what is left
      // is still a mark of its own.
      {"every mark of A its own",
       {{'A', 4, capital_a},
        {0xC0, 2, with({".#......", "..#....."}, capital_a)},
        {0xC1, 2, with({"...#....", "..#....."}, capital_a)},
        {0xC2, 2, with({"..#.....", ".#.#...."}, capital_a)},
        {0xC3, 2, with({".#.#....", "#.#....."}, capital_a)},
        {0xC4, 2, with({".#.#....", "........"}, capital_a)},
        {0xC5, 1, with({"..#.....", ".#.#....", "..#....."}, capital_a)}},
       {},
       {}},
      {"Ä drawn as A", {{'A', 4, capital_a}, {0xC4, 4, capital_a}}, {0xC4}, {}},
      {"Ä as A lowered a row, a row dropped",
       {{'A', 4, capital_a},
        {0xC4,
         0,
         {".#.#....", "........", "........", "........", "........", "..#.....", "#...#...",
          "#####...", "#...#...", "#...#...", "#...#..."}}},
       {0xC4},
       {}},
      {"Ä whose dots stay a row above its body",
       {{'A', 4, capital_a}, {0xC4, 3, with({".#.#...."}, capital_a)}},
       {},
       {}},
      {"É and È of one mark, told apart by a bar",
       {{'E', 4, capital_e},
        {0xC9, 2, with({"..#.....", "........"}, capital_e)},
        {0xC8, 2, with({"..#.....", "........"}, e_without_bar)}},
       {},
       {{0xC8, 0xC9}}},
      {"É and È of one mark and one body",
       {{'E', 4, capital_e},
        {0xC9, 2, with({"..#.....", "........"}, capital_e)},
        {0xC8, 2, with({"..#.....", "........"}, capital_e)}},
       {},
       {{0xC8, 0xC9}}},
      {"É and È whose marks differ, and a body drawn differently",
       {{'E', 4, capital_e},
        {0xC9, 2, with({"...#....", "..#....."}, capital_e)},
        {0xC8, 2, with({".#......", "..#....."}, e_without_bar)}},
       {},
       {}},
      {"Ü whose dots were cut, and so U",
       {{'U', 4, capital_u}, {0xDC, 1, with({".#.#...."}, capital_u)}},
       {0xDC},
       {}},
      {"Ü drawn as another letter",
       {{'U', 4, capital_u}, {'V', 4, capital_e}, {0xDC, 4, capital_e}},
       {},
       {{'V', 0xDC}}},
      {"small letters of distinct marks",
       {{'a', 6, small_a},
        {0xE0, 3, with({".#......", "..#.....", "........"}, small_a)},
        {0xE1, 3, with({"...#....", "..#.....", "........"}, small_a)},
        {0xE4, 4, with({".#.#....", "........"}, small_a)}},
       {},
       {}},
      {"small letters whose marks were cut",
       {{'a', 6, small_a},
        {0xE0, 6, small_a},
        {0xE1, 0,
         with({"...#....", "..#....", "........", "........", "........", "........"}, small_a)}},
       {0xE0, 0xE1},
       {{0xE0, 0xE1}}},
      {"a cedilla below its c",
       {{'c', 5, small_c}, {0xE7, 5, with(small_c, {"..#.....", ".#......"})}},
       {},
       {}},
      {"a cedilla below the rows kept",
       {{'c', 5, small_c}, {0xE7, 6, with(small_c, {"..#.....", ".#......"})}},
       {0xE7},
       {}},
      {"a letter of no ink is not judged", {{'A', 4, capital_a}}, {}, {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    const fnt::Cells cells = cells_of(test.glyphs);
    const letters::MarkJudgement judgement = letters::judge_marks("CP1252", cells);
    EXPECT_EQ(judgement.lost, test.lost);
    EXPECT_EQ(judgement.alike, test.alike);
    // The expected union is built from the two lists. Codes below 0x80 are left out because
    // marks_lost_or_alike reports only letters that carry a mark: of the pair 'V' and 0xDC only
    // 0xDC remains. A code may be in both lists, as 0xE0 is when its mark was cut, so it is added
    // once; the sort matches the ascending order of the result.
    std::vector<int> either = test.lost;
    for (const auto& [first, second] : test.alike)
      for (const int code : {first, second})
        if (code >= 0x80 && std::ranges::find(either, code) == either.end()) either.push_back(code);
    std::ranges::sort(either);
    EXPECT_EQ(letters::marks_lost_or_alike("CP1252", cells), either);
  }
}

TEST(Marks, FindsEachBaseInTheCodePageAsked) {
  // Code 0xC4 is Ä in CP1252 and Д in CP1251, a letter of no mark.
  const fnt::Cells cells = cells_of({{'A', 4, capital_a}, {0xC4, 4, capital_a}});
  EXPECT_EQ(letters::marks_lost_or_alike("CP1252", cells), std::vector<int>{0xC4});
  // The two cells are still identical, but neither character has a mark here, so nothing is
  // judged. An unknown code page likewise gives an empty list.
  EXPECT_EQ(letters::marks_lost_or_alike("CP1251", cells), std::vector<int>{});
  EXPECT_EQ(letters::marks_lost_or_alike("NO-SUCH-CODEPAGE", cells), std::vector<int>{});
  // ё on е, both Cyrillic, in CP1251 (0xB8 on 0xE5).
  const fnt::Cells cyrillic = cells_of({{0xE5, 6, small_a}, {0xB8, 6, small_a}});
  // The base has to be the Cyrillic е at 0xE5: the Latin e has an empty cell, against which no
  // mark counts as lost. That both are drawn as an a does not matter, as cells are only compared
  // with each other.
  EXPECT_EQ(letters::marks_lost_or_alike("CP1251", cyrillic), std::vector<int>{0xB8});
}

TEST(Marks, DecomposesLettersAsUnicodeDoes) {
  // Only one mark is taken off at a time: 0x390 gives 0x3CA, which carries a mark itself. The
  // horn, 0x31B, lies within the range of marks below but is not one of them.
  const struct {
    std::uint32_t letter;
    std::optional<std::uint32_t> base, mark;
    bool below;
  } cases[] = {
      {0xC9, 'E', 0x301, false},    {0xE7, 'c', 0x327, true},     {0x105, 'a', 0x328, true},
      {0x219, 's', 0x326, true},    {0x1B0, 'u', 0x31B, false},   {0x160, 'S', 0x30C, false},
      {0x390, 0x3CA, 0x301, false}, {0x419, 0x418, 0x306, false}, {'A', {}, {}, false},
      {0xD8, {}, {}, false},  // Ø: a stroke Unicode does not decompose
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.letter);
    const std::optional<letters::Decomposition> found = letters::decomposition(test.letter);
    // Stops before `test.base` could be read while empty; past the `continue` both sides hold a
    // value.
    ASSERT_EQ(found.has_value(), test.base.has_value());
    if (!found) continue;
    EXPECT_EQ(found->base, *test.base);
    EXPECT_EQ(found->mark, *test.mark);
    EXPECT_EQ(found->below(), test.below);
  }
}

// Each mark of the letters decomposed has a standard drawing of one or two
// rows, its ink within its width, but the horn, drawn beside its letter;
// no two marks on the same side are drawn alike, so that letters given
// standard marks on one base stay apart.
TEST(Marks, StandardDrawingsTellEveryMarkApart) {
  const std::uint32_t marks[] = {0x300, 0x301, 0x302, 0x303, 0x304, 0x306, 0x307,
                                 0x308, 0x30A, 0x30B, 0x30C, 0x326, 0x327, 0x328};
  // The side is part of the key because acute and comma below share the rows 0x40, 0x80 and differ
  // only in where they are drawn.
  std::map<std::pair<bool, std::vector<std::uint8_t>>, std::uint32_t> drawn;
  for (const std::uint32_t mark : marks) {
    SCOPED_TRACE(mark);
    const std::optional<letters::StandardMark> standard = letters::standard_mark(mark);
    // Has to be an ASSERT, since the lines after it dereference `standard`.
    ASSERT_TRUE(standard);
    EXPECT_TRUE(standard->rows.size() == 1 || standard->rows.size() == 2);
    EXPECT_TRUE(standard->width >= 1 && standard->width <= 5);
    // No ink may lie right of the width: for width 3 the mask is 0x1F, and 0xA0 & 0x1F is 0.
    for (const std::uint8_t row : standard->rows) EXPECT_EQ(row & (0xFF >> standard->width), 0);
    // The base 'a' is only a filler; below() looks at the mark alone.
    const bool below = letters::Decomposition{'a', mark}.below();
    // try_emplace keeps an earlier entry, so on a clash `other` names the mark that already has
    // this drawing.
    const auto [other, added] = drawn.try_emplace({below, standard->rows}, mark);
    EXPECT_TRUE(added) << "drawn as " << other->second;
  }
  // The leftmost column is the top bit: ".#" is 0x40 and "#." is 0x80, top row first.
  EXPECT_EQ(letters::standard_mark(0x301)->rows, (std::vector<std::uint8_t>{0x40, 0x80}));
  EXPECT_EQ(letters::standard_mark(0x302)->rows, (std::vector<std::uint8_t>{0x40, 0xA0}));
  EXPECT_FALSE(letters::standard_mark(0x31B));
  EXPECT_FALSE(letters::standard_mark('a'));
}

}  // namespace
