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
char32_t utf8_decode_multibyte(std::string_view text, std::size_t& i);
inline char32_t utf8_decode_next(std::string_view text, std::size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    ++i;
    return b;
  }
  // Two-byte forms (Arabic letters) inline; everything else out of line.
  if (b >= 0xC2 && b <= 0xDF && i + 1 < text.size()) {
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    if ((b1 & 0xC0) == 0x80) {
      i += 2;
      return (char32_t{b} & 0x1F) << 6 | (b1 & 0x3F);
    }
  }
  return utf8_decode_multibyte(text, i);
}

// Bytes that utf8_append writes for c: 1 to 4.
constexpr std::size_t utf8_length(char32_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  if (c < 0x10000 || c > 0x10FFFF) return 3;  // out of range is written as U+FFFD
  return 4;
}

// Writes c as UTF-8 at out and returns the end of what was written (utf8_length(c)
// bytes); a surrogate or a value above U+10FFFF is written as U+FFFD.
constexpr char* utf8_write(char* out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacementChar;
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Appends c as UTF-8, as utf8_write does.
void utf8_append(std::string& out, char32_t c);

// The whole text decoded, for callers that are not on a per-frame path.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);

}  // namespace murattal
