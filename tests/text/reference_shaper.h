// A copy of the earlier two-buffer shaper, used only to cross-check utf8_support:
// both must give the same bytes for any input. Test-only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace murattal::testing {

namespace reference_detail {

enum class Kind : std::uint8_t { none, dual, right, fixed };

struct Entry {
  char32_t code;
  Kind kind;
  char32_t glyph;  // the base form (offset 0), or the fixed glyph
};

// The letter table: every shaped input character with its base or fixed glyph.
constexpr Entry kLetterTable[] = {
    // Dual-joining letters: glyph = base + offset.
    {0x0628, Kind::dual, 0xFE8F},   // beh
    {0x062A, Kind::dual, 0xFE95},   // teh
    {0x062B, Kind::dual, 0xFE99},   // theh
    {0x067E, Kind::dual, 0xFB56},   // peh
    {0x062C, Kind::dual, 0xFE9D},   // jeem
    {0x0686, Kind::dual, 0xFB7A},   // tcheh
    {0x062D, Kind::dual, 0xFEA1},   // hah
    {0x062E, Kind::dual, 0xFEA5},   // khah
    {0x0633, Kind::dual, 0xFEB1},   // seen
    {0x0634, Kind::dual, 0xFEB5},   // sheen
    {0x0635, Kind::dual, 0xFEB9},   // sad
    {0x0636, Kind::dual, 0xFEBD},   // dad
    {0x0637, Kind::dual, 0xFEC1},   // tah
    {0x0638, Kind::dual, 0xFEC5},   // zah
    {0x0639, Kind::dual, 0xFEC9},   // ain
    {0x063A, Kind::dual, 0xFECD},   // ghain
    {0x0641, Kind::dual, 0xFED1},   // feh
    {0x0642, Kind::dual, 0xFED5},   // qaf
    {0x0643, Kind::dual, 0xFED9},   // kaf
    {0x06A9, Kind::dual, 0xFED9},   // keheh, drawn with the kaf forms
    {0x06AF, Kind::dual, 0xFB92},   // gaf
    {0x0644, Kind::dual, 0xFEDD},   // lam
    {0x0645, Kind::dual, 0xFEE1},   // meem
    {0x0646, Kind::dual, 0xFEE5},   // noon
    {0x0647, Kind::dual, 0xFEE9},   // heh
    {0x064A, Kind::dual, 0xFEF1},   // yeh
    {0x06CC, Kind::dual, 0xFBFC},   // farsi yeh
    {0x0626, Kind::dual, 0xFE89},   // yeh with hamza above
    {0x0649, Kind::dual, 0xFEEF},   // alef maksura (joined forms are the yeh forms)
    {0x0629, Kind::dual, 0xFE93},   // teh marbuta (joined forms are the teh forms)
    // Right-joining letters: only the isolated or final form.
    {0x0627, Kind::right, 0xFE8D},  // alef
    {0x0622, Kind::right, 0xFE81},  // alef with madda above
    {0x0623, Kind::right, 0xFE83},  // alef with hamza above
    {0x0624, Kind::right, 0xFE85},  // waw with hamza above
    {0x062F, Kind::right, 0xFEA9},  // dal
    {0x0630, Kind::right, 0xFEAB},  // thal
    {0x0631, Kind::right, 0xFEAD},  // reh
    {0x0632, Kind::right, 0xFEAF},  // zain
    {0x0648, Kind::right, 0xFEED},  // waw
    {0x0698, Kind::right, 0xFB8A},  // jeh
    {0xFBA4, Kind::right, 0xFBA4},  // heh with yeh above, isolated form
    {0xFE83, Kind::right, 0xFE83},  // alef with hamza above, isolated form
    {0xFE87, Kind::right, 0xFE87},  // alef with hamza below, isolated form
    // Fixed glyphs, whatever the neighbours.
    {0x0621, Kind::fixed, 0xFE80},  // hamza
    {0xFE70, Kind::fixed, 0xFE70},  // fathatan
    {0xFE72, Kind::fixed, 0xFE72},  // dammatan
    {0xFE74, Kind::fixed, 0xFE74},  // kasratan
    {0xFE76, Kind::fixed, 0xFE76},  // fatha
    {0xFE78, Kind::fixed, 0xFE78},  // damma
    {0xFE7A, Kind::fixed, 0xFE7A},  // kasra
    {0xFE7C, Kind::fixed, 0xFE7C},  // shadda
    {0xFE7E, Kind::fixed, 0xFE7E},  // sukun
};

// Presentation forms that arrive already formed: dual-joining with themselves
// as the base, so an offset moves them on through the block.
constexpr char32_t kSelfBasedForms[] = {
    0xFB96, 0xFB9A, 0xFBD3, 0xFE82, 0xFE84, 0xFE86, 0xFE8A, 0xFE8E, 0xFE8F, 0xFE90, 0xFE94,
    0xFE96, 0xFE9A, 0xFE9E, 0xFEA2, 0xFEA6, 0xFEAC, 0xFEAE, 0xFEB0, 0xFEB2, 0xFEB6, 0xFEBA,
    0xFEBE, 0xFEC2, 0xFEC6, 0xFECA, 0xFECE, 0xFED2, 0xFED6, 0xFEDA, 0xFEDB, 0xFEDC, 0xFEDE,
    0xFEDF, 0xFEE0, 0xFEE2, 0xFEE3, 0xFEE4, 0xFEE6, 0xFEEA, 0xFEEC, 0xFEEE, 0xFEEF, 0xFEF0,
    0xFEF2, 0xFEF5, 0xFEF6, 0xFEF7, 0xFEF8, 0xFEF9, 0xFEFA, 0xFEFB, 0xFEFC,
};

// Previous neighbours after which a letter does not join on its right side.
constexpr char32_t kNonJoiningPrev[] = {
    U'.',   U' ',   0x060C, 0x0621, 0x0622, 0x0623, 0x0624, 0x0627, 0x062F, 0x0630,
    0x0631, 0x0632, 0x0648, 0x0698, 0xFBA4, 0xFE83, 0xFE87, 0xFEF5, 0xFEF9,
};

// Next neighbours that do not join.
constexpr char32_t kNonJoiningNext[] = {U' ', U'.', 0x060C};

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

// Working memory for one call: on the stack for the short texts of every frame,
// on the heap only for long ones.
template <typename T, std::size_t StackSize>
class Scratch {
 public:
  explicit Scratch(std::size_t size) {
    if (size > StackSize) {
      heap_.reset(new T[size]);
      data_ = heap_.get();
    }
  }
  T* data() { return data_; }

 private:
  T stack_[StackSize];
  std::unique_ptr<T[]> heap_;
  T* data_ = stack_;
};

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
