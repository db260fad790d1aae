// Arabic shaping: picks each letter's presentation form from its neighbours and
// lays the text out in visual order, runs of other characters kept in their own.
// Called from the catalogue, the titles, the time texts and the search echo; keeps no state.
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

// What a character is as a neighbour, after "nothing", codes below 255 and
// U+061F are read as ".". "." is kept twice, once among the bits that the
// column (below) takes from the previous neighbour and once among those it
// takes from the next.
enum Flag : std::uint8_t {
  kJoinsPrev = 1,  // a following letter joins it: not "." nor in the non-joining set
  kJoinsNext = 2,  // a preceding letter joins it: not ".", a space or U+060C
  kDotPrev = 4,    // reads as "."
  kDotNext = 8,    // the same
  kMark = 16,      // U+064B..U+065F: skipped once when finding a neighbour
};
constexpr std::uint8_t kDot = kDotPrev | kDotNext;
constexpr std::uint8_t kAsPrev = kJoinsPrev | kDotPrev, kAsNext = kJoinsNext | kDotNext;

// The column of the form table for a position between neighbours before and
// after: the joining offset (0 isolated, 1 final, 2 initial, 3 medial) in its
// low two bits, and which neighbours read as "." in the next two.
constexpr std::uint32_t column(std::uint8_t before, std::uint8_t after) {
  return (before & kAsPrev) | (after & kAsNext);
}
constexpr std::size_t kColumns = 16;

// A character's UTF-8 bytes in a word, first byte lowest, and their number.
struct Utf8 {
  std::uint32_t bytes;
  std::uint32_t length;
};

constexpr Utf8 utf8_of(char32_t c) {
  char utf8[4] = {};
  const auto length = static_cast<std::uint32_t>(utf8_write(utf8, c) - utf8);
  Utf8 u{0, length};
  for (std::uint32_t k = 0; k < length; ++k) {
    u.bytes |= std::uint32_t{static_cast<unsigned char>(utf8[k])} << 8 * k;
  }
  return u;
}

// Stores a word's four bytes at to, lowest first.
inline void store4(char* to, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(to, &word, 4);
  } else {
    for (int k = 0; k < 4; ++k) to[k] = static_cast<char>(word >> (8 * k));
  }
}

// The letters with an entry: those of the letter table, then the self-based
// forms, counted from 1.
constexpr std::size_t kEntries = std::size(kLetterTable) + std::size(kSelfBasedForms);

constexpr Entry entry_at(std::size_t k) {
  if (k <= std::size(kLetterTable)) return kLetterTable[k - 1];
  const char32_t c = kSelfBasedForms[k - 1 - std::size(kLetterTable)];
  return {c, Kind::dual, c};
}

// The form table: what a position writes, by its row and its column. The
// result is written leftwards, so a form's bytes are the top bytes of its
// word: one four-byte store ending where the result starts puts them just in
// front of it (what lands before them is free space, overwritten later). Every
// form is one or three bytes, so the low byte is free and holds the length, 0
// when the position joins the pending run instead. Row 0 is for the
// characters that always join the run, row 1 for the space (written unless
// both its neighbours read as "."), row k + 1 for entry k.
constexpr std::size_t kSpaceRow = 1;
constexpr std::size_t kRows = kEntries + 2;

constexpr std::uint32_t form_word(char32_t c) {
  const Utf8 u = utf8_of(c);
  return u.bytes << (32 - 8 * u.length) | u.length;
}

consteval std::array<std::uint32_t, kColumns * kRows> make_forms() {
  std::array<std::uint32_t, kColumns * kRows> t{};
  for (std::uint32_t col = 0; col < kColumns; ++col) {
    if ((col & kDot) != kDot) t[kColumns * kSpaceRow + col] = form_word(U' ');
    const std::uint32_t offset = col & 3;
    for (std::size_t k = 1; k <= kEntries; ++k) {
      const Entry e = entry_at(k);
      const char32_t glyph = e.kind == Kind::dual    ? e.glyph + offset
                             : e.kind == Kind::right ? e.glyph + (offset & 1)  // 2->0, 3->1
                                                     : e.glyph;
      t[kColumns * (k + 1) + col] = form_word(glyph);
    }
  }
  return t;
}

constexpr auto kForms = make_forms();

// One position of the padded text: how it reads as a neighbour, its bytes
// should it travel in a run, and where its row starts in the form table. Kept
// in one word, so that the walk holds a position in one register.
class Position {
 public:
  Position() = default;  // left unset, as a scratch variable
  constexpr Position(std::uint8_t flags, Utf8 u, std::size_t forms)
      : word_(flags | std::uint64_t{u.length} << 8 | std::uint64_t{u.bytes} << 16 |
              std::uint64_t{forms} << 48) {}

  constexpr std::uint8_t flags() const { return static_cast<std::uint8_t>(word_); }
  constexpr std::size_t length() const { return (word_ >> 8) & 0xFF; }
  constexpr std::uint32_t bytes() const { return static_cast<std::uint32_t>(word_ >> 16); }
  constexpr std::size_t forms() const { return word_ >> 48; }

 private:
  std::uint64_t word_;
};

constexpr bool contains(const auto& set, char32_t c) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

consteval std::uint8_t flags_of(char32_t c) {
  const bool dot = c < 255 || c == 0x061F;
  std::uint8_t f = dot ? kDot : 0;
  if (c > 1610 && c < 1632) f |= kMark;
  if (!dot && !contains(kNonJoiningPrev, c)) f |= kJoinsPrev;
  if (!dot && !contains(kNonJoiningNext, c)) f |= kJoinsNext;
  return f;
}

// The positions of a block of code points, built at compile time so that a
// character is classified with one load.
template <char32_t First, std::size_t Size>
struct Block {
  std::array<Position, Size> positions;

  static constexpr bool holds(char32_t c) { return c - First < Size; }
  constexpr const Position& operator[](char32_t c) const { return positions[c - First]; }
};

template <char32_t First, std::size_t Size>
consteval Block<First, Size> make_block() {
  std::array<std::size_t, Size> rows{};
  for (std::size_t k = 0; k < Size; ++k) rows[k] = First + k == U' ' ? kSpaceRow : 0;
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const char32_t c = entry_at(k).code;
    if (c - First < Size) rows[c - First] = k + 1;
  }
  Block<First, Size> b{};
  for (std::size_t k = 0; k < Size; ++k) {
    const char32_t c = First + static_cast<char32_t>(k);
    b.positions[k] = Position(flags_of(c), utf8_of(c), kColumns * rows[k]);
  }
  return b;
}

// Every code point below U+0800 (what one or two UTF-8 bytes hold: ASCII and
// the Arabic block among them) and the presentation-form blocks; any other
// character has no entry and joins on both sides.
constexpr auto kLow = make_block<0, 0x800>();
constexpr auto kPresentation = make_block<0xFB50, 0x3B0>();

constexpr bool indexed(char32_t c) { return kLow.holds(c) || kPresentation.holds(c); }

// Each entry keeps its own row: a later entry for the same character, or one
// outside the blocks, would leave it without.
consteval bool every_entry_indexed() {
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const char32_t c = entry_at(k).code;
    if (!indexed(c)) return false;
    const Position& p = kLow.holds(c) ? kLow[c] : kPresentation[c];
    if (p.forms() != kColumns * (k + 1)) return false;
  }
  return std::all_of(std::begin(kNonJoiningPrev), std::end(kNonJoiningPrev), indexed) &&
         std::all_of(std::begin(kNonJoiningNext), std::end(kNonJoiningNext), indexed);
}
static_assert(every_entry_indexed(),
              "each shaped character has exactly one entry, and it and the neighbour sets are indexed");

// ASCII again with the digits as Arabic-Indic ones, for texts with no code
// above 255; a digit reads as "." as a neighbour either way.
consteval std::array<Position, 0x80> make_arabic_digit_ascii() {
  std::array<Position, 0x80> t{};
  for (char32_t c = 0; c < 0x80; ++c) {
    const bool digit = c >= U'0' && c <= U'9';
    t[c] = Position(flags_of(c), utf8_of(digit ? c - U'0' + 0x0660 : c), kLow[c].forms());
  }
  return t;
}

constexpr auto kArabicDigitAscii = make_arabic_digit_ascii();
constexpr Position kPad = kLow[U' '];
constexpr Position kNothing = Position(kDot, {0, 0}, 0);

Position position_of(char32_t c, const Position* ascii) {
  if (c < 0x80) return ascii[c];
  if (kLow.holds(c)) return kLow[c];
  if (kPresentation.holds(c)) return kPresentation[c];
  return Position(kJoinsPrev | kJoinsNext, utf8_of(c), 0);
}

// The one and two byte forms (ASCII and the Arabic letters among them),
// straight from their tables: the position of the character at p in x, and
// p moved past it; or false, p unmoved, for any other.
[[gnu::always_inline]] inline bool read_short(const unsigned char*& p, const unsigned char* stop,
                                              const Position* ascii, Position& x) {
  const std::uint32_t b0 = p[0];
  if (b0 < 0x80) {
    x = ascii[b0];
    ++p;
    return true;
  }
  if (b0 - 0xC2 < 0x1E && stop - p > 1 && static_cast<std::int8_t>(p[1]) < -0x40) {  // 80..BF
    x = kLow[(b0 << 6) + p[1] - 0x3080];  // C2 80 is U+0080
    p += 2;
    return true;
  }
  return false;
}

// Any other character, or an invalid byte; out of line, so that the walk's
// loop over the short forms makes no call and keeps its state in registers.
// Gives the position, and in bytes how many bytes it took.
[[gnu::noinline]] Position read_long(const unsigned char* p, const unsigned char* stop,
                                     const Position* ascii, std::size_t& bytes) {
  const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p));
  bytes = 0;
  return position_of(utf8_decode_multibyte(rest, bytes), ascii);
}

// Whether any character of the text, as decoded, has a code above 255: only
// ASCII and the two-byte forms led by C2 or C3 stay at or below it.
bool has_code_above_255(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    if (s[i] < 0x80) {
      ++i;
    } else if ((s[i] & 0xFE) == 0xC2 && i + 1 < text.size() && (s[i + 1] & 0xC0) == 0x80) {
      i += 2;
    } else {
      return true;
    }
  }
  return false;
}

// Writes the n bytes of a run in front of o, eight at a time from their end;
// gives where they start. Up to seven bytes in front of the run and of its
// place are read and written too, both free space.
inline char* place(char* o, const char* run, std::size_t n) {
  o -= n;
  for (auto k = static_cast<std::ptrdiff_t>(n) - 8; k > -8; k -= 8) std::memcpy(o + k, run + k, 8);
  return o;
}

using text_detail::Scratch;

}  // namespace

int scr_vaz(char32_t prev, char32_t next) {
  const std::uint8_t before = position_of(prev, kLow.positions.data()).flags();
  const std::uint8_t after = position_of(next, kLow.positions.data()).flags();
  return static_cast<int>(column(before, after) & 3);
}

// The walk runs over the padded text (two pad spaces on each side) in reading
// order and writes the result from its right end leftwards, so that the first
// character read ends up rightmost. A position with a form, or a space with
// something other than "." beside it, is written at once; any other joins the
// pending run, the positions since the last one written, which is placed in
// its own order when the next form comes and at the end.
void utf8_support(std::string_view text, std::string& out) {
  // While no character is above 255, ASCII digits become Arabic-Indic ones.
  const Position* const ascii =
      has_code_above_255(text) ? kLow.positions.data() : kArabicDigitAscii.data();
  // The result takes at most three bytes per input byte and the four pad
  // spaces, and so does the pending run. One buffer holds both, each in a
  // half of its own: the run from the start of the first, the result written
  // leftwards from the end of the second; the eight bytes in front of each
  // take the wide stores and copies.
  const std::size_t half = 3 * text.size() + 16;
  Scratch<char, 2048> buffer(2 * half);
  char* const run = buffer.data() + 8;
  std::size_t pending = 0;  // bytes of the pending run
  char* const end = buffer.data() + 2 * half;
  char* o = end;

  // Takes position k + 2 and settles position k, whose neighbours are then
  // known. The text is read in this walk, with no pass of its own.
  std::uint8_t back2 = kNothing.flags(), back1 = kNothing.flags();  // positions k - 2, k - 1
  Position cur = kPad, next1 = kPad;                                // positions k, k + 1
  auto take = [&](Position next2) {
    const std::uint8_t before = back1 & kMark ? back2 : back1;
    const std::uint8_t after = next1.flags() & kMark ? next2.flags() : next1.flags();
    const std::uint32_t form = kForms[cur.forms() + column(before, after)];
    if (form & 0xFF) [[likely]] {
      if (pending != 0) [[unlikely]] {
        o = place(o, run, pending);
        pending = 0;
      }
      store4(o - 4, form);
      o -= form & 0xFF;
    } else {
      store4(run + pending, cur.bytes());
      pending += cur.length();
    }
    back2 = back1;
    back1 = cur.flags();
    cur = next1;
    next1 = next2;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const stop = p + text.size();
  while (p != stop) {
    // The short forms in a loop of their own, which makes no call.
    Position x;
    while (p != stop && read_short(p, stop, ascii, x)) take(x);
    if (p != stop) {
      std::size_t bytes;
      take(read_long(p, stop, ascii, bytes));
      p += bytes;
    }
  }
  take(kPad);
  take(kPad);
  take(kNothing);

  // Positions up to n - 1 are settled. The last pad space (position n) is
  // not: both its neighbours read as ".", so it would end the pending run,
  // and it is dropped when anything was written. Otherwise the whole padded
  // text is one run, placed in its own order without the two leading pad
  // spaces, with "#" read as a space (no byte of a longer character is "#").
  if (o != end) {
    o = place(o, run, pending);
    out.assign(o, static_cast<std::size_t>(end - o));
  } else {
    run[pending++] = ' ';  // position n
    out.assign(run + 2, pending - 2);
    std::replace(out.begin(), out.end(), '#', ' ');
  }
}

std::string utf8_support(std::string_view text) {
  std::string out;
  utf8_support(text, out);
  return out;
}

}  // namespace murattal
