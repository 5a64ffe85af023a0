#include "fit.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <utility>

#include "bytes.h"
#include "few_codes.h"
#include "marks.h"
#include "standard_marks.h"

namespace fontprep::fit {
namespace {

using Cost = long long;
constexpr Cost impossible = std::numeric_limits<Cost>::max() / 4;

// The rows all glyphs share are chosen for the printable ASCII signs, the
// small letters most, then capitals and digits: they are most of any text.
// The others keep rows of their own where those serve them better.
constexpr int first_ascii = '!' - fnt::first_code;
constexpr int last_ascii = '~' - fnt::first_code;
constexpr int small_letter_weight = 32;
constexpr int letter_weight = 8;
constexpr int sign_weight = 4;
constexpr int other_weight = 0;
// A glyph that lost all its ink, in a round of choosing, weighs this much
// more in the next; a row dropped where two letters made alike differ costs
// as much as this many pixels.
constexpr int inkless_boost = 64;
constexpr Cost pair_penalty = 1024;
// What n lines of a glyph's ink dropped together cost beyond their pixels,
// n squared times this.
constexpr Cost squash_weight = 1;
// The rows below the baseline kept for the descenders of g, p, q and y.
constexpr int most_descender_rows = 2;
// The letters a letter with rows of its own is kept apart from, at most.
constexpr std::size_t most_twins = 3;
constexpr int rounds = 6;
// The rounds run again with capitals weighing twice as much, and the better
// outcome is kept: small letters weighing most can take rows that capitals
// need more, once each glyph moves rows of its own.
constexpr int passes = 2;

// One glyph's lines over the range chosen from, with an empty line before
// the first and after the last, which stand for "no kept neighbour".
struct Lines {
  std::vector<Line> at;
  Cost weight;
};

// The pixels of line d that neither kept neighbour a nor b repeats.
inline int unrepeated(const std::vector<Line>& at, int d, int a, int b) {
  return static_cast<int>((at[d] & ~(at[a] | at[b])).count());
}

// Which `count` of lines 1 to n to keep, given the glyphs' lines: what a
// dropped line loses depends only on the nearest kept lines either side of
// it, so the best choice is found line by line over (line, last line kept)
// instead of over every set of lines. A line `forced`, where given, is kept,
// as the `forced_index`th, where that is given too, and with at least
// `after_forced` lines kept after it; so is every line from `whole.first`
// to `whole.second`, where given. At least `before.second` lines are kept
// before line `before.first`. None, where no choice keeps all of those.
std::vector<int> choose(const std::vector<Lines>& glyphs,
                        const std::vector<std::pair<std::size_t, std::size_t>>& pairs, int n,
                        int count, std::optional<int> forced, std::optional<int> forced_index,
                        int after_forced = 0, std::optional<std::pair<int, int>> whole = {},
                        std::pair<int, int> before = {0, 0}) {
  const int ends = n + 2;
  // The cost of keeping a and b with every line between them dropped.
  std::vector<Cost> between(static_cast<std::size_t>(ends * ends), impossible);
  const auto at = [&](int a, int b) -> Cost& {
    return between[static_cast<std::size_t>(a * ends + b)];
  };
  std::vector<std::vector<Line>> differences;
  for (const auto& [first, second] : pairs) {
    std::vector<Line> difference(static_cast<std::size_t>(ends));
    for (int line = 0; line < ends; ++line)
      difference[line] = glyphs[first].at[line] ^ glyphs[second].at[line];
    differences.push_back(std::move(difference));
  }
  std::vector<const Lines*> weighing;  // the glyphs of some weight and ink
  for (const Lines& glyph : glyphs)
    if (glyph.weight > 0 &&
        std::ranges::any_of(glyph.at, [](const Line& line) { return line.any(); }))
      weighing.push_back(&glyph);
  // For each of those, how many of its lines to each have ink.
  std::vector<std::vector<int>> inked_lines;
  for (const Lines* glyph : weighing) {
    std::vector<int>& counts = inked_lines.emplace_back(1, 0);
    for (const Line& line : glyph->at) counts.push_back(counts.back() + (line.any() ? 1 : 0));
  }
  // By line, those with ink in it: only they lose pixels when it goes.
  std::vector<std::vector<const Lines*>> inked_at(static_cast<std::size_t>(ends));
  for (const Lines* glyph : weighing)
    for (int line = 1; line <= n; ++line)
      if (glyph->at[line].any()) inked_at[line].push_back(glyph);
  for (int a = 0; a <= n; ++a)
    for (int b = a + 1; b <= n + 1; ++b) {
      if (forced && a < *forced && *forced < b) continue;
      if (whole && std::max(a + 1, whole->first) <= std::min(b - 1, whole->second)) continue;
      Cost cost = 0;
      for (int d = a + 1; d < b; ++d) {
        // A line cut off above the first kept or below the last loses all
        // its pixels: the kept ones stand for those between them only.
        const int above = b == n + 1 ? 0 : a, below = a == 0 ? n + 1 : b;
        for (const Lines* glyph : inked_at[d])
          cost += glyph->weight * unrepeated(glyph->at, d, above, below);
        for (const std::vector<Line>& difference : differences)
          if (difference[d].any()) cost += pair_penalty;
      }
      // Lines of ink dropped together squash a glyph more than lines
      // dropped apart, where the kept lines either side are its own.
      if (a > 0 && b <= n)
        for (std::size_t glyph = 0; glyph < weighing.size(); ++glyph) {
          const Cost dropped = inked_lines[glyph][b] - inked_lines[glyph][a + 1];
          cost += weighing[glyph]->weight * squash_weight * dropped * dropped;
        }
      at(a, b) = cost;
    }
  // best[c][b]: the least cost of lines 0 to b with c lines kept, b the last.
  const auto index = [&](int c, int b) { return static_cast<std::size_t>(c * ends + b); };
  std::vector<Cost> best(static_cast<std::size_t>((count + 1) * ends), impossible);
  std::vector<int> previous(best.size(), 0);
  best[index(0, 0)] = 0;
  for (int c = 1; c <= count; ++c)
    for (int b = 1; b <= n; ++b) {
      if (b == forced && ((forced_index && c != *forced_index + 1) || c > count - after_forced))
        continue;
      for (int a = c == 1 ? 0 : 1; a < b; ++a) {
        if (a < before.first && before.first <= b && c - 1 < before.second) continue;
        const Cost cost = best[index(c - 1, a)] + at(a, b);
        if (cost < best[index(c, b)]) best[index(c, b)] = cost, previous[index(c, b)] = a;
      }
    }
  int last = 1;
  Cost least = impossible * 2;
  for (int b = 1; b <= n; ++b)
    if (const Cost cost = best[index(count, b)] + at(b, n + 1); cost < least)
      least = cost, last = b;
  if (least >= impossible) return {};
  std::vector<int> kept(static_cast<std::size_t>(count));
  for (int c = count; c >= 1; --c) {
    kept[static_cast<std::size_t>(c - 1)] = last;
    last = previous[index(c, last)];
  }
  return kept;
}

// The pixels of a glyph's lines 1 to n that no kept line repeats, the kept
// lines given in order.
int loss(const std::vector<Line>& at, std::span<const int> kept) {
  int lost = 0;
  const int n = static_cast<int>(at.size()) - 2;
  std::size_t next = 0;  // the first kept line below the line looked at
  for (int line = 1; line <= n; ++line) {
    while (next < kept.size() && kept[next] < line) ++next;
    if (next < kept.size() && kept[next] == line) continue;
    // Cut off above the first kept line or below the last: all lost.
    const bool inside = next > 0 && next < kept.size();
    const int above = inside ? kept[next - 1] : 0;
    const int below = inside ? kept[next] : n + 1;
    lost += unrepeated(at, line, above, below);
  }
  return lost;
}

// What moving one of a glyph's kept rows off the shared row costs, in
// pixels lost; a pixel of a bar (a run of `bar_run` in a row unlike both
// rows beside it) weighs `bar_weight` pixels.
constexpr Cost move_cost = 4;
constexpr int bar_run = 3;
constexpr Cost bar_weight = 3;

// What a pixel of each of a glyph's lines weighs: bars, which letters are
// read by, more.
std::vector<Cost> pixel_weights(const std::vector<Line>& at) {
  std::vector<Cost> weights(at.size(), 1);
  for (std::size_t line = 1; line + 1 < at.size(); ++line) {
    Line run = at[line];
    for (int shift = 1; shift < bar_run; ++shift) run = run & (at[line] >> shift);
    if (run.any() && at[line] != at[line - 1] && at[line] != at[line + 1])
      weights[line] = bar_weight;
  }
  return weights;
}

// The lines a glyph keeps where each of the `shared` lines but those
// `fixed` may move to any line between the shared lines beside it, in
// order: the least loss, weighed by pixel_weights, and move_cost a line
// moved. A dropped pixel is repeated only where a kept line beside it
// reaches it through ink, so that an i's dot is not taken for its stem. What
// the lines between two kept ones lose depends on those two alone, so the
// best is found slot by slot over the line each slot takes.
std::vector<int> shifted(const std::vector<Line>& at, std::span<const int> shared,
                         std::span<const bool> fixed) {
  const int n = static_cast<int>(at.size()) - 2;
  const std::size_t count = shared.size();
  const std::vector<Cost> weights = pixel_weights(at);
  std::vector<Line> from_below(at.size());
  const auto dropped = [&](int a, int b) {
    // Lines cut off above the first kept or below the last lose all.
    const int above = b == n + 1 ? 0 : a, below = a == 0 ? n + 1 : b;
    Line run = at[below];
    for (int d = b - 1; d > a; --d) from_below[d] = run = run & at[d];
    run = at[above];
    Cost cost = 0;
    for (int d = a + 1; d < b; ++d) {
      run = run & at[d];
      cost += weights[d] * (at[d] & ~(run | from_below[d])).count();
    }
    return cost;
  };
  Cost unmoved = dropped(0, shared[0]) + dropped(shared[count - 1], n + 1);
  for (std::size_t slot = 1; slot < count && unmoved == 0; ++slot)
    unmoved += dropped(shared[slot - 1], shared[slot]);
  if (unmoved == 0) return {shared.begin(), shared.end()};
  const auto from = [&](std::size_t slot) {
    return fixed[slot] ? shared[slot] : slot > 0 ? shared[slot - 1] + 1 : 1;
  };
  const auto to = [&](std::size_t slot) {
    return fixed[slot] ? shared[slot] : slot + 1 < count ? shared[slot + 1] - 1 : n;
  };
  // best[slot][line]: the least cost of lines 0 to `line`, kept by `slot`.
  std::vector<std::vector<Cost>> best(count, std::vector<Cost>(at.size(), impossible));
  std::vector<std::vector<int>> previous(count, std::vector<int>(at.size(), 0));
  for (std::size_t slot = 0; slot < count; ++slot)
    for (int line = from(slot); line <= to(slot); ++line) {
      const Cost moved = line == shared[slot] ? 0 : move_cost;
      if (slot == 0) {
        best[0][line] = dropped(0, line) + moved;
        continue;
      }
      for (int before = from(slot - 1); before < line && before <= to(slot - 1); ++before) {
        if (best[slot - 1][before] >= impossible) continue;
        const Cost cost = best[slot - 1][before] + dropped(before, line) + moved;
        if (cost < best[slot][line]) best[slot][line] = cost, previous[slot][line] = before;
      }
    }
  int last = shared[count - 1];
  for (int line = from(count - 1); line <= to(count - 1); ++line)
    if (best[count - 1][line] + dropped(line, n + 1) < best[count - 1][last] + dropped(last, n + 1))
      last = line;
  std::vector<int> kept(count);
  for (std::size_t slot = count; slot-- > 0;) {
    kept[slot] = last;
    last = previous[slot][last];
  }
  return kept;
}

// A glyph narrowed to the cell: each row's 8 kept columns, MSB first, from
// row `top`.
struct Narrow {
  int top = 0;
  std::vector<std::uint8_t> rows;
  std::uint8_t row(int dy) const {
    const int index = dy - top;
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[index] : 0;
  }
};

Narrow narrow(const Drawing& drawing, bool wide, std::span<const int> columns) {
  return {drawing.top, narrowed_rows(drawing, wide, columns)};
}

// An accented letter's kept rows, as its mark is judged and drawn.
using Kept = std::array<std::uint8_t, kept_rows>;
Kept kept_of(const fnt::Cell& cell) {
  Kept kept;
  std::copy_n(cell.begin() + first_cell_row, kept_rows, kept.begin());
  return kept;
}

// The first and last rows of `rows` with ink, if any has.
std::optional<std::pair<int, int>> ink_span(std::span<const std::uint8_t> rows) {
  const auto first = std::ranges::find_if(rows, [](std::uint8_t row) { return row != 0; });
  if (first == rows.end()) return std::nullopt;
  const auto last =
      std::find_if(rows.rbegin(), rows.rend(), [](std::uint8_t row) { return row != 0; });
  return std::pair{static_cast<int>(first - rows.begin()),
                   static_cast<int>(rows.rend() - last) - 1};
}

// The row a letter's body begins on: its first row of ink, or where the
// letter has a part of its own above a blank row, as i's dot, the first
// row of ink below that.
int body_top(const Kept& letter) {
  int row = 0;
  while (row < kept_rows && letter[row] == 0) ++row;
  const int first = row;
  while (row < kept_rows && letter[row] != 0) ++row;
  while (row < kept_rows && letter[row] == 0) ++row;
  return row < kept_rows ? row : first;
}

// Whether an accented letter's kept rows are its base letter's with rows
// left out, or some given twice: its strokes (each run of equal rows as
// one) are some of the base's, in order, and none is a mark.
bool mark_lost(const Kept& letter, const Kept& base) {
  const auto letter_ink = ink_span(letter), base_ink = ink_span(base);
  if (!letter_ink || !base_ink) return true;
  int next = letter_ink->first;
  for (int row = base_ink->first; row <= base_ink->second && next <= letter_ink->second; ++row)
    while (next <= letter_ink->second && letter[next] == base[row]) ++next;
  return next > letter_ink->second;
}

// Whether two accented letters on the same base show the same mark: the
// same strokes (each run of equal rows as one, blank rows left out) from
// the top down to where their body begins (the base's first row with ink),
// or from the bottom up for marks below.
bool marks_alike(const Kept& one, const Kept& other, const Kept& base, bool below) {
  const auto base_ink = ink_span(base);
  if (!base_ink) return one == other;
  const int edge_row = below ? base_ink->second : body_top(base);
  const std::uint8_t edge = base[edge_row];
  // Where a letter's body begins: the base's edge row, drawn lower (or
  // higher) than in the base where the mark took the room.
  const auto body_edge = [&](const Kept& letter) {
    int row = edge_row;
    for (int at = row; at >= 0 && at < kept_rows; at += below ? -1 : 1)
      if (letter[at] == edge) return at;
    return row;
  };
  const int first = below ? std::min(body_edge(one), body_edge(other)) : 0;
  const int last = below ? kept_rows - 1 : std::max(body_edge(one), body_edge(other));
  const auto mark_strokes = [&](const Kept& letter) {
    std::vector<std::uint8_t> strokes;
    for (int row = first; row <= last; ++row)
      if (letter[row] != 0 && (strokes.empty() || strokes.back() != letter[row]))
        strokes.push_back(letter[row]);
    return strokes;
  };
  return mark_strokes(one) == mark_strokes(other);
}

// Whether an accented letter's mark above touches its body, with no blank
// row between where a pixel of the one is beside a pixel of the other: read
// as a part of the letter, as Ö's dots read as the corners of a taller O.
// (A mark below, a cedilla or an ogonek, is drawn joined.)
bool mark_touches(const Kept& letter, const Kept& base) {
  if (!ink_span(base)) return false;
  const std::uint8_t edge = base[body_top(base)];
  for (int row = body_top(base); row < kept_rows; ++row)
    if (letter[row] == edge) {
      if (row == 0) return false;
      const std::uint8_t mark = letter[row - 1];
      return (mark & (edge | edge << 1 | edge >> 1)) != 0;
    }
  return false;
}

// The mark of `letter`, drawn on `base` in the source, top row first:
// the rows of ink before the letter's first blank row, counted from the
// mark's side, where a body follows; else the rows beyond those the two
// share, counted from the baseline's side.
struct Mark {
  std::vector<std::uint8_t> rows;
  int body_edge;  // the base's row its body begins on, from the mark's side
  bool apart;     // a blank row parts mark and body
};
Mark mark_of(const Narrow& letter, const Narrow& base, bool below) {
  const int letter_end = letter.top + static_cast<int>(letter.rows.size()) - 1;
  const int base_end = base.top + static_cast<int>(base.rows.size()) - 1;
  const int step = below ? -1 : 1;  // from the mark's side towards the body
  // A part of the base's own before a blank row, as i's dot, is no body.
  const auto body_of = [step](const Narrow& glyph, int first, int last) {
    int row = first;
    while (row != last + step && glyph.row(row) != 0) row += step;
    while (row != last + step && glyph.row(row) == 0) row += step;
    return row == last + step ? first : row;
  };
  const int base_first = below ? base_end : base.top, base_last = below ? base.top : base_end;
  const int letter_first = below ? letter_end : letter.top;
  const int letter_last = below ? letter.top : letter_end;
  Mark mark{{}, body_of(base, base_first, base_last), true};
  if (const int body = body_of(letter, letter_first, letter_last); body != letter_first) {
    for (int row = letter_first; letter.row(row) != 0; row += step)
      mark.rows.push_back(letter.row(row));
    if (below) std::ranges::reverse(mark.rows);
    return mark;
  }
  const int low = std::min(letter.top, base.top), high = std::max(letter_end, base_end);
  int row = below ? low : high;
  while (row >= low && row <= high && letter.row(row) == base.row(row)) row -= step;
  mark.body_edge = row + step;
  mark.apart = letter.row(row) == 0;
  for (; row >= low && row <= high; row -= step)
    if (letter.row(row) != 0) mark.rows.push_back(letter.row(row));
  if (!below) std::ranges::reverse(mark.rows);
  return mark;
}

// The ways a mark may be drawn in fewer rows, in the order they are
// tried: each of its rows that no other mark on the same base has
// (`others`), the fuller first; its first and last rows; each of its other
// rows; its first, middle and last rows.
std::vector<std::vector<std::uint8_t>> mark_choices(const std::vector<std::uint8_t>& mark,
                                                    std::span<const std::uint8_t> others) {
  std::vector<std::uint8_t> single = mark;
  std::ranges::sort(single);
  single.erase(std::unique(single.begin(), single.end()), single.end());
  std::ranges::stable_sort(single, std::greater(),
                           [](std::uint8_t row) { return std::popcount(row); });
  const auto own = [&](std::uint8_t row) { return std::ranges::find(others, row) == others.end(); };
  std::vector<std::vector<std::uint8_t>> choices;
  for (const std::uint8_t row : single)
    if (own(row)) choices.push_back({row});
  if (mark.size() >= 2) choices.push_back({mark.front(), mark.back()});
  for (const std::uint8_t row : single)
    if (!own(row)) choices.push_back({row});
  if (mark.size() >= 3) choices.push_back({mark.front(), mark[mark.size() / 2], mark.back()});
  return choices;
}

// A letter's body with `count` rows left out: each time the row whose
// pixels its neighbours repeat most, a bar weighing more, never the first
// or last; the longest run of equal rows gives one first.
std::vector<std::uint8_t> shortened(std::vector<std::uint8_t> body, int count) {
  for (; count > 0; --count) {
    std::optional<std::size_t> dropped;
    std::pair<Cost, int> least{impossible, 0};  // the cost, less the run's length
    for (std::size_t at = 1; at + 1 < body.size(); ++at) {
      const std::uint8_t row = body[at], above = body[at - 1], below = body[at + 1];
      const bool bar = (row & row << 1 & row << 2) != 0 && row != above && row != below;
      const Cost cost =
          std::popcount(static_cast<std::uint8_t>(row & ~(above | below))) * (bar ? bar_weight : 1);
      std::size_t first = at, last = at;
      while (first > 0 && body[first - 1] == row) --first;
      while (last + 1 < body.size() && body[last + 1] == row) ++last;
      const std::pair<Cost, int> here{cost, -static_cast<int>(last - first)};
      if (here < least) least = here, dropped = at;
    }
    if (!dropped) break;
    body.erase(body.begin() + static_cast<long>(*dropped));
  }
  return body;
}

// The fewest rows a letter's body is shortened to under its mark, and to
// make room for a blank row between the two.
constexpr int shortest_body = 4;
constexpr int readable_body = 5;

// A letter drawn as the rows `drawn_mark` of its `mark` over the body of
// its base as the base's cell shows it (the rows whose source rows
// `base_rows` says lie in the body), shortened where the mark needs the
// room; nullopt where the body would be left too short.
std::optional<fnt::Cell> marked_cell(const Mark& mark, std::span<const std::uint8_t> drawn_mark,
                                     const fnt::Cell& base_cell, std::span<const int> base_rows,
                                     bool below) {
  const int body_edge = mark.body_edge;
  std::vector<std::uint8_t> body;
  int first = -1;  // the kept row the body begins on
  for (int at = 0; at < kept_rows; ++at) {
    const std::uint8_t row = base_cell[first_cell_row + at];
    const bool in_body = below ? base_rows[at] <= body_edge : base_rows[at] >= body_edge;
    if (!in_body || (row == 0 && body.empty())) continue;
    if (body.empty()) first = at;
    body.push_back(row);
  }
  while (!body.empty() && body.back() == 0) body.pop_back();
  if (body.empty()) return std::nullopt;
  const int size = static_cast<int>(drawn_mark.size());
  const int last = first + static_cast<int>(body.size()) - 1;
  // Room beyond the body, and a blank row between mark and body where
  // they would touch or the source parts them, unless that leaves the body
  // shorter than a letter still reads at.
  const int room = below ? kept_rows - 1 - last : first;
  const std::uint8_t near_mark = below ? drawn_mark.front() : drawn_mark.back();
  const std::uint8_t edge = below ? body.back() : body.front();
  const bool touching = (near_mark & (edge | edge << 1 | edge >> 1)) != 0;
  const bool room_for_gap =
      room > size || static_cast<int>(body.size()) - (size + 1 - room) >= readable_body;
  const int gap = (mark.apart || touching) && room_for_gap ? 1 : 0;
  const int short_by = std::max(0, size + gap - room);
  if (static_cast<int>(body.size()) - short_by < shortest_body) return std::nullopt;
  body = shortened(std::move(body), short_by);
  fnt::Cell cell{};
  const int body_first = below ? first : last - static_cast<int>(body.size()) + 1;
  std::ranges::copy(body, cell.begin() + first_cell_row + body_first);
  const int mark_first =
      below ? body_first + static_cast<int>(body.size()) + gap : body_first - gap - size;
  std::ranges::copy(drawn_mark, cell.begin() + first_cell_row + mark_first);
  return cell;
}

// The rows from `low` to `high` of a narrowed glyph as lines 1 to n.
std::vector<Line> row_lines(const Narrow& glyph, int low, int high) {
  std::vector<Line> lines(static_cast<std::size_t>(high - low + 3));
  for (int dy = low; dy <= high; ++dy) lines[dy - low + 1] = Line(glyph.row(dy));
  return lines;
}

// Rows of the baseline's frame to lines from `low`, and back.
std::vector<int> to_lines(std::span<const int> rows, int low) {
  std::vector<int> lines;
  for (const int row : rows) lines.push_back(row - low + 1);
  return lines;
}
std::vector<int> to_rows(std::span<const int> lines, int low) {
  std::vector<int> rows;
  for (const int line : lines) rows.push_back(line - 1 + low);
  return rows;
}

struct Span {
  int low, high;
};

// The rows a drawing's ink spans.
Span rows_of(const Drawing& drawing) {
  return {drawing.top, drawing.top + static_cast<int>(drawing.rows.size()) - 1};
}

// Whether the mark of an accented letter, its ink above its base letter's
// (or below, for a mark below), loses a pixel to the columns dropped: one in
// a column not `kept` where the kept columns beside it have no ink in its row.
bool mark_narrowed(const Drawing& letter, const Drawing& base, bool below,
                   std::span<const int> kept) {
  if (letter.empty() || base.empty()) return false;
  const Span body = rows_of(base);
  for (std::size_t row = 0; row < letter.rows.size(); ++row) {
    const int at = letter.top + static_cast<int>(row);
    if (below ? at <= body.high : at >= body.low) continue;
    const auto ink = [&](int column) {
      const int x = column - letter.left;
      return x >= 0 && x < letter.width && letter.rows[row][static_cast<std::size_t>(x)];
    };
    for (int x = 0; x < letter.width; ++x) {
      const int column = letter.left + x;
      if (!ink(column) || std::ranges::binary_search(kept, column)) continue;
      const auto after = std::ranges::upper_bound(kept, column);
      if ((after == kept.end() || !ink(*after)) && (after == kept.begin() || !ink(*(after - 1))))
        return true;
    }
  }
  return false;
}

// The rows the printable ASCII letters and digits span, if any has ink.
std::optional<Span> ascii_letter_rows(std::span<const Drawing, glyphs> drawings,
                                      std::span<const bool, glyphs> letters) {
  std::optional<Span> rows;
  for (int code = first_ascii; code <= last_ascii; ++code)
    if (letters[code] && !drawings[code].empty()) {
      const Span span = rows_of(drawings[code]);
      rows = rows ? Span{std::min(rows->low, span.low), std::max(rows->high, span.high)} : span;
    }
  return rows;
}

// The outcome of one choice of rows, and how good it is.
struct Attempt {
  Result result;
  std::size_t problems = 0;  // letters made alike and glyphs left inkless
  Cost cost = 0;
};

// The rows below the baseline that cropping keeps, of none to `most`: the
// count whose nine rows, ending that far below the baseline, lose the fewest
// pixels of the printable ASCII signs; one, where counts tie, or the
// nearest to it.
int cropped_descender_rows(std::span<const Drawing, glyphs> drawings, int most) {
  std::optional<std::pair<std::pair<long, int>, int>> best;  // (lost, distance), rows
  for (int below = 0; below <= most; ++below) {
    long lost = 0;
    for (int code = first_ascii; code <= last_ascii; ++code)
      for (std::size_t row = 0; row < drawings[code].rows.size(); ++row) {
        const int at = drawings[code].top + static_cast<int>(row);
        if (at > below || at <= below - kept_rows) lost += drawings[code].rows[row].count();
      }
    const std::pair rank{lost, std::abs(below - 1)};
    if (!best || rank < best->first) best = {rank, below};
  }
  return best ? best->second : 0;
}

// A glyph at half its size, stroke for stroke: a pixel of the half-size
// glyph is ink where at least `threshold` of the four pixels its pair of
// rows and pair of columns make are. Rows pair up from the baseline, which
// stays the bottom row of a pair; columns from the pen, or from one column
// left of it with `column_phase`.
Drawing halved(const Drawing& drawing, int column_phase, int threshold) {
  if (drawing.empty()) return {};
  const auto half = [](int at) { return at >= 0 ? at / 2 : -((1 - at) / 2); };
  const int bottom = drawing.top + static_cast<int>(drawing.rows.size()) - 1;
  const int top = half(drawing.top + 1), left = half(drawing.left + column_phase);
  const int width = half(drawing.left + drawing.width - 1 + column_phase) - left + 1;
  const int height = half(bottom + 1) - top + 1;
  std::vector<int> counts(static_cast<std::size_t>(width * height), 0);
  for (std::size_t row = 0; row < drawing.rows.size(); ++row)
    for (int x = 0; x < drawing.width; ++x)
      if (drawing.rows[row][static_cast<std::size_t>(x)])
        ++counts[static_cast<std::size_t>((half(drawing.top + static_cast<int>(row) + 1) - top) *
                                              width +
                                          half(drawing.left + x + column_phase) - left)];
  Drawing result;
  for (int row = 0; row < height; ++row) {
    Line line;
    for (int x = 0; x < width; ++x)
      if (counts[static_cast<std::size_t>(row * width + x)] >= threshold)
        line.set(static_cast<std::size_t>(x));
    if (line.any() || !result.rows.empty()) result.rows.push_back(line);
    if (result.rows.size() == 1) result.top = top + row;
  }
  while (!result.rows.empty() && !result.rows.back().any()) result.rows.pop_back();
  if (result.rows.empty()) return {};
  result.left = left;
  result.width = width;
  return result;
}

// Whether the letters of printable ASCII are drawn in strokes two pixels
// wide and high: most of their ink lies in squares of four inked pixels.
bool stroked_in_pairs(std::span<const Drawing, glyphs> drawings,
                      std::span<const bool, glyphs> letters) {
  constexpr double most_in_squares = 0.7;
  long inked = 0, in_squares = 0;
  for (int code = first_ascii; code <= last_ascii; ++code) {
    if (!letters[code]) continue;
    const Drawing& drawing = drawings[code];
    const auto ink = [&](int row, int x) {
      return row >= 0 && row < static_cast<int>(drawing.rows.size()) && x >= 0 &&
             x < drawing.width &&
             drawing.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)];
    };
    const auto square = [&](int row, int x) {
      return ink(row, x) && ink(row + 1, x) && ink(row, x + 1) && ink(row + 1, x + 1);
    };
    for (int row = 0; row < static_cast<int>(drawing.rows.size()); ++row)
      for (int x = 0; x < drawing.width; ++x)
        if (ink(row, x)) {
          ++inked;
          if (square(row - 1, x - 1) || square(row - 1, x) || square(row, x - 1) || square(row, x))
            ++in_squares;
        }
  }
  return inked > 0 &&
         static_cast<double>(in_squares) >= most_in_squares * static_cast<double>(inked);
}

}  // namespace

std::optional<Result> fit(std::span<const Drawing, glyphs> drawings,
                          std::span<const bool, glyphs> letters,
                          std::span<const Accent, glyphs> accents, std::optional<int> baseline) {
  // Letters twice the cell's height or more are drawn at half their size,
  // stroke for stroke, before rows are chosen: nine rows chosen of twenty
  // leave strokes and gaps at random. Columns pair up as they leave the
  // least ink, so that strokes two pixels wide stay whole.
  const std::optional<Span> letter_span = ascii_letter_rows(drawings, letters);
  if (letter_span && letter_span->high - letter_span->low + 1 >= 2 * kept_rows) {
    // Strokes two pixels wide halve to one of the two; others keep every
    // pixel that any of its four inks.
    const int halving_threshold = stroked_in_pairs(drawings, letters) ? 2 : 1;
    const auto ink_of = [](const Drawing& drawing) {
      long ink = 0;
      for (const Line& row : drawing.rows) ink += row.count();
      return ink;
    };
    std::array<std::array<Drawing, glyphs>, 2> by_phase;
    std::array<long, 2> letter_ink{};
    for (const int phase : {0, 1})
      for (int code = 0; code < glyphs; ++code) {
        by_phase[phase][code] = halved(drawings[code], phase, halving_threshold);
        if (letters[code]) letter_ink[phase] += ink_of(by_phase[phase][code]);
      }
    const int font_phase = letter_ink[1] < letter_ink[0] ? 1 : 0;
    // A letter that the font's pairs make the same as another letter, as
    // l is I, is halved in pairs of its own where that parts them, and its
    // accented letters with it, their bodies the same.
    std::array<Drawing, glyphs> half = by_phase[font_phase];
    const auto alike = [&](int code) {
      for (int other = 0; other < glyphs; ++other)
        if (other != code && letters[other] && half[other] == half[code] &&
            drawings[other] != drawings[code])
          return true;
      return false;
    };
    std::array<bool, glyphs> shifted{};
    for (int code = 0; code < glyphs; ++code) {
      if (!letters[code] || accents[code].base || half[code].empty() || !alike(code)) continue;
      half[code] = by_phase[1 - font_phase][code];
      shifted[code] = !alike(code);
      if (!shifted[code]) half[code] = by_phase[font_phase][code];
    }
    for (int code = 0; code < glyphs; ++code)
      if (const std::optional<int> base = accents[code].base;
          base && shifted[*base - fnt::first_code])
        half[code] = by_phase[1 - font_phase][code];
    std::optional<Result> result = fit(half, letters, accents, baseline);
    if (result) ++result->halved;
    return result;
  }
  Result base;
  std::optional<Span> all;
  for (const Drawing& drawing : drawings)
    if (!drawing.empty()) {
      const Span span = rows_of(drawing);
      all = all ? Span{std::min(all->low, span.low), std::max(all->high, span.high)} : span;
    }
  if (!all) all = Span{0, 0};
  if (all->high - all->low >= most_lines) return std::nullopt;
  base.top = all->low;
  base.bottom = all->high;

  // Columns first: the same columns of every glyph too wide for the cell.
  // Where many letters of a font wider than the cell would fill all eight,
  // moved in from where the source leaves a blank column after them, their
  // ink is kept within seven, as fonts drawn for the cell leave one: else
  // text runs together, BOX one blob.
  int letters_filling = 0, ascii_letters = 0;
  for (int code = first_ascii; code <= last_ascii; ++code)
    if (letters[code] && !drawings[code].empty()) {
      ++ascii_letters;
      Line ink;
      for (const Line& row : drawings[code].rows) ink = ink | row;
      if (drawings[code].moved_left > 0 && drawings[code].left + first_set(ink) <= 0 &&
          drawings[code].left + last_set(ink) >= kept_columns - 1)
        ++letters_filling;
    }
  const int inked_columns = 3 * letters_filling > ascii_letters ? kept_columns - 1 : kept_columns;
  std::vector<bool> wide(glyphs, false);
  std::optional<Span> wide_span;
  for (int code = 0; code < glyphs; ++code) {
    const Drawing& drawing = drawings[code];
    if (drawing.empty() || (drawing.left >= 0 && drawing.left + drawing.width <= inked_columns))
      continue;
    wide[code] = true;
    base.wide.push_back(code + fnt::first_code);
    const Span span{drawing.left, drawing.left + drawing.width - 1};
    wide_span = wide_span
                    ? Span{std::min(wide_span->low, span.low), std::max(wide_span->high, span.high)}
                    : span;
  }
  if (wide_span && wide_span->high - wide_span->low >= most_lines) return std::nullopt;
  if (wide_span) {
    base.left = wide_span->low;
    base.right = wide_span->high;
    const int n = wide_span->high - wide_span->low + 1;
    std::vector<Lines> columns;
    for (int code = 0; code < glyphs; ++code) {
      if (!wide[code]) continue;
      const Drawing& drawing = drawings[code];
      Lines lines{std::vector<Line>(static_cast<std::size_t>(n + 2)),
                  letters[code] ? letter_weight : sign_weight};
      for (std::size_t row = 0; row < drawing.rows.size(); ++row)
        for (int x = 0; x < drawing.width; ++x)
          if (drawing.rows[row][x])
            lines.at[drawing.left + x - wide_span->low + 1].set(drawing.top +
                                                                static_cast<int>(row) - all->low);
      columns.push_back(std::move(lines));
    }
    base.columns = to_rows(choose(columns, {}, n, inked_columns, {}, {}), wide_span->low);
  }
  std::vector<Narrow> narrowed;
  for (int code = 0; code < glyphs; ++code)
    narrowed.push_back(narrow(drawings[code], wide[code], base.columns));
  for (int code = 0; code < glyphs; ++code)
    if (wide[code] && accents[code].base &&
        mark_narrowed(drawings[code], drawings[*accents[code].base - fnt::first_code],
                      accents[code].below, base.columns))
      base.narrowed_marks.push_back(code + fnt::first_code);

  // Then rows: the same for every glyph, chosen from the rows the ASCII
  // letters and digits span, the baseline row among them, over at least the
  // nine rows the cell keeps.
  const Span chosen_from = letter_span.value_or(*all);
  const std::optional<int> baseline_index =
      baseline ? std::optional(*baseline - first_cell_row) : std::nullopt;
  // Descenders keep a row or two below the baseline, where letters have them.
  int descender_rows = baseline_index ? 0 : std::clamp(chosen_from.high, 0, most_descender_rows);

  // The rows small letters and capitals most often begin on.
  const auto usual_top = [&](char first, char last) -> std::optional<int> {
    std::map<int, int> tops;
    for (int code = first - fnt::first_code; code <= last - fnt::first_code; ++code)
      if (!drawings[code].empty()) ++tops[drawings[code].top];
    const auto most = std::ranges::max_element(
        tops, [](const auto& one, const auto& other) { return one.second < other.second; });
    return most == tops.end() ? std::nullopt : std::optional(most->first);
  };
  const std::optional<int> x_height = usual_top('a', 'z'), cap_height = usual_top('A', 'Z');
  // Where the letters span a row or two more than the nine, and the small
  // letters fit with two rows above them for the capitals and ascenders,
  // every row of the small letters is kept, as cropping keeps them, and the
  // descenders keep the rows cropping keeps them, the rest cut: dropping a
  // row of the small letters makes e read as 8 and s as c, while a capital
  // still reads a row shorter and a tail a row shorter. Letters twice as
  // tall as that lose too much.
  constexpr int rows_over_small_letters = 2;
  constexpr int most_rows_over = 2;
  bool small_letters_whole = false;
  if (x_height && *x_height < 0 &&
      chosen_from.high - chosen_from.low + 1 <= kept_rows + most_rows_over) {
    const int needed = 1 - *x_height + rows_over_small_letters;
    small_letters_whole = baseline_index ? needed <= *baseline_index + 1 : needed <= kept_rows;
    if (small_letters_whole && !baseline_index)
      descender_rows =
          cropped_descender_rows(drawings, std::min(descender_rows, kept_rows - needed));
  }
  int low = std::min(chosen_from.low, 0), high = std::max(chosen_from.high, 0);
  if (baseline_index) {
    low = std::min(low, -*baseline_index);
    high = std::max(high, kept_rows - 1 - *baseline_index);
  }
  if (small_letters_whole && !baseline_index) {
    high = descender_rows;
    low = std::min(low, high - kept_rows + 1);
  }
  high = std::max(high, low + kept_rows - 1);
  // Rows are chosen from the ink to the baseline: ink far from it, as only
  // a damaged or hostile font has, is refused as ink spread too far is,
  // before the choice takes time of the square of the distance.
  if (high - low >= most_lines) return std::nullopt;
  const int n = high - low + 1;
  // Rows kept past the glyphs' ink, where they span fewer than the cell.
  base.top = std::min(base.top, low);
  base.bottom = std::max(base.bottom, high);
  const auto weight = [&](int code, int capitals) {
    const bool ascii = code >= first_ascii && code <= last_ascii;
    const bool small = code >= 'a' - fnt::first_code && code <= 'z' - fnt::first_code;
    return !ascii          ? other_weight
           : small         ? small_letter_weight
           : letters[code] ? capitals
                           : sign_weight;
  };
  std::vector<Lines> rows;
  for (int code = 0; code < glyphs; ++code)
    rows.push_back({row_lines(narrowed[code], low, high), weight(code, letter_weight)});
  const int baseline_line = 1 - low;
  const std::optional<std::pair<int, int>> small_letters =
      small_letters_whole ? std::optional(std::pair{*x_height - low + 1, baseline_line})
                          : std::nullopt;
  // Ascenders and capitals keep two rows over the small letters where they
  // reach that high: one reads as a speck, b as o and l as i.
  constexpr int rows_over_x_height = 2;
  const std::pair<int, int> over_small_letters =
      x_height && *x_height - chosen_from.low >= rows_over_x_height
          ? std::pair{*x_height - low + 1, rows_over_x_height}
          : std::pair{0, 0};
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  // The glyphs as the rows `kept` (lines from `low`) make them; signs keep
  // rows of their own only with `signs`, once the shared rows are chosen:
  // they make no letters alike.
  const auto make = [&](const std::vector<int>& kept, bool signs) {
    Attempt attempt{base, 0, 0};
    Result& result = attempt.result;
    const auto baseline_at = std::ranges::find(kept, baseline_line) - kept.begin();
    result.baseline = first_cell_row + static_cast<int>(baseline_at);
    result.rows = to_rows(kept, low);
    std::vector<std::vector<int>> chosen(glyphs, result.rows);
    const auto draw_cell = [&](int code) {
      fnt::Cell& cell = result.cells[code];
      for (int index = 0; index < kept_rows; ++index)
        cell[first_cell_row + index] = narrowed[code].row(chosen[code][index]);
    };
    // The glyph's rows and the shared ones, as lines of its own.
    const auto own_span = [&](const Narrow& glyph) {
      return Span{
          std::min(glyph.top, result.rows.front()),
          std::max(glyph.top + static_cast<int>(glyph.rows.size()) - 1, result.rows.back())};
    };
    // Each glyph moves shared rows where that keeps more of it, but not
    // those that keep text in line: the baseline, and the rows where small
    // letters and capitals begin.
    std::array<bool, kept_rows> fixed{};
    fixed[static_cast<std::size_t>(baseline_at)] = true;
    for (const std::optional<int> top : {x_height, cap_height})
      if (const auto slot =
              top ? std::ranges::lower_bound(result.rows, *top) - result.rows.begin() : kept_rows;
          slot < kept_rows)
        fixed[static_cast<std::size_t>(slot)] = true;
    for (int code = 0; code < glyphs; ++code) {
      const Narrow& glyph = narrowed[code];
      if (glyph.rows.empty()) continue;
      const Span own = own_span(glyph);
      chosen[code] = to_rows(
          shifted(row_lines(glyph, own.low, own.high), to_lines(result.rows, own.low), fixed),
          own.low);
    }
    for (int code = 0; code < glyphs; ++code) draw_cell(code);
    std::multimap<fnt::Cell, int> letter_cells;
    for (int code = 0; code < glyphs; ++code)
      if (letters[code]) letter_cells.emplace(result.cells[code], code);
    // Another letter or digit drawn otherwise that `code` looks the same as.
    const auto alike = [&](int code) -> std::optional<int> {
      const auto [first, last] = letter_cells.equal_range(result.cells[code]);
      for (auto other = first; other != last; ++other)
        if (drawings[other->second] != drawings[code]) return other->second;
      return std::nullopt;
    };
    // Redraws `code`, whose cell was `before`.
    const auto redrawn = [&](int code, const fnt::Cell& before) {
      if (!letters[code]) return;
      const auto [first, last] = letter_cells.equal_range(before);
      for (auto entry = first; entry != last; ++entry)
        if (entry->second == code) {
          letter_cells.erase(entry);
          break;
        }
      letter_cells.emplace(result.cells[code], code);
    };
    // A letter that moved rows and so looks like another takes the shared
    // ones back, until none does.
    for (bool again = true; std::exchange(again, false);)
      for (int code = 0; code < glyphs; ++code)
        if (letters[code] && chosen[code] != result.rows && alike(code)) {
          const fnt::Cell before = result.cells[code];
          chosen[code] = result.rows;
          draw_cell(code);
          redrawn(code, before);
          again = true;
        }
    // The base letter of an accented letter whose mark the kept rows lost,
    // or another letter on its base whose mark it shows.
    // Accented letters whose mark of one pixel is drawn as a stroke of two,
    // which may touch the letter (below).
    std::vector<bool> stroked(glyphs, false);
    const auto mark_problem = [&](int code) -> std::optional<int> {
      const Accent& accent = accents[code];
      if (!accent.base || !letters[code]) return std::nullopt;
      const int base = *accent.base - fnt::first_code;
      if (narrowed[code].rows.empty() || narrowed[base].rows.empty() ||
          drawings[code] == drawings[base])
        return std::nullopt;
      const Kept letter = kept_of(result.cells[code]), base_kept = kept_of(result.cells[base]);
      if (mark_lost(letter, base_kept) ||
          (!accent.below && !stroked[code] && mark_touches(letter, base_kept)))
        return base;
      for (int other = 0; other < glyphs; ++other)
        if (other != code && accents[other].base == accent.base &&
            accents[other].below == accent.below && !narrowed[other].rows.empty() &&
            drawings[other] != drawings[code] &&
            marks_alike(letter, kept_of(result.cells[other]), base_kept, accent.below))
          return other;
      return std::nullopt;
    };
    // Says that `code`, whose cell was `before`, keeps rows of its own.
    const auto take_own = [&](int code, const fnt::Cell& before) {
      if (std::ranges::find(result.own_rows, code + fnt::first_code) == result.own_rows.end())
        result.own_rows.push_back(code + fnt::first_code);
      redrawn(code, before);
    };
    for (int code = 0; code < glyphs; ++code) {
      const Narrow& glyph = narrowed[code];
      if (glyph.rows.empty()) continue;
      const Span own = own_span(glyph);
      std::vector<Lines> lines{{row_lines(glyph, own.low, own.high), 1}};
      const int lost = loss(lines[0].at, to_lines(chosen[code], own.low));
      attempt.cost += weight(code, letter_weight) * lost;
      // A sign that loses pixels keeps rows of its own where those lose
      // fewer, and a letter that the shared rows make another (the one of
      // the two that loses pixels, or the one beyond ASCII) or leave without
      // ink, rows that tell it apart, with its baseline where the others
      // have theirs: accents reach above capitals, Q's tail below O.
      const bool blank = std::ranges::all_of(result.cells[code], [](auto row) { return row == 0; });
      const bool beyond_ascii = code > last_ascii;
      const std::optional<int> twin =
          letters[code] && (beyond_ascii || lost > 0) ? alike(code) : std::optional<int>();
      const bool needs_own = letters[code] ? twin || (beyond_ascii && blank) : signs;
      int kept_lost = lost;
      std::vector<std::pair<std::size_t, std::size_t>> apart;
      // Rows of its own, chosen again apart from each letter it turns out
      // alike, as far as a few.
      for (std::optional<int> other = twin; (lost > 0 || other) && needs_own;) {
        if (other) {
          lines.push_back({row_lines(narrowed[*other], own.low, own.high), 0});
          apart.emplace_back(0, lines.size() - 1);
        }
        std::vector<int> own_kept = choose(lines, apart, own.high - own.low + 1, kept_rows,
                                           1 - own.low, static_cast<int>(baseline_at));
        // A sign too far below or above the rest for any rows that keep the
        // baseline in line, such as a low _, keeps its ink out of line.
        if (!letters[code] && std::ranges::none_of(own_kept, [&](int line) {
              return lines[0].at[static_cast<std::size_t>(line)].any();
            }))
          own_kept = choose(lines, apart, own.high - own.low + 1, kept_rows, {}, {});
        if (own_kept.empty()) break;
        const int own_lost = loss(lines[0].at, own_kept);
        const fnt::Cell before = result.cells[code];
        std::vector<int> shared = std::exchange(chosen[code], to_rows(own_kept, own.low));
        draw_cell(code);
        const std::optional<int> still = letters[code] ? alike(code) : std::nullopt;
        // Rows of its own that lose less or part it from its twin, and make
        // it alike no letter the shared rows did not.
        const bool better = own_lost < lost || (other && still != other);
        if (!better || (still && !twin)) {
          chosen[code] = std::move(shared);
          draw_cell(code);
          break;
        }
        take_own(code, before);
        kept_lost = own_lost;
        if (!still || apart.size() >= most_twins) break;
        other = still;
      }
      // Still alike another, whose own rows happen to show the same: one
      // row moved, the move that loses least and parts them.
      if (letters[code] && needs_own && alike(code)) {
        const std::vector<int> current = chosen[code];
        const fnt::Cell before = result.cells[code];
        std::optional<std::pair<int, std::vector<int>>> moved;  // loss, rows
        for (std::size_t index = 0; index < current.size(); ++index) {
          if (static_cast<long>(index) == baseline_at) continue;
          const int from = index > 0 ? current[index - 1] + 1 : own.low;
          const int to = index + 1 < current.size() ? current[index + 1] - 1 : own.high;
          for (int row = from; row <= to; ++row) {
            std::vector<int> variant = current;
            variant[index] = row;
            chosen[code] = variant;
            draw_cell(code);
            if (alike(code)) continue;
            const int variant_lost = loss(lines[0].at, to_lines(variant, own.low));
            if (!moved || variant_lost < moved->first) moved = {variant_lost, variant};
          }
        }
        chosen[code] = moved ? moved->second : current;
        draw_cell(code);
        if (moved) take_own(code, before), kept_lost = moved->first;
      }
      if (letters[code] && kept_lost > 0) result.losing.push_back(code + fnt::first_code);
      if (std::ranges::all_of(result.cells[code], [](auto row) { return row == 0; }))
        result.inkless.push_back(code + fnt::first_code);
    }
    // An accented letter whose mark the rows lost, or made another's on
    // the same base, is drawn as its mark over its base's body, shortened
    // where the mark needs the room, as fonts drawn for small cells do.
    std::vector<bool> marked(glyphs, false);
    const auto same_base = [&](int one, int other) {
      return accents[one].base == accents[other].base && accents[one].below == accents[other].below;
    };
    // Draws `code` so, in the first way that parts it from every other
    // letter; false, leaving it as it was, where none does.
    const auto draw_marked = [&](int code) {
      const Accent& accent = accents[code];
      const int base = *accent.base - fnt::first_code;
      const Mark mark = mark_of(narrowed[code], narrowed[base], accent.below);
      std::vector<std::uint8_t> others;
      for (int other = 0; other < glyphs; ++other)
        if (other != code && same_base(code, other) && !narrowed[other].rows.empty())
          std::ranges::copy(mark_of(narrowed[other], narrowed[base], accent.below).rows,
                            std::back_inserter(others));
      const fnt::Cell before = result.cells[code];
      for (const std::vector<std::uint8_t>& drawn : mark_choices(mark.rows, others)) {
        const std::optional<fnt::Cell> cell =
            marked_cell(mark, drawn, result.cells[base], chosen[base], accent.below);
        if (!cell) continue;
        result.cells[code] = *cell;
        redrawn(code, before);
        if (!mark_problem(code) && !alike(code)) {
          marked[code] = true;
          return true;
        }
        result.cells[code] = before;
        redrawn(code, *cell);
      }
      return false;
    };
    for (int code = 0; code < glyphs; ++code) {
      if (!mark_problem(code) || draw_marked(code)) continue;
      // Where its mark drawn so is another's on the same base, as the rows
      // left that one, the other is drawn so too, if that parts the two.
      for (int other = 0; other < glyphs; ++other) {
        if (other == code || marked[other] || !accents[other].base || !same_base(code, other) ||
            !letters[other] || narrowed[other].rows.empty())
          continue;
        const fnt::Cell before = result.cells[other];
        if (!draw_marked(other)) continue;
        if (draw_marked(code)) break;
        marked[other] = false;
        const fnt::Cell drawn = std::exchange(result.cells[other], before);
        redrawn(other, drawn);
      }
    }
    // Marks still lost or alike take their standard drawings over the body.
    std::vector<bool> standard(glyphs, false);
    const auto draw_standard = [&](int code) {
      const Accent& accent = accents[code];
      const int base = *accent.base - fnt::first_code;
      const letters::StandardMark shape = *letters::standard_mark(accent.mark);
      std::vector<fnt::Cell> others;
      for (int other = 0; other < glyphs; ++other)
        if (other != code && same_base(code, other)) others.push_back(result.cells[other]);
      Mark mark = mark_of(narrowed[base], narrowed[base], accent.below);  // the base's body
      mark.apart = true;
      const auto drawn = [&](std::span<const std::uint8_t> rows) {
        return marked_cell(mark, rows, result.cells[base], chosen[base], accent.below);
      };
      const std::optional<fnt::Cell> body = drawn(std::vector<std::uint8_t>(shape.rows.size()));
      if (!body) return false;
      const fnt::Cell before = result.cells[code];
      for (const std::vector<std::uint8_t>& rows : mark_placings(shape, *body, accent.below)) {
        const std::optional<fnt::Cell> cell = drawn(rows);
        if (!cell || !parted(*cell, static_cast<int>(shape.rows.size()), accent.below, others))
          continue;
        result.cells[code] = *cell;
        redrawn(code, before);
        // Neither lost nor joined to the body; one alike another on its
        // base has that one drawn anew too.
        if (!alike(code) && mark_problem(code) != base) return true;
        redrawn(code, std::exchange(result.cells[code], before));
      }
      return false;
    };
    for (const int code :
         standardised(drawings, accents, result.cells, mark_problem, draw_standard))
      marked[code] = standard[code] = true;
    // A mark above its letter that the cell shows as one pixel, a row apart
    // from the letter, where the source draws it as a stroke of single
    // pixels going aside, an acute or a grave, is drawn as the stroke's
    // first two rows, in the blank row above it, or else in the one below,
    // as fonts drawn for small cells draw it: one pixel is hard to see.
    for (int code = 0; code < glyphs; ++code) {
      const Accent& accent = accents[code];
      if (standard[code] || !accent.base || accent.below || !letters[code] ||
          narrowed[code].rows.empty() || narrowed[*accent.base - fnt::first_code].rows.empty())
        continue;
      const Kept letter = kept_of(result.cells[code]);
      const auto ink = ink_span(letter);
      if (!ink || ink->first + 1 >= ink->second || std::popcount(letter[ink->first]) != 1 ||
          letter[ink->first + 1] != 0)
        continue;
      const std::vector<std::uint8_t> mark =
          mark_of(narrowed[code], narrowed[*accent.base - fnt::first_code], false).rows;
      if (mark.size() < 2 || std::popcount(mark[0]) != 1 ||
          (mark[1] != mark[0] << 1 && mark[1] != mark[0] >> 1))
        continue;
      // Where it takes the blank row, it touches the letter: only a bar,
      // as the tops of E and O, not the point of A, which it would lengthen.
      const int body = ink->first + 2;
      if (ink->first == 0 && letter[body] != 0 && std::popcount(letter[body]) < 3) continue;
      const int from = first_cell_row + std::max(ink->first - 1, 0);
      const fnt::Cell before = result.cells[code];
      result.cells[code][from] = mark[0];
      result.cells[code][from + 1] = mark[1];
      if (from + 1 == first_cell_row + ink->first) result.cells[code][from + 2] = 0;
      redrawn(code, before);
      stroked[code] = true;
      if (!mark_problem(code) && !alike(code)) continue;
      stroked[code] = false;
      const fnt::Cell drawn = std::exchange(result.cells[code], before);
      redrawn(code, drawn);
    }
    for (int code = 0; code < glyphs; ++code) {
      if (marked[code])
        (standard[code] ? result.standard : result.marked).push_back(code + fnt::first_code);
      if (stroked[code]) result.stroked.push_back(code + fnt::first_code);
    }
    for (int code = 0; code < glyphs; ++code)
      if (chosen[code] != result.rows && !marked[code] &&
          std::ranges::find(result.own_rows, code + fnt::first_code) == result.own_rows.end())
        result.moved.push_back(code + fnt::first_code);
    std::erase_if(result.own_rows, [&](int code) { return marked[code - fnt::first_code]; });
    std::map<fnt::Cell, int> letter_of;
    for (int code = 0; code < glyphs; ++code) {
      if (!letters[code]) continue;
      const auto [found, added] = letter_of.try_emplace(result.cells[code], code);
      if (!added && drawings[found->second] != drawings[code]) {
        result.alike.emplace_back(found->second + fnt::first_code, code + fnt::first_code);
      } else if (const std::optional<int> other = mark_problem(code)) {
        const std::pair pair{std::min(*other, code) + fnt::first_code,
                             std::max(*other, code) + fnt::first_code};
        if (std::ranges::find(result.unmarked, pair) == result.unmarked.end())
          result.unmarked.push_back(pair);
      }
    }
    attempt.problems = result.alike.size() + result.inkless.size();
    return attempt;
  };
  // The rows of the best attempt, at least `over.second` of them before
  // line `over.first`; none where no choice keeps that many there.
  const auto best_rows = [&](std::pair<int, int> over) {
    std::optional<std::pair<Attempt, std::vector<int>>> best;
    std::vector<std::vector<int>> tried;
    for (int pass = 0; pass < passes; ++pass) {
      const int capitals = letter_weight << pass;
      for (int code = 0; code < glyphs; ++code) rows[code].weight = weight(code, capitals);
      pairs.clear();
      std::optional<std::size_t> fewest;
      for (int round = 0; round < rounds; ++round) {
        const std::vector<int> kept = choose(rows, pairs, n, kept_rows, baseline_line,
                                             baseline_index, descender_rows, small_letters, over);
        if (kept.empty() || std::ranges::find(tried, kept) != tried.end()) break;
        tried.push_back(kept);
        const Attempt attempt = make(kept, false);
        for (const int code : attempt.result.inkless)
          rows[code - fnt::first_code].weight *= inkless_boost;
        for (const auto& [first, second] : attempt.result.alike)
          pairs.emplace_back(first - fnt::first_code, second - fnt::first_code);
        if (!best || attempt.problems < best->first.problems ||
            (attempt.problems == best->first.problems && attempt.cost < best->first.cost))
          best = {attempt, kept};
        // Rounds go on while they make fewer letters alike or glyphs inkless.
        const bool fewer = !fewest || attempt.problems < *fewest;
        fewest = std::min(attempt.problems, fewest.value_or(attempt.problems));
        if (attempt.problems == 0 || !fewer) break;
      }
    }
    return best ? best->second : std::vector<int>{};
  };
  std::vector<int> kept = best_rows({0, 0});
  if (kept.empty()) return std::nullopt;
  // Chosen again where they leave ascenders fewer rows than they need, and
  // where rows over the baseline are enough for that.
  if (std::ranges::count_if(kept, [&](int line) { return line < over_small_letters.first; }) <
      over_small_letters.second)
    if (std::vector<int> again = best_rows(over_small_letters); !again.empty())
      kept = std::move(again);
  return make(kept, true).result;
}

std::vector<std::uint8_t> narrowed_rows(const Drawing& drawing, bool wide,
                                        std::span<const int> columns) {
  std::vector<std::uint8_t> rows;
  for (const Line& line : drawing.rows) {
    std::uint8_t bits = 0;
    for (int x = 0; x < (wide ? static_cast<int>(columns.size()) : kept_columns); ++x) {
      const int source = wide ? columns[x] - drawing.left : x - drawing.left;
      if (source >= 0 && source < most_lines && line[source]) bits |= 0x80 >> x;
    }
    rows.push_back(bits);
  }
  return rows;
}

std::vector<std::string> notes(const Result& result) {
  const auto numbers = [](std::span<const int> list, int from) {
    std::string text;
    for (const int number : list) text += " " + std::to_string(number - from);
    return text;
  };
  std::vector<std::string> lines;
  if (result.halved > 0)
    lines.push_back("Glyphs drawn at " +
                    (result.halved == 1 ? std::string("half")
                                        : "1/" + std::to_string(1 << result.halved) + " of") +
                    " their size, stroke for stroke");
  lines.push_back("Rows kept:" + numbers(result.rows, result.top) + " of 0 to " +
                  std::to_string(result.bottom - result.top) + ", baseline under row " +
                  std::to_string(-result.top));
  if (!result.columns.empty())
    lines.push_back("Columns kept:" + numbers(result.columns, result.left) + " of 0 to " +
                    std::to_string(result.right - result.left) + ", in the glyphs wider than " +
                    std::to_string(result.columns.size()) +
                    (result.columns.size() < kept_columns ? ", to keep letters apart" : "") + ": " +
                    few(result.wide));
  if (!result.moved.empty()) lines.push_back("Rows moved between those kept: " + few(result.moved));
  if (!result.own_rows.empty()) lines.push_back("Rows of their own: " + few(result.own_rows));
  if (!result.marked.empty())
    lines.push_back("Marks drawn over a shorter letter: " + few(result.marked));
  if (!result.standard.empty())
    lines.push_back("Standard marks drawn over a shorter letter: " + few(result.standard));
  if (!result.stroked.empty())
    lines.push_back("Marks of one pixel drawn as a stroke of two: " + few(result.stroked));
  if (!result.narrowed_marks.empty())
    lines.push_back("Marks that lose pixels to the columns left out: " +
                    few(result.narrowed_marks));
  if (!result.losing.empty())
    lines.push_back("Letters and digits that still lose pixels: " + few(result.losing));
  std::vector<int> alike;
  for (const auto& [first, second] : result.alike) alike.insert(alike.end(), {first, second});
  if (!alike.empty()) lines.push_back("Letters and digits made alike: " + few(alike));
  std::vector<int> unmarked;
  for (const auto& [first, second] : result.unmarked)
    unmarked.insert(unmarked.end(), {first, second});
  if (!unmarked.empty()) lines.push_back("Letters made alike by their marks: " + few(unmarked));
  if (!result.inkless.empty())
    lines.push_back("Glyphs that lost all their ink: " + few(result.inkless));
  return lines;
}

}  // namespace fontprep::fit
