// UTF-8 decoding and encoding for the text code (shaper, --shape command).
// Accepts any byte sequence: never throws, never reads past the input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murattal {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes the code point starting at text[i] and moves i past it; i must be
// below text.size(). A byte that cannot start a sequence, and each maximal
// prefix of a well-formed sequence that is cut short (a truncated, overlong,
// surrogate or above-U+10FFFF form), yields one U+FFFD, in the way Unicode
// recommends ("maximal subpart"), so "\xE2\x82" gives one U+FFFD and
// "\xC0\x80" gives two.
char32_t utf8_decode_next(std::string_view text, std::size_t& i);

// Bytes that utf8_append writes for c: 1 to 4.
constexpr std::size_t utf8_length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000 || c > 0x10FFFF) return 3;  // out of range is written as U+FFFD
  return 4;
}

// Appends c as UTF-8; a surrogate or a value above U+10FFFF is written as U+FFFD.
void utf8_append(std::string& out, char32_t c);

// The whole text decoded, for callers that are not on a per-frame path.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);

}  // namespace murattal
