// Arabic shaping: the padded right-to-left walk that picks each letter's
// presentation form and keeps runs of other characters in their own order.
// Called from the catalogue, the titles, the time texts and the search echo; keeps no state.
// One forward pass decodes and classifies, one backward pass writes UTF-8
// straight into the result, whose exact length the first pass has counted.
#include "text/shaper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <bit>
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
enum Flag : std::uint8_t {
  kMark = 1,         // U+064B..U+065F: skipped once when finding a neighbour
  kDot = 2,          // reads as "."
  kNoJoinPrev = 4,   // a following letter does not join it
  kNoJoinNext = 8,   // a preceding letter does not join it
  kSpace = 16,       // U+0020
  kEntry = 32,       // has an entry in the letter table
};
constexpr std::uint8_t kDotFlags = kDot | kNoJoinPrev | kNoJoinNext;  // "." is in both sets

// One character's entry and neighbour flags. The glyph is base + (offset & mask):
// mask 3 for a dual-joining entry, 1 for a right-joining one (2->0, 3->1), 0 for
// a fixed glyph. Trivial, so the per-call scratch array costs nothing to set up.
struct Cell {
  std::uint16_t base;
  std::uint8_t mask;
  std::uint8_t flags;
};

constexpr bool contains(const auto& set, char32_t c) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

constexpr std::uint8_t mask_of(Kind kind) {
  return kind == Kind::dual ? 3 : kind == Kind::right ? 1 : 0;
}

// Dense index over the tables above, built at compile time so that a character
// is classified with one load.
template <char32_t First, std::size_t Size>
struct Block {
  std::array<Cell, Size> cells{};
  std::size_t entries = 0;  // letter-table entries that landed here, each on its own cell

  static constexpr bool holds(char32_t c) { return c - First < Size; }

  constexpr void add(char32_t code, Kind kind, char32_t glyph) {
    if (!holds(code)) return;
    Cell& cell = cells[code - First];
    if (!(cell.flags & kEntry)) ++entries;  // a duplicate leaves the count short
    cell.flags |= kEntry;
    cell.mask = mask_of(kind);
    cell.base = static_cast<std::uint16_t>(glyph);
  }
};

template <char32_t First, std::size_t Size>
consteval Block<First, Size> make_block() {
  Block<First, Size> block{};
  for (std::size_t k = 0; k < Size; ++k) {
    const char32_t c = First + static_cast<char32_t>(k);
    std::uint8_t& f = block.cells[k].flags;
    if (c < 255 || c == 0x061F) f |= kDotFlags;
    if (c == U' ') f |= kSpace;
    if (c > 1610 && c < 1632) f |= kMark;
    if (contains(kNonJoiningPrev, c)) f |= kNoJoinPrev;
    if (contains(kNonJoiningNext, c)) f |= kNoJoinNext;
  }
  for (const Entry& e : kLetterTable) block.add(e.code, e.kind, e.glyph);
  for (char32_t c : kSelfBasedForms) block.add(c, Kind::dual, c);
  return block;
}

// Every code point below U+0800 (what one or two UTF-8 bytes can hold), and the
// presentation-form blocks; every other character has no entry and joins.
constexpr auto kLow = make_block<0, 0x800>();
constexpr auto kForms = make_block<0xFB50, 0x3B0>();

static_assert(kLow.entries + kForms.entries ==
                  std::size(kLetterTable) + std::size(kSelfBasedForms),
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
  return {0, 0, 0};
}

// 0 isolated, 1 final, 2 initial, 3 medial.
constexpr unsigned joining_offset(unsigned prev_flags, unsigned next_flags) {
  static_assert(kNoJoinPrev == 4 && kNoJoinNext == 8);
  return ((~next_flags >> 2) & 2) | ((~prev_flags >> 2) & 1);
}

// A character's UTF-8 bytes packed into a word, first byte lowest, so that one
// 4-byte store writes it (and up to three bytes of slack after it).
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

// Presentation forms all lie in U+F000..U+FFFF: three bytes, the first 0xEF.
constexpr std::uint32_t glyph_token(std::uint32_t g) {
  return 0xEF | (0x80 | ((g >> 6) & 0x3F)) << 8 | (0x80 | (g & 0x3F)) << 16;
}

inline void store(char* out, std::uint32_t token) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &token, 4);
  } else {
    for (int k = 0; k < 4; ++k) out[k] = static_cast<char>(token >> (8 * k));
  }
}

// A padded-text position: the character's bytes and its class.
struct Pos {
  std::uint32_t token;
  Cell cell;
};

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

}  // namespace

int scr_vaz(char32_t prev, char32_t next) {
  return static_cast<int>(joining_offset(classify(prev).flags, classify(next).flags));
}

std::string utf8_support(std::string_view text) {
  // Code points never outnumber bytes, so text.size() bounds the input length.
  Scratch<Pos, 320> scratch(text.size() + 8);

  // pos[1..n] is the padded text; positions -1, 0 and n + 1 hold nothing, which
  // reads as ".".
  Pos* const pos = scratch.data() + 1;
  constexpr Pos kNothing{0, {0, 0, kDotFlags}};
  constexpr Pos kPadSpace{U' ', kLow.cells[U' ']};
  pos[-1] = kNothing;
  pos[0] = kNothing;
  pos[1] = kPadSpace;
  pos[2] = kPadSpace;
  std::ptrdiff_t n = 2;

  // First pass: decode, classify, and count the result's bytes: three for every
  // glyph, the character's own bytes for anything else.
  const auto* const s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t bytes = 4;  // the pad spaces
  std::size_t digits = 0;
  bool eng = false;
  for (std::size_t i = 0; i < size;) {
    const unsigned b = s[i];
    char32_t c;
    std::uint32_t token;
    if (b < 0x80) {
      c = b;
      token = b;
      ++i;
    } else if (b - 0xC2 < 0x1E && i + 1 < size && (s[i + 1] & 0xC0) == 0x80) {
      c = (b & 0x1F) << 6 | (s[i + 1] & 0x3F);
      token = b | std::uint32_t{s[i + 1]} << 8;
      i += 2;
    } else {
      c = utf8_decode_multibyte(text, i);
      token = token_of(c);
    }
    const Cell cell = c < 0x800 ? kLow.cells[c] : classify(c);
    pos[++n] = {token, cell};
    bytes += (cell.flags & kEntry) ? 3 : token_length(token);
    digits += c - U'0' < 10;
    eng |= c > 255;
  }
  pos[++n] = kPadSpace;
  pos[++n] = kPadSpace;
  pos[n + 1] = kNothing;
  // While no character is above 255, ASCII digits become Arabic-Indic ones (two bytes).
  if (!eng) bytes += digits;

  // The last pad space always opens the first run of characters without a
  // glyph (both its neighbours read as "."), and is the one character dropped
  // when anything is appended; four bytes of slack take the whole-word stores.
  std::string out(bytes - 1 + 3, '\0');
  char* o = out.data();
  auto put_run = [&](std::ptrdiff_t lo, std::ptrdiff_t hi) {
    for (std::ptrdiff_t q = lo; q <= hi; ++q) {
      std::uint32_t token = pos[q].token;
      if (!eng && token - U'0' < 10) token = 0xD9 | (token - U'0' + 0xA0) << 8;
      store(o, token);
      o += token_length(token);
    }
  };

  // Second pass, from the end of the padded text: a glyph or a space is written
  // where it stands in visual order; the characters without one since the last
  // write (the pending run, positions p + 1 .. hi) are written first, in their
  // own order.
  std::ptrdiff_t hi = n - 1;
  bool appended = false;
  for (std::ptrdiff_t p = n - 1; p >= 1; --p) {
    const unsigned flags = pos[p].cell.flags;
    const unsigned prev = pos[p - 1].cell.flags & kMark ? pos[p - 2].cell.flags : pos[p - 1].cell.flags;
    const unsigned next = pos[p + 1].cell.flags & kMark ? pos[p + 2].cell.flags : pos[p + 1].cell.flags;
    const bool entry = flags & kEntry;
    if (!entry && !((flags & kSpace) && !(prev & next & kDot))) continue;
    put_run(p + 1, hi);
    hi = p - 1;
    appended = true;
    const Cell cell = pos[p].cell;
    const std::uint32_t glyph = cell.base + (joining_offset(prev, next) & cell.mask);
    store(o, entry ? glyph_token(glyph) : std::uint32_t{U' '});
    o += entry ? 3 : 1;
  }
  if (appended) {
    put_run(1, hi);
  } else {
    // Nothing appended: the whole padded text is one run, in its own order,
    // without the two leading pad spaces, and "#" reads as a space.
    for (std::ptrdiff_t q = 3; q <= n; ++q) {
      if (pos[q].token == U'#') pos[q].token = U' ';
    }
    put_run(3, n);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  return out;
}

}  // namespace murattal
