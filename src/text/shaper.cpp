// Arabic shaping: the padded right-to-left walk that picks each letter's
// presentation form and keeps runs of other characters in their own order.
// Called from the catalogue, the titles, the time texts and the search echo; keeps no state.
// One pass reads the text forwards and writes the UTF-8 result from its right
// end leftwards, a table lookup per character.
#include "text/shaper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/letter_table.h"
#include "text/scratch.h"
#include "text/utf8.h"

namespace murattal {

namespace {

using letters::Entry;
using letters::Kind;
using letters::kLetterTable;
using letters::kNonJoiningNext;
using letters::kNonJoiningPrev;
using letters::kSelfBasedForms;

// What a character is as a neighbour, after the substitution of "nothing",
// codes below 255 and U+061F by ".". "." is kept twice, once where the
// neighbour column (below) reads the previous character and once where it
// reads the next.
enum Flag : std::uint32_t {
  kJoinsPrev = 1,  // a following letter joins it (it is not in the non-joining set)
  kJoinsNext = 2,  // a preceding letter joins it (not a space, "." or U+060C)
  kDotPrev = 4,    // reads as "."
  kDotNext = 8,    // the same
  kMark = 16,      // U+064B..U+065F: skipped once when finding a neighbour
};
constexpr std::uint32_t kDot = kDotPrev | kDotNext;
constexpr std::uint32_t kAsPrev = kJoinsPrev | kDotPrev, kAsNext = kJoinsNext | kDotNext;

// A character's class in one word: its flags in the low byte, then the number
// of bits of its bytes as written in a run (bits 8..15), and from bit 16 the
// start of its row in the glyph table.
using Cell = std::uint32_t;

constexpr bool contains(const auto& set, char32_t c) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

constexpr std::size_t kEntries = std::size(kLetterTable) + std::size(kSelfBasedForms);

// Entry k (from 1) of the letter table followed by the self-based forms.
constexpr Entry entry_at(std::size_t k) {
  if (k <= std::size(kLetterTable)) return kLetterTable[k - 1];
  const char32_t c = kSelfBasedForms[k - 1 - std::size(kLetterTable)];
  return {c, Kind::dual, c};
}

// A UTF-8 character of one to four bytes, laid out for a store that ends where
// the character ends: its bytes fill the top of the word, first byte lowest.
// For the one and three byte forms of the glyph table the free low byte holds
// the length.
constexpr std::uint32_t right_aligned(std::uint32_t token, unsigned length) {
  return token << (32 - 8 * length);
}

// What a character writes in front of the pending run, by its row and the
// neighbour column (prev & kAsPrev) | (next & kAsNext): the bytes and length
// of a glyph or a space, or 0 when it joins the run. Row 0 is for characters
// that always join the run, row 1 for the space (written unless both its
// neighbours read as "."), row k + 1 for entry k.
constexpr std::size_t kColumns = 16;
constexpr std::size_t kSpaceRow = 1;

struct GlyphTable {
  std::array<std::uint32_t, kColumns * (kEntries + 2)> words{};
};

consteval GlyphTable make_glyphs() {
  GlyphTable t{};
  for (std::size_t col = 0; col < kColumns; ++col) {
    if ((col & kDot) != kDot) t.words[kColumns * kSpaceRow + col] = right_aligned(U' ', 1) | 1;
  }
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const Entry e = entry_at(k);
    for (std::uint32_t col = 0; col < kColumns; ++col) {
      const std::uint32_t offset = col & (kJoinsPrev | kJoinsNext);  // 0 isolated .. 3 medial
      const std::uint32_t g = e.kind == Kind::dual    ? e.glyph + offset
                              : e.kind == Kind::right ? e.glyph + (offset & 1)  // 2->0, 3->1
                                                      : e.glyph;
      // Every glyph lies in U+F000..U+FFFF: three bytes, the first 0xEF.
      const std::uint32_t bytes = 0xEF | (0x80 | ((g >> 6) & 0x3F)) << 8 | (0x80 | (g & 0x3F)) << 16;
      t.words[kColumns * (k + 1) + col] = right_aligned(bytes, 3) | 3;
    }
  }
  return t;
}

constexpr GlyphTable kGlyphs = make_glyphs();

constexpr Cell row_start(std::size_t row) { return static_cast<Cell>(kColumns * row) << 16; }

// Dense index of the classes of a block of code points, built at compile time
// so that a character is classified with one load.
template <char32_t First, std::size_t Size>
struct Block {
  std::array<Cell, Size> cells{};
  std::size_t entries = 0;  // entries that landed here, each on its own cell

  static constexpr bool holds(char32_t c) { return c - First < Size; }
};

template <char32_t First, std::size_t Size>
consteval Block<First, Size> make_block() {
  Block<First, Size> block{};
  for (std::size_t k = 0; k < Size; ++k) {
    const char32_t c = First + static_cast<char32_t>(k);
    Cell& f = block.cells[k];
    const bool dot = c < 255 || c == 0x061F;
    if (dot) f |= kDot;
    if (c == U' ') f |= row_start(kSpaceRow);
    if (c > 1610 && c < 1632) f |= kMark;
    if (!dot && !contains(kNonJoiningPrev, c)) f |= kJoinsPrev;
    if (!dot && !contains(kNonJoiningNext, c)) f |= kJoinsNext;
    f |= static_cast<Cell>(8 * utf8_length(c)) << 8;
  }
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const char32_t c = entry_at(k).code;
    if (!block.holds(c)) continue;
    Cell& cell = block.cells[c - First];
    if (cell < row_start(kSpaceRow + 1)) ++block.entries;  // a duplicate leaves the count short
    cell = (cell & 0xFFFF) | row_start(k + 1);
  }
  return block;
}

// Every code point below U+0800 (what one or two UTF-8 bytes can hold), and the
// presentation-form blocks; every other character has no entry and joins.
constexpr auto kLow = make_block<0, 0x800>();
constexpr auto kForms = make_block<0xFB50, 0x3B0>();

static_assert(kLow.entries + kForms.entries == kEntries,
              "each shaped character has exactly one entry, inside an indexed block");

consteval bool neighbour_sets_indexed() {
  for (char32_t c : kNonJoiningPrev) {
    if (!kLow.holds(c) && !kForms.holds(c)) return false;
  }
  for (char32_t c : kNonJoiningNext) {
    if (!kLow.holds(c) && !kForms.holds(c)) return false;
  }
  return true;
}
static_assert(neighbour_sets_indexed(), "members of the neighbour sets are indexed");

constexpr Cell classify(char32_t c) {
  if (kLow.holds(c)) return kLow.cells[c];
  if (kForms.holds(c)) return kForms.cells[c - 0xFB50];
  return kJoinsPrev | kJoinsNext | static_cast<Cell>(8 * utf8_length(c)) << 8;
}

// 0 isolated, 1 final, 2 initial, 3 medial.
constexpr std::uint32_t joining_offset(std::uint32_t prev_flags, std::uint32_t next_flags) {
  static_assert(kJoinsPrev == 1 && kJoinsNext == 2);
  return (next_flags & kJoinsNext) | (prev_flags & kJoinsPrev);
}

// A character's UTF-8 bytes packed into a word, first byte lowest.
constexpr std::uint32_t token_of(char32_t c) {
  const std::size_t len = utf8_length(c);
  if (len == 1) return c;
  if (len == 2) return (0xC0 | (c >> 6)) | (0x80 | (c & 0x3F)) << 8;
  if (len == 3) {
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementChar;
    return (0xE0 | (c >> 12)) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
  }
  return (0xF0 | (c >> 18)) | (0x80 | ((c >> 12) & 0x3F)) << 8 | (0x80 | ((c >> 6) & 0x3F)) << 16 |
         (0x80 | (c & 0x3F)) << 24;
}

// A position of the padded text: its cell in the low half, and in the high
// half its UTF-8 bytes as written in a run, right-aligned (first byte lowest,
// last byte topmost), ready to be shifted into the run's tail.
using Position = std::uint64_t;

constexpr Position position(Cell cell, std::uint32_t token) {
  const unsigned length = (cell >> 11) & 0x1F;
  return length == 0 ? cell : std::uint64_t{right_aligned(token, length)} << 32 | cell;
}

// The positions of every code point below U+0800, so that the one and two byte
// forms are classified and carried with one load; then ASCII again with the
// digits as Arabic-Indic ones (two bytes), for texts with no code above 255.
constexpr std::size_t kArabicDigitAscii = 0x800;

struct LowTable {
  std::array<Position, 0x880> positions{};
};

consteval LowTable make_low() {
  LowTable t{};
  for (char32_t c = 0; c < 0x800; ++c) t.positions[c] = position(kLow.cells[c], token_of(c));
  for (char32_t c = 0; c < 0x80; ++c) {
    Position& p = t.positions[kArabicDigitAscii + c];
    p = t.positions[c];
    if (c >= U'0' && c <= U'9') {
      const Cell cell = (kLow.cells[c] & ~Cell{0xFF00}) | 16 << 8;
      p = position(cell, token_of(c - U'0' + 0x0660));
    }
  }
  return t;
}

constexpr LowTable kLowTable = make_low();
constexpr Position kPad = kLowTable.positions[U' '];
constexpr Position kNothing = position(kDot, 0);

// The position of any character; ASCII is read from row Ascii on.
template <std::size_t Ascii>
Position position_of(char32_t c) {
  if (c < 0x80) return kLowTable.positions[Ascii + c];
  if (c < 0x800) return kLowTable.positions[c];
  return position(classify(c), token_of(c));
}

inline void store(char* out, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, 4);
  } else {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(word >> (8 * k));
  }
}

inline void store8(char* out, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, 8);
  } else {
    for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(word >> (8 * k));
  }
}

inline void copy8(char* to, const char* from) { std::memcpy(to, from, 8); }

using text_detail::Scratch;

// Whether any character of the text, as decoded, has a code above 255: only
// ASCII and the two-byte forms led by C2 or C3 stay at or below it.
bool has_code_above_255(const unsigned char* s, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    if (s[i] < 0x80) {
      ++i;
    } else if ((s[i] & 0xFE) == 0xC2 && i + 1 < size && (s[i + 1] & 0xC0) == 0x80) {
      i += 2;
    } else {
      return true;
    }
  }
  return false;
}

// The walk over the padded text, fed one character at a time in reading order
// while the result is written from its right end leftwards (the walk runs from
// the last character to the first, so the first pad space ends the result).
// The positions are kept in an array as they come, and the character p in
// hand is settled when position p + 2 comes. One buffer holds both the
// pending run, growing rightwards from its start, and the result, growing
// leftwards from its end; together they never outgrow the result. The run's
// last eight bytes are also kept in a register (its tail), so that writing a
// short run reads no memory just written.
class Walk {
 public:
  // Starts after position 1 (a pad space, always in the run) with position 2
  // (the other pad space) in hand and position 3 next. The buffer keeps 8
  // bytes in front of run for the run's eight-byte stores and copies; the
  // array has room for every position from 0 to n + 1.
  Walk(char* run, char* end, Position* positions, Position third)
      : o_(end), run_(run), x_(positions + 4) {
    positions[0] = kNothing;
    positions[1] = kPad;
    positions[2] = kPad;
    positions[3] = third;
    push(kPad);
  }

  // Takes position p + 2 and settles position p. Branchless for long texts,
  // whose pattern of glyphs and runs a branch predictor cannot learn; short
  // ones are shaped every frame, so their branches are predicted and cost less
  // than storing both outcomes.
  template <bool Branchless = true>
  [[gnu::always_inline]] void step(Position x2) {
    *x_ = x2;
    const Position x0 = x_[-2];
    const auto c0 = static_cast<Cell>(x0), c1 = static_cast<Cell>(x_[-1]);
    const auto before1 = static_cast<Cell>(x_[-3]);
    const Cell prev = before1 & kMark ? static_cast<Cell>(x_[-4]) : before1;
    const Cell next = c1 & kMark ? static_cast<Cell>(x2) : c1;
    ++x_;
    // A glyph, or a space unless both its neighbours read as ".", is written
    // after the pending run (length > 0); anything else joins the run.
    const std::uint32_t word = kGlyphs.words[(c0 >> 16) + ((prev & kAsPrev) | (next & kAsNext))];
    const std::uint32_t length = word & 0xFF;
    if constexpr (!Branchless) {
      if (length) {
        if (pending_) put_tail_run(pending_);
        store(o_ - 4, word);
        o_ -= length;
        pending_ = 0;
      } else {
        push(x0);
      }
      return;
    }
    // Both outcomes are stored every time, each into a free part of the
    // buffer, and only the pointers follow the decision: the walk has no
    // branch on the text to mispredict.
    const std::size_t written = 0 - std::size_t{length != 0};  // all ones when written
    put_tail_run(pending_ & written);  // the run placed before it, or nothing
    store(o_ - 4, word);
    o_ -= length;
    push(x0, ~written);  // or start a new run after it
  }

  // Steps from p through the one and two byte forms (ASCII and Arabic
  // letters), without a branch between them, to the end of the text (stop),
  // and then through the trailing pad; gives nullptr then. Gives where it
  // stopped instead at anything else, for the full decoder. A function of its
  // own with no call on its common path, working on a copy of the walk, so that
  // the walk's state stays in registers.
  template <std::size_t Ascii, bool Branchless>
  [[gnu::noinline]] const unsigned char* step_text(const unsigned char* p,
                                                   const unsigned char* stop, char* end) {
    Walk w = *this;
    const unsigned char* const last = stop - 1;  // two bytes can be read before it
    while (p < last) {
      const std::uint32_t b0 = p[0], b1 = p[1];
      if constexpr (!Branchless) {
        // The same with branches, as the walk of a short text has them.
        if (b0 < 0x80) {
          w.step<false>(kLowTable.positions[Ascii + b0]);
          ++p;
        } else if (b0 - 0xC2 < 0x1E && static_cast<std::int8_t>(b1) < -0x40) {
          w.step<false>(kLowTable.positions[(b0 << 6) + b1 - 0x3080]);
          p += 2;
        } else {
          *this = w;
          return p;
        }
      } else {
        const std::uint32_t two = (b0 - 0xC2 < 0x1E) & (static_cast<std::int8_t>(b1) < -0x40);
        if ((b0 >> 7) > two) {
          *this = w;
          return p;
        }
        w.step<Branchless>(kLowTable.positions[low_row<Ascii>(b0, b1, two)]);
        p += 1 + two;
      }
      // A glyph was written: the letters after it may take the lean loop.
      if (w.pending_ == 0) p = w.letters<Ascii>(p, last);
    }
    if (p == last) {
      // The last byte alone: ASCII, or a cut-short form read as U+FFFD.
      constexpr Position kReplacement = position(classify(kReplacementChar), token_of(kReplacementChar));
      w.step<Branchless>(*p < 0x80 ? kLowTable.positions[Ascii + *p] : kReplacement);
    }
    // The two trailing pad spaces, then nothing, settle positions up to n - 1.
    w.step<Branchless>(kPad);
    w.step<Branchless>(kPad);
    w.step<Branchless>(kNothing);
    w.finish(end);
    *this = w;
    return nullptr;
  }

  char* o() const { return o_; }

 private:
  // The row of the low table for a one byte form (two = 0), or the code point
  // of a two byte form (two = 1; C2 80 is U+0080), without a branch.
  template <std::size_t Ascii>
  [[gnu::always_inline]] static std::uint32_t low_row(std::uint32_t b0, std::uint32_t b1,
                                                      std::uint32_t two) {
    const std::uint32_t one = Ascii + b0, m = 0u - two;
    return one ^ ((one ^ ((b0 << 6) + b1 - 0x3080)) & m);
  }

  // The one or two byte form at p (two bytes can be read there): its position
  // in x and its length, or 0 for anything else.
  template <std::size_t Ascii>
  [[gnu::always_inline]] static std::uint32_t decode_low(const unsigned char* p, Position& x) {
    const std::uint32_t b0 = p[0], b1 = p[1];
    const std::uint32_t two = (b0 - 0xC2 < 0x1E) & (static_cast<std::int8_t>(b1) < -0x40);
    if ((b0 >> 7) > two) return 0;
    x = kLowTable.positions[low_row<Ascii>(b0, b1, two)];
    return 1 + two;
  }

  // The glyph word of a position by its neighbours.
  [[gnu::always_inline]] static std::uint32_t glyph_word(Position prev, Position cur, Position next) {
    const std::uint32_t column =
        (static_cast<Cell>(prev) & kAsPrev) | (static_cast<Cell>(next) & kAsNext);
    return kGlyphs.words[(static_cast<Cell>(cur) >> 16) + column];
  }

  // Right after a step that wrote a glyph (no run pending), the positions
  // that follow while each one is written, as in letters and single spaces:
  // then a position only needs its neighbours, and writing it is one lookup
  // and one store, with no run to keep. A single mark between two letters is
  // a run of its own, placed as soon as it comes, so it is written there too.
  // Stops, leaving the walk as a step leaves it, before a position that would
  // join a run, at two marks in a row, or when a character it needs is not of
  // one or two bytes or fewer than two bytes are left.
  template <std::size_t Ascii>
  [[gnu::always_inline]] const unsigned char* letters(const unsigned char* p,
                                                      const unsigned char* last) {
    // The position in hand, its neighbours, and the one before it (prev, or
    // a mark with prev before it).
    Position before = x_[-3], prev = before, cur = x_[-2], next = x_[-1];
    Position* x = x_;
    char* o = o_;
    while (p < last) {
      if (next & kMark) [[unlikely]] {
        // The mark's neighbours: cur, and after it a character that is
        // written whatever its own next neighbour is (a space is, after
        // anything but "."); and then the next position.
        Position after, then;
        const std::uint32_t n = decode_low<Ascii>(p, after);
        if (n == 0 || (after & kMark) || p + n >= last) break;
        const std::uint32_t word = glyph_word(prev, cur, after);
        if ((word & 0xFF) == 0 || (glyph_word(cur, after, kNothing) & 0xFF) == 0) break;
        const std::uint32_t m = decode_low<Ascii>(p + n, then);
        if (m == 0) break;
        store(o - 4, word);
        o -= word & 0xFF;
        store(o - 4, static_cast<std::uint32_t>(next >> 32));  // the mark's two bytes
        o -= 2;
        before = next;
        prev = cur;
        cur = after;
        next = then;
        p += n + m;
        x += 2;
        continue;
      }
      const std::uint32_t word = glyph_word(prev, cur, next);
      if ((word & 0xFF) == 0) break;
      Position after;
      const std::uint32_t n = decode_low<Ascii>(p, after);
      if (n == 0) break;
      store(o - 4, word);
      o -= word & 0xFF;
      before = prev = cur;
      cur = next;
      next = after;
      p += n;
      ++x;
    }
    // The one before before is read only after a mark, and then it is prev.
    x[-4] = prev;
    x[-3] = before;
    x[-2] = cur;
    x[-1] = next;
    x_ = x;
    o_ = o;
    return p;
  }

  // Adds a position's bytes to the pending run, in the tail and in memory; or
  // with keep 0, empties the run (the tail's bytes beyond the pending ones do
  // not count).
  [[gnu::always_inline]] void push(Position x, std::size_t keep = ~std::size_t{0}) {
    const unsigned bits = (static_cast<Cell>(x) >> 8) & 0xFF;
    tail_ = tail_ >> bits | (x & ~Position{0xFFFFFFFF});
    pending_ = (pending_ + (bits >> 3)) & keep;
    store8(run_ + pending_ - 8, tail_);
  }

  // After the positions up to n - 1: the result from o() to the end.
  [[gnu::always_inline]] void finish(const char* end) {
    // The last pad space (position n) always joins the run in progress, since
    // both its neighbours read as ".". When something was appended it is
    // dropped; otherwise the whole padded text is one run, in its own order,
    // without the two leading pad spaces, and "#" reads as a space (no byte of
    // a longer character is "#").
    if (o_ != end) {
      put_run(run_);
    } else {
      run_[pending_++] = ' ';
      std::replace(run_, run_ + pending_, '#', ' ');
      put_run(run_ + 2);
    }
  }

  // Writes the pending run of n bytes (or with n = 0, nothing) leftwards from
  // o_: its last eight bytes from the tail, the rest from memory.
  [[gnu::always_inline]] void put_tail_run(std::size_t n) {
    store8(o_ - 8, tail_);
    if (n > 8) [[unlikely]] put_run_front(o_ - n, run_, n);
    o_ -= n;
  }

  // Of a pending run of n bytes being written to end at o_, all but its last
  // eight bytes (the step stores those from the tail), from the end down. Out
  // of line: it is rare, and the step's loop keeps more in registers without it.
  [[gnu::noinline]] static void put_run_front(char* to, const char* from, std::size_t n) {
    for (auto k = static_cast<std::ptrdiff_t>(n) - 16;; k -= 8) {
      copy8(to + k, from + k);
      if (k <= 0) break;
    }
  }

  // Writes the pending run from `from` up in its own order, leftwards from o_,
  // eight bytes at a time from its end; bytes copied in front of it land in
  // the free part of the buffer.
  void put_run(const char* from) {
    const std::ptrdiff_t n = run_ + pending_ - from;
    o_ -= n;
    for (std::ptrdiff_t k = n - 8; k > -8; k -= 8) copy8(o_ + k, from + k);
    pending_ = 0;
  }

  char* o_;
  char* run_;
  Position* x_;              // where position p + 2 goes
  std::size_t pending_ = 0;  // bytes of the pending run, from run_
  std::uint64_t tail_ = 0;   // the pending run's last eight bytes, last byte topmost
};

// The walk over the whole text, writing its result leftwards from end; gives
// where the result starts. ASCII is read from row Ascii of the low table.
template <std::size_t Ascii, bool Branchless>
const char* shape(std::string_view text, char* run, char* end, Position* positions) {
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  Walk walk(run, end, positions, position_of<Ascii>(utf8_decode_next(text, i)));
  const unsigned char* p = s + i;
  while ((p = walk.step_text<Ascii, Branchless>(p, s + text.size(), end)) != nullptr) {
    i = static_cast<std::size_t>(p - s);
    walk.step(position_of<Ascii>(utf8_decode_multibyte(text, i)));
    p = s + i;
  }
  return walk.o();
}

// Texts up to this many bytes first try shape_letters, and else take the walk
// with branches (see Walk::step).
constexpr std::size_t kShortText = 64;

// The walk when every position from 2 to n - 1 is written, as in most titles
// and names (letters with single spaces between words): then the only run is
// the first pad space, and each neighbour is the adjacent character, since no
// mark is written. Gives where the result, written leftwards from end,
// starts; or nullptr at the first position that would join a run, or a
// character of more than two bytes, for the full walk.
const char* shape_letters(std::string_view text, char* end) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const stop = p + text.size();
  constexpr Cell kPadCell = kLow.cells[U' '];
  char* o = end - 1;
  *o = ' ';  // position 1, the run placed when position 2 is written
  Cell prev = kPadCell, cur = kPadCell;
  // Settles the position in hand, whose next neighbour is next.
  auto settle = [&](Cell next) {
    const std::uint32_t word = kGlyphs.words[(cur >> 16) + ((prev & kAsPrev) | (next & kAsNext))];
    store(o - 4, word);
    o -= word & 0xFF;
    prev = cur;
    cur = next;
    return (word & 0xFF) != 0;
  };
  while (p < stop) {
    const std::uint32_t b0 = p[0];
    Cell next;
    if (b0 < 0x80) {
      next = kLow.cells[b0];
      ++p;
    } else if (b0 - 0xC2 < 0x1E && p + 1 < stop && static_cast<std::int8_t>(p[1]) < -0x40) {
      next = kLow.cells[(b0 << 6) + p[1] - 0x3080];
      p += 2;
    } else {
      return nullptr;
    }
    if (!settle(next)) return nullptr;
  }
  // The last character, then the pad space after it; the last pad space is dropped.
  if (!settle(kPadCell) || !settle(kPadCell)) return nullptr;
  return o;
}

}  // namespace

int scr_vaz(char32_t prev, char32_t next) {
  return static_cast<int>(joining_offset(classify(prev), classify(next)));
}

void utf8_support(std::string_view text, std::string& out) {
  // The padded text is four spaces, all reading as "." and so one run.
  if (text.empty()) {
    out.assign(2, ' ');
    return;
  }
  // A character yields at most three bytes per input byte, and there are four
  // pad spaces; the rest is room for the whole-word stores at both ends.
  const std::size_t capacity = 3 * text.size() + 32;
  Scratch<char, 1024> buffer(capacity);
  char* const run = buffer.data() + 8;
  char* const end = buffer.data() + capacity;
  if (text.size() <= kShortText) {
    if (const char* const o = shape_letters(text, end)) {
      out.assign(o, static_cast<std::size_t>(end - o));
      return;
    }
  }
  // Positions 0 to n + 1, where n is at most the bytes and the four pad spaces.
  Scratch<Position, 128> positions(text.size() + 6);
  // While no character is above 255, ASCII digits become Arabic-Indic ones.
  const bool arabic_digits =
      !has_code_above_255(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  // Titles and names are short; lines typed or read from files may be long.
  const bool branchless = text.size() > kShortText;
  const char* const o =
      arabic_digits ? (branchless ? shape<kArabicDigitAscii, true>(text, run, end, positions.data())
                                  : shape<kArabicDigitAscii, false>(text, run, end, positions.data()))
                    : (branchless ? shape<0, true>(text, run, end, positions.data())
                                  : shape<0, false>(text, run, end, positions.data()));
  out.assign(o, static_cast<std::size_t>(end - o));
}

std::string utf8_support(std::string_view text) {
  std::string out;
  utf8_support(text, out);
  return out;
}

}  // namespace murattal
