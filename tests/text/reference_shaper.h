// A copy of the earlier two-buffer shaper, used only to cross-check utf8_support:
// both must give the same bytes for any input. Test-only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/letter_table.h"
#include "text/scratch.h"
#include "text/utf8.h"

namespace murattal::testing {

namespace reference_detail {

using letters::Entry;
using letters::Kind;
using letters::kLetterTable;
using letters::kNonJoiningNext;
using letters::kNonJoiningPrev;
using letters::kSelfBasedForms;

// What a character is as a neighbour, after the substitution of "nothing",
// codes below 255 and U+061F by ".".
enum Flag : std::uint8_t {
  kMark = 1,         // U+064B..U+065F: skipped once when finding a neighbour
  kDot = 2,          // reads as "."
  kNoJoinPrev = 4,   // a following letter does not join it
  kNoJoinNext = 8,   // a preceding letter does not join it
};
constexpr std::uint8_t kDotFlags = kDot | kNoJoinPrev | kNoJoinNext;  // "." is in both sets

// One character's entry and neighbour flags. Trivial, so the per-call scratch
// arrays of cells cost nothing to set up.
struct Cell {
  std::uint16_t glyph;
  Kind kind;
  std::uint8_t flags;
};

constexpr bool contains(const auto& set, char32_t c) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// Dense per-block index over the tables above, built at compile time so that a
// character is classified with one subtraction and one load.
template <char32_t First, std::size_t Size>
struct Block {
  std::array<Cell, Size> cells{};
  std::size_t entries = 0;  // letter-table entries that landed here, each on its own cell

  static constexpr bool holds(char32_t c) { return c - First < Size; }

  constexpr void add(char32_t code, Kind kind, char32_t glyph) {
    if (!holds(code)) return;
    Cell& cell = cells[code - First];
    if (cell.kind == Kind::none) ++entries;  // a duplicate leaves the count short
    cell.kind = kind;
    cell.glyph = static_cast<std::uint16_t>(glyph);
  }
};

template <char32_t First, std::size_t Size>
consteval Block<First, Size> make_block() {
  Block<First, Size> block{};
  for (const Entry& e : kLetterTable) block.add(e.code, e.kind, e.glyph);
  for (char32_t c : kSelfBasedForms) block.add(c, Kind::dual, c);
  for (std::size_t k = 0; k < Size; ++k) {
    const char32_t c = First + static_cast<char32_t>(k);
    std::uint8_t& f = block.cells[k].flags;
    if (c > 1610 && c < 1632) f |= kMark;
    if (c == 0x061F) f |= kDotFlags;
    if (contains(kNonJoiningPrev, c)) f |= kNoJoinPrev;
    if (contains(kNonJoiningNext, c)) f |= kNoJoinNext;
  }
  return block;
}

constexpr auto kArabic = make_block<0x0600, 0x100>();
constexpr auto kForms = make_block<0xFB50, 0x3B0>();

static_assert(kArabic.entries + kForms.entries ==
                  std::size(kLetterTable) + std::size(kSelfBasedForms),
              "each shaped character has exactly one entry, inside an indexed block");

consteval bool neighbour_sets_indexed() {
  for (char32_t c : kNonJoiningPrev) {
    if (c >= 255 && !kArabic.holds(c) && !kForms.holds(c)) return false;
  }
  for (char32_t c : kNonJoiningNext) {
    if (c >= 255 && !kArabic.holds(c) && !kForms.holds(c)) return false;
  }
  return true;
}
static_assert(neighbour_sets_indexed(), "members of the neighbour sets read as \".\" or are indexed");

// Entry and neighbour flags of any character; 0 stands for "nothing".
constexpr Cell classify(char32_t c) {
  if (kArabic.holds(c)) return kArabic.cells[c - 0x0600];
  if (kForms.holds(c)) return kForms.cells[c - 0xFB50];
  return {0, Kind::none, c < 255 ? kDotFlags : std::uint8_t{0}};
}

constexpr int joining_offset(std::uint8_t prev_flags, std::uint8_t next_flags) {
  return ((next_flags & kNoJoinNext) ? 0 : 2) + ((prev_flags & kNoJoinPrev) ? 0 : 1);
}

constexpr char32_t glyph_for(const Cell& cell, int offset) {
  switch (cell.kind) {
    case Kind::dual: return cell.glyph + static_cast<char32_t>(offset);
    case Kind::right: return cell.glyph + static_cast<char32_t>(offset & 1);  // 2->0, 3->1
    default: return cell.glyph;
  }
}

using text_detail::Scratch;

}  // namespace reference_detail

// The shaper before the single-pass rewrite, compared with utf8_support on random texts.
inline std::string reference_utf8_support(std::string_view text) {
  using namespace reference_detail;
  // Code points never outnumber bytes, so text.size() bounds the input length.
  const std::size_t cap = text.size() + 8;
  Scratch<char32_t, 512> chars(2 * cap);
  Scratch<Cell, 256> cells_buf(cap);

  // c[1..n] is the padded text and cell[1..n] its classes; positions -1, 0,
  // n + 1 and n + 2 hold nothing (0), which reads as ".".
  char32_t* const c = chars.data() + 1;
  Cell* const cell = cells_buf.data() + 1;
  std::ptrdiff_t n = 0;
  auto put = [&](std::ptrdiff_t p, char32_t ch) {
    c[p] = ch;
    cell[p] = classify(ch);
  };
  put(-1, 0);
  put(0, 0);
  put(++n, U' ');
  put(++n, U' ');
  bool eng = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t ch = utf8_decode_next(text, i);
    eng = eng || ch > 255;
    put(++n, ch);
  }
  put(++n, U' ');
  put(++n, U' ');
  put(n + 1, 0);
  put(n + 2, 0);

  // The visual buffer. A pending run's characters are written where its
  // placeholders would stand and reversed in place when the run is placed, so
  // a U+263C in the text is never mistaken for a placeholder.
  char32_t* const vis = chars.data() + cap;
  std::size_t len = 0;
  std::size_t run_start = 0, run_len = 0;
  std::size_t first_run_len = 0;  // length of the first run placed during the walk
  bool en = false;

  for (std::ptrdiff_t p = n; p >= 1; --p) {
    const char32_t u = c[p];
    const std::uint8_t prev = cell[p - 1].flags & kMark ? cell[p - 2].flags : cell[p - 1].flags;
    const std::uint8_t next = cell[p + 1].flags & kMark ? cell[p + 2].flags : cell[p + 1].flags;

    if (cell[p].kind != Kind::none) {
      vis[len++] = glyph_for(cell[p], joining_offset(prev, next));
    } else if (u == U' ' && !(prev & next & kDot)) {
      vis[len++] = U' ';
    } else {
      if (run_len == 0) run_start = len;
      vis[len++] = (!eng && u >= U'0' && u <= U'9') ? u - U'0' + 0x0660 : u;
      ++run_len;
      continue;
    }
    if (run_len > 0) {
      std::reverse(vis + run_start, vis + run_start + run_len);
      if (!en) first_run_len = run_len;
      en = true;
      run_len = 0;
    }
  }
  if (run_len > 0) std::reverse(vis + run_start, vis + run_start + run_len);

  // en = 0: the whole text was one run; drop the two leading pad spaces, "#" reads as a space.
  // en = 1: drop the last pad space. It opened the first run, so after that run's
  // reversal it sits at the run's far end (index 0 unless the text ends in
  // characters without an entry), and no character of the text is lost.
  // A carriage return or "#" then stays an ordinary character and nothing is
  // cut, so a typed search text is echoed whole.
  std::size_t from = 2;
  if (en) {
    const std::size_t dropped = first_run_len - 1;
    std::move_backward(vis, vis + dropped, vis + dropped + 1);
    from = 1;
  } else {
    std::replace(vis, vis + len, U'#', U' ');
  }
  std::size_t bytes = 0;
  for (std::size_t i = from; i < len; ++i) bytes += utf8_length(vis[i]);
  std::string out(bytes, '\0');
  char* end = out.data();
  for (std::size_t i = from; i < len; ++i) end = utf8_write(end, vis[i]);
  return out;
}

}  // namespace murattal::testing
