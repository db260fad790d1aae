// Test helper for the text tests: code points written as "U+0020 U+FE94 ...",
// so a failing comparison shows which glyph differs. Test-only, no logic under test.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace murattal::testing {

inline std::string hex(std::u32string_view cps) {
  std::string out;
  for (char32_t c : cps) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%sU+%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

inline std::string hex(std::initializer_list<char32_t> cps) {
  return hex(std::u32string_view(cps.begin(), cps.size()));
}

inline std::string hex_of_utf8(std::string_view text) { return hex(utf8_decode(text)); }

}  // namespace murattal::testing
