#include "marks.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "glyph_file.h"

namespace letters {
namespace {

struct Marked {
  std::uint32_t mark;
  std::u16string_view pairs;  // each letter with this mark, then its base
};

// Unicode's decompositions of the letters with one mark that the one-byte
// code pages hold (glibc keeps none).
constexpr std::array<Marked, 15> marked = {{
    {0x0300, u"ÀAÈEÌIÒOÙUàaèeìiòoùuẀWẁwỲYỳy"},  // grave
    {0x0301,
     u"ÁAÉEÍIÓOÚUÝYáaéeíióoúuýyĆCćcĹLĺlŃNńnŔRŕrŚSśsŹZźzΆΑΈΕΉΗΊΙΌΟΎΥΏΩΐϊάαέεήηίιΰϋόούυώωЃГЌКѓгќкẂ"
     u"Wẃw"},                                                       // acute
    {0x0302, u"ÂAÊEÎIÔOÛUâaêeîiôoûuĈCĉcĜGĝgĤHĥhĴJĵjŜSŝsŴWŵwŶYŷy"},  // circumflex
    {0x0303, u"ÃAÑNÕOãañnõoĨIĩiŨUũu"},                              // tilde
    {0x0304, u"ĀAāaĒEēeĪIīiŌOōoŪUūu"},                              // macron
    {0x0306, u"ĂAăaĞGğgŬUŭuЎУЙИйиўу"},                              // breve
    {0x0307, u"ĊCċcĖEėeĠGġgİIŻZżzḂBḃbḊDḋdḞFḟfṀMṁmṖPṗpṠSṡsṪTṫt"},    // dot above
    {0x0308, u"ÄAËEÏIÖOÜUäaëeïiöoüuÿyŸYΪΙΫΥϊιϋυЁЕЇІёеїіẄWẅw"},      // diaeresis
    {0x030A, u"ÅAåaŮUůu"},                                          // ring
    {0x030B, u"ŐOőoŰUűu"},                                          // double acute
    {0x030C, u"ČCčcĎDďdĚEěeĽLľlŇNňnŘRřrŠSšsŤTťtŽZžz"},              // caron
    {0x031B, u"ƠOơoƯUưu"},                                          // horn
    {0x0326, u"ȘSșsȚTțt"},                                          // comma below
    {0x0327, u"ÇCçcĢGģgĶKķkĻLļlŅNņnŖRŗrŞSşsŢTţt"},                  // cedilla
    {0x0328, u"ĄAąaĘEęeĮIįiŲUųu"},                                  // ogonek
}};

// The standard drawings of the marks, "#" for ink: the marks above drawn
// over their letter, those below under it.
struct Standard {
  std::uint32_t mark;
  std::array<std::string_view, 2> rows;  // a mark of one row leaves the second empty
};
constexpr std::array<Standard, 14> standard_marks = {{
    {0x0300, {"#.", ".#"}},      // grave
    {0x0301, {".#", "#."}},      // acute
    {0x0302, {".#.", "#.#"}},    // circumflex
    {0x0303, {".#.#", "#.#."}},  // tilde
    {0x0304, {"###", ""}},       // macron
    {0x0306, {"#..#", ".##."}},  // breve
    {0x0307, {"#", ""}},         // dot above
    {0x0308, {"#.#", ""}},       // diaeresis
    {0x030A, {"##", "##"}},      // ring
    {0x030B, {"#.#", "#.#"}},    // double acute
    {0x030C, {"#.#", ".#."}},    // caron
    {0x0326, {".#", "#."}},      // comma below
    {0x0327, {".#", "##"}},      // cedilla
    {0x0328, {"..#.", "...#"}},  // ogonek, under the right of its letter
}};

// The rows of a cell glyphpick keeps, top first.
constexpr std::size_t first_kept = fnt::first_kept_row;
constexpr std::size_t kept_count = fnt::kept_row_count;
using Kept = std::array<std::uint8_t, kept_count>;

Kept kept_rows(const fnt::Cell& cell) {
  Kept kept;
  std::copy_n(cell.begin() + first_kept, kept_count, kept.begin());
  return kept;
}

// The kept rows from the first with ink to the last; none where no row has.
std::span<const std::uint8_t> inked(const Kept& kept) {
  const auto first = std::ranges::find_if(kept, [](std::uint8_t row) { return row != 0; });
  if (first == kept.end()) return {};
  const auto last =
      std::find_if(kept.rbegin(), kept.rend(), [](std::uint8_t row) { return row != 0; }).base();
  return {first, last};
}

// Whether `rows` are `of`'s with rows left out, in order.
bool left_out(std::span<const std::uint8_t> rows, std::span<const std::uint8_t> of) {
  auto next = of.begin();
  for (const std::uint8_t row : rows) {
    next = std::find(next, of.end(), row);
    if (next == of.end()) return false;
    ++next;
  }
  return true;
}

// How many rows from the top (from the bottom for a mark below) a letter's
// mark reaches: down to the end of the first run of rows in which the
// letter differs from its base, both standing where they are drawn.
// Nullopt where it does not differ.
std::optional<std::size_t> mark_reach(const Kept& letter, const Kept& base, bool below) {
  const auto differs = [&](std::size_t n) {
    const std::size_t row = below ? kept_count - 1 - n : n;
    return letter[row] != base[row];
  };
  std::size_t n = 0;
  while (n < kept_count && !differs(n)) ++n;
  if (n == kept_count) return std::nullopt;
  while (n < kept_count && differs(n)) ++n;
  return n;
}

struct Accented {
  int code;
  Decomposition decomposed;
  Kept kept;
  int base_code = 0;                 // of its base letter, 0 where the code page has none
  std::optional<std::size_t> reach;  // of its mark
};

bool has_ink(const Kept& kept) { return !inked(kept).empty(); }

// Whether two letters on one base, marked on the same side, show the same
// rows on that side as far as either mark reaches.
bool same_marks(const Accented& a, const Accented& b) {
  if (!a.reach || !b.reach) return false;
  const std::size_t rows = std::max(*a.reach, *b.reach);
  if (a.decomposed.below())
    return std::equal(a.kept.end() - rows, a.kept.end(), b.kept.end() - rows);
  return std::equal(a.kept.begin(), a.kept.begin() + rows, b.kept.begin());
}

}  // namespace

bool Decomposition::below() const { return mark >= 0x0316 && mark <= 0x0333 && mark != 0x031B; }

std::optional<Decomposition> decomposition(std::uint32_t letter) {
  for (const auto& [mark, pairs] : marked)
    for (std::size_t at = 0; at + 1 < pairs.size(); at += 2)
      if (pairs[at] == letter) return Decomposition{pairs[at + 1], mark};
  return std::nullopt;
}

std::optional<StandardMark> standard_mark(std::uint32_t mark) {
  const auto found = std::ranges::find(standard_marks, mark, &Standard::mark);
  if (found == standard_marks.end()) return std::nullopt;
  StandardMark drawn{{}, 0};
  for (const std::string_view row : found->rows) {
    if (row.empty()) continue;
    std::uint8_t bits = 0;
    for (std::size_t x = 0; x < row.size(); ++x)
      if (row[x] == '#') bits |= static_cast<std::uint8_t>(0x80 >> x);
    drawn.rows.push_back(bits);
    drawn.width = std::max(drawn.width, static_cast<int>(row.size()));
  }
  return drawn;
}

MarkJudgement judge_marks(const CodepageTable& page, const fnt::Cells& cells) {
  const auto cell_of = [&](int code) -> const fnt::Cell& { return cells[code - fnt::first_code]; };
  std::map<std::uint32_t, int> code_of;  // of each character, its first code
  std::vector<Accented> accented;
  for (int code = fnt::first_code; code <= fnt::last_code; ++code) {
    if (!page[code]) continue;
    code_of.try_emplace(*page[code], code);
    const std::optional<Decomposition> decomposed = decomposition(*page[code]);
    const Kept kept = kept_rows(cell_of(code));
    // A letter without ink has no glyph to judge.
    if (decomposed && has_ink(kept)) accented.push_back({code, *decomposed, kept, 0, std::nullopt});
  }
  for (Accented& letter : accented) {
    const auto base = code_of.find(letter.decomposed.base);
    if (base == code_of.end()) continue;
    letter.base_code = base->second;
    letter.reach =
        mark_reach(letter.kept, kept_rows(cell_of(base->second)), letter.decomposed.below());
  }
  const Letters letters = letters_and_digits(page);
  MarkJudgement judgement;
  std::set<std::pair<int, int>> alike;
  const auto pair = [](int a, int b) { return std::pair(std::min(a, b), std::max(a, b)); };
  for (auto letter = accented.begin(); letter != accented.end(); ++letter) {
    const int base_code = letter->base_code;
    if (base_code != 0) {
      const Kept base_kept = kept_rows(cell_of(base_code));
      if (has_ink(base_kept) && left_out(inked(letter->kept), inked(base_kept)))
        judgement.lost.push_back(letter->code);
    }
    for (int other = fnt::first_code; other <= fnt::last_code; ++other)
      if (other != letter->code && other != base_code && letters[other - fnt::first_code] &&
          kept_rows(cell_of(other)) == letter->kept)
        alike.insert(pair(letter->code, other));
    for (auto other = std::next(letter); other != accented.end(); ++other)
      if (other->decomposed.base == letter->decomposed.base &&
          other->decomposed.below() == letter->decomposed.below() && same_marks(*letter, *other))
        alike.insert(pair(letter->code, other->code));
  }
  judgement.alike.assign(alike.begin(), alike.end());
  return judgement;
}

MarkJudgement judge_marks(std::string_view codepage_name, const fnt::Cells& cells) {
  const std::optional<Codepage> page = codepage(std::string(codepage_name));
  return page ? judge_marks(page->characters, cells) : MarkJudgement{};
}

std::vector<int> marks_lost_or_alike(std::string_view codepage_name, const fnt::Cells& cells) {
  const std::optional<Codepage> page = codepage(std::string(codepage_name));
  if (!page) return {};
  const MarkJudgement judgement = judge_marks(page->characters, cells);
  std::set<int> codes(judgement.lost.begin(), judgement.lost.end());
  for (const auto& [first, second] : judgement.alike)
    for (const int code : {first, second})
      if (page->characters[code] && decomposition(*page->characters[code])) codes.insert(code);
  return {codes.begin(), codes.end()};
}

}  // namespace letters
