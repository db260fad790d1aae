// UTF-8 decoding and encoding; see utf8.h for the invalid-byte rule.
// Used by the shaper on every frame, so it works in place without allocating.
#include "text/utf8.h"

namespace murattal {

namespace {

constexpr bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t utf8_decode_multibyte(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  // Number of continuation bytes and the allowed range of the first of them,
  // which rules out overlong forms, surrogates and values above U+10FFFF.
  int extra = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t cp = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;  // stray continuation byte, C0, C1 or F5..FF
    return kReplacementChar;
  }
  ++i;
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size()) return kReplacementChar;
    const auto b = static_cast<unsigned char>(text[i]);
    if (k == 0 ? (b < lo || b > hi) : !is_continuation(b)) return kReplacementChar;
    cp = (cp << 6) | (b & 0x3F);
    ++i;
  }
  return cp;
}

void utf8_append(std::string& out, char32_t c) {
  char buf[4];
  out.append(buf, utf8_write(buf, c));
}

std::u32string utf8_decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(utf8_decode_next(text, i));
  return out;
}

std::string utf8_encode(std::u32string_view text) {
  std::size_t bytes = 0;
  for (char32_t c : text) bytes += utf8_length(c);
  std::string out(bytes, '\0');
  char* end = out.data();
  for (char32_t c : text) end = utf8_write(end, c);
  return out;
}

}  // namespace murattal
