// Tests of the UTF-8 decoder and encoder: well-formed boundaries, and one U+FFFD
// per maximal bad subsequence for truncated, overlong, surrogate and out-of-range forms.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "text/text_test_util.h"

namespace murattal {
namespace {

using testing::hex;

TEST(Utf8, DecodesWellFormedBoundaries) {
  struct Case {
    std::string bytes;
    char32_t cp;
  } cases[] = {
      {std::string(1, '\0'), 0x0},  {"\x7F", 0x7F},      {"\xC2\x80", 0x80},
      {"\xDF\xBF", 0x7FF},          {"\xE0\xA0\x80", 0x800}, {"\xED\x9F\xBF", 0xD7FF},
      {"\xEE\x80\x80", 0xE000},     {"\xEF\xBF\xBF", 0xFFFF}, {"\xF0\x90\x80\x80", 0x10000},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(utf8_decode(c.bytes)), hex({c.cp}));
    EXPECT_EQ(utf8_encode(std::u32string(1, c.cp)), c.bytes);
    EXPECT_EQ(utf8_length(c.cp), c.bytes.size());
  }
}

TEST(Utf8, BadBytesGiveOneReplacementPerMaximalSubpart) {
  constexpr char32_t R = kReplacementChar;
  struct Case {
    std::string bytes;
    std::u32string cps;
  } cases[] = {
      {"\x80", {R}},                            // stray continuation
      {"\xBF\x80", {R, R}},
      {"\xC0\x80", {R, R}},                     // C0 and C1 never start a sequence
      {"\xC1\xBF", {R, R}},
      {"\xF5\x80", {R, R}},                     // F5..FF never start a sequence
      {"\xFF", {R}},
      {"\xE2\x82", {R}},                        // truncated at the end
      {"\xE2\x82" "a", {R, U'a'}},              // truncated before an ASCII byte
      {"\xF0\x9F\x98" "\xE2\x82\xAC", {R, 0x20AC}},  // truncated before a good sequence
      {"\xE0\x80\x80", {R, R, R}},              // overlong three-byte form
      {"\xF0\x80\x80\x80", {R, R, R, R}},       // overlong four-byte form
      {"\xED\xA0\x80", {R, R, R}},              // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},       // above U+10FFFF
      {"a\xC3" "b", {U'a', R, U'b'}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(utf8_decode(c.bytes)), hex(c.cps)) << hex(utf8_decode(c.bytes));
  }
}

TEST(Utf8, EncodesUnencodableValuesAsReplacement) {
  for (char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    EXPECT_EQ(utf8_encode(std::u32string(1, c)), "\xEF\xBF\xBD") << hex({c});
    EXPECT_EQ(utf8_length(c), 3u) << hex({c});
  }
}

}  // namespace
}  // namespace murattal
