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
#include <memory>

#include "text/utf8.h"

namespace murattal {

namespace {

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
// codes below 255 and U+061F by ".", and whether it has an entry.
enum Flag : std::uint32_t {
  kJoinsPrev = 1,    // a following letter joins it (it is not in the non-joining set)
  kJoinsNext = 2,    // a preceding letter joins it (not a space, "." or U+060C)
  kDot = 4,          // reads as "."
  kMark = 8,         // U+064B..U+065F: skipped once when finding a neighbour
  kSpace = 16,       // U+0020
  kEntry = 32,       // has an entry in the letter table
};

// A character's class in one word: its flags in the low byte, and from bit 16
// the index of its entry's row in the glyph table (0 for none).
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

// For every entry and joining offset, the glyph's bytes and length, ready to
// store (row k, offset o at 4 * k + o); row 0 is the space written for an
// appended space.
struct GlyphTable {
  std::array<std::uint32_t, 4 * (kEntries + 1)> words{};
};

consteval GlyphTable make_glyphs() {
  GlyphTable t{};
  for (std::size_t k = 0; k < 4; ++k) t.words[k] = right_aligned(U' ', 1) | 1;
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const Entry e = entry_at(k);
    for (std::uint32_t offset = 0; offset < 4; ++offset) {
      const std::uint32_t g = e.kind == Kind::dual    ? e.glyph + offset
                              : e.kind == Kind::right ? e.glyph + (offset & 1)  // 2->0, 3->1
                                                      : e.glyph;
      // Every glyph lies in U+F000..U+FFFF: three bytes, the first 0xEF.
      const std::uint32_t bytes = 0xEF | (0x80 | ((g >> 6) & 0x3F)) << 8 | (0x80 | (g & 0x3F)) << 16;
      t.words[4 * k + offset] = right_aligned(bytes, 3) | 3;
    }
  }
  return t;
}

constexpr GlyphTable kGlyphs = make_glyphs();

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
    if (c == U' ') f |= kSpace;
    if (c > 1610 && c < 1632) f |= kMark;
    if (!dot && !contains(kNonJoiningPrev, c)) f |= kJoinsPrev;
    if (!dot && !contains(kNonJoiningNext, c)) f |= kJoinsNext;
  }
  for (std::size_t k = 1; k <= kEntries; ++k) {
    const char32_t c = entry_at(k).code;
    if (!block.holds(c)) continue;
    Cell& cell = block.cells[c - First];
    if (!(cell & kEntry)) ++block.entries;  // a duplicate leaves the count short
    cell = (cell & 0xFF) | kEntry | static_cast<Cell>(4 * k) << 16;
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
  return kJoinsPrev | kJoinsNext;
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

// Bytes of a token, from its first byte's top four bits.
constexpr unsigned token_length(std::uint32_t token) {
  constexpr std::uint64_t kLengths = 0x4322'1111'1111'1111;
  return static_cast<unsigned>(kLengths >> ((token & 0xF0) >> 2)) & 0xF;
}

inline void store(char* out, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, 4);
  } else {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(word >> (8 * k));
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

// A position of the padded text: its cell in the low half, its UTF-8 bytes
// (first byte lowest) in the high half.
constexpr std::uint64_t position(Cell cell, std::uint32_t token) {
  return std::uint64_t{token} << 32 | cell;
}

// The walk over the padded text, fed one character at a time in reading order
// while the result is written from its right end leftwards (the walk runs from
// the last character to the first, so the first pad space ends the result).
// Holds the window of positions p - 2 .. p + 2 around the character p in hand.
class Walk {
 public:
  Walk(char* end, std::uint32_t* run, bool eng) : o_(end), run_(run), top_(run), eng_(eng) {}

  // Takes position p + 2 and settles position p.
  [[gnu::always_inline]] void step(std::uint64_t x2) {
    const auto c0 = static_cast<Cell>(x0_), c1 = static_cast<Cell>(x1_);
    const Cell prev = before1_ & kMark ? before2_ : before1_;
    const Cell next = c1 & kMark ? static_cast<Cell>(x2) : c1;
    // A glyph, or a space unless both its neighbours read as ".", is written
    // after the pending run; anything else joins the run.
    if ((c0 & kEntry) || ((c0 & kSpace) && (~(prev & next) & kDot))) {
      if (top_ != run_) put_run(run_);
      const std::uint32_t word = kGlyphs.words[(c0 >> 16) + joining_offset(prev, next)];
      o_ -= word & 0xFF;
      store(o_ + (word & 0xFF) - 4, word);
    } else {
      // While no character is above 255, ASCII digits become Arabic-Indic ones.
      const auto t0 = static_cast<std::uint32_t>(x0_ >> 32);
      *top_++ = !eng_ && t0 - U'0' < 10 ? 0xD9 | (t0 - U'0' + 0xA0) << 8 : t0;
    }
    before2_ = before1_;
    before1_ = c0 & 0xFF;
    x0_ = x1_;
    x1_ = x2;
  }

  // After the last position: the result from o() to the end.
  [[gnu::always_inline]] void finish(const char* end) {
    // The last pad space (position n) always joins the run in progress, since
    // both its neighbours read as ".".
    *top_++ = U' ';
    if (o_ != end) {
      // Something was appended: the last pad space is dropped.
      --top_;
      put_run(run_);
    } else {
      // The whole padded text is one run, in its own order, without the two
      // leading pad spaces, and "#" reads as a space.
      for (std::uint32_t* t = run_; t != top_; ++t) {
        if (*t == U'#') *t = U' ';
      }
      put_run(run_ + 2);
    }
  }

  char* o() const { return o_; }

 private:
  // Writes the pending run from `from` up in its own order, leftwards from o_.
  [[gnu::always_inline]] void put_run(std::uint32_t* from) {
    while (top_ != from) {
      const std::uint32_t t = *--top_;
      const unsigned length = token_length(t);
      o_ -= length;
      store(o_ + length - 4, right_aligned(t, length));
    }
    top_ = run_;
  }

  char* o_;
  std::uint32_t* const run_;
  std::uint32_t* top_;  // the pending run is run_ .. top_
  const bool eng_;
  // Positions -1 and 0 hold nothing, which reads as "."; 1 and 2 are the
  // leading pad spaces.
  Cell before2_ = kDot, before1_ = kDot;
  std::uint64_t x0_ = position(kLow.cells[U' '], U' '), x1_ = x0_;
};

}  // namespace

int scr_vaz(char32_t prev, char32_t next) {
  return static_cast<int>(joining_offset(classify(prev), classify(next)));
}

void utf8_support(std::string_view text, std::string& out) {
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();

  // A character yields at most three bytes per input byte; room in front takes
  // the whole-word stores.
  const std::size_t capacity = 3 * size + 16;
  Scratch<char, 1024> buffer(capacity);
  char* const end = buffer.data() + capacity;
  Scratch<std::uint32_t, 256> run(size + 4);
  Walk walk(end, run.data(), has_code_above_255(s, size));

  std::size_t i = 0;
  // One and two byte forms (ASCII and Arabic letters) without a branch between
  // them; anything else goes to the full decoder.
  while (i + 1 < size) {
    const std::uint32_t b0 = s[i], b1 = s[i + 1];
    const std::uint32_t two = (b0 - 0xC2 < 0x1E) & ((b1 & 0xC0) == 0x80);
    if ((b0 >> 7) > two) [[unlikely]] {
      std::size_t next = i;  // a copy, so that i can stay in a register
      const char32_t c = utf8_decode_multibyte(text, next);
      i = next;
      walk.step(position(classify(c), token_of(c)));
      continue;
    }
    const std::uint32_t m = 0u - two;
    const std::uint32_t c = b0 ^ ((b0 ^ ((b0 & 0x1F) << 6 | (b1 & 0x3F))) & m);
    walk.step(position(kLow.cells[c], b0 | ((b1 << 8) & m)));
    i += 1 + two;
  }
  if (i < size) {
    std::size_t next = i;
    const char32_t c = utf8_decode_next(text, next);
    walk.step(position(classify(c), token_of(c)));
  }
  // The two trailing pad spaces, then nothing, settle positions up to n - 1.
  constexpr Cell kPad = kLow.cells[U' '];
  walk.step(position(kPad, U' '));
  walk.step(position(kPad, U' '));
  walk.step(position(kDot, 0));
  walk.finish(end);
  out.assign(walk.o(), static_cast<std::size_t>(end - walk.o()));
}

std::string utf8_support(std::string_view text) {
  std::string out;
  utf8_support(text, out);
  return out;
}

}  // namespace murattal
