// Tests of utf8_support and scr_vaz: the walk's documented results, the three
// mended faults (U+263C, trailing runs, line marks) and robustness on any bytes.
#include "text/shaper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "text/reference_shaper.h"
#include "text/text_test_util.h"
#include "text/utf8.h"

namespace murattal {
namespace {

using testing::hex;
using testing::hex_of_utf8;

struct ShapeCase {
  const char* name;
  std::string input;
  std::string expected;  // hex code points, left to right
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

std::string case_name(const ::testing::TestParamInfo<ShapeCase>& param_info) {
  return param_info.param.name;
}

class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapeTable, GivesExpectedCodePoints) {
  const ShapeCase& c = GetParam();
  EXPECT_EQ(hex_of_utf8(utf8_support(c.input)), c.expected) << c.name;
}

// The documented results of the walk, and cases that pin each of its rules.
INSTANTIATE_TEST_SUITE_P(
    Walk, ShapeTable,
    ::testing::Values(
        ShapeCase{"empty", "", hex({0x20, 0x20})},
        ShapeCase{"all_title", "كل القائمة",
                  hex({0x20, 0xFE94, 0xFEE4, 0xFE8B, 0xFE8E, 0xFED8, 0xFEDF, 0xFE8D, 0x20,
                       0xFEDE, 0xFEDB, 0x20, 0x20})},
        ShapeCase{"right_joining_after_right_joining", "تنزيل السور",
                  hex({0x20, 0xFEAD, 0xFEEE, 0xFEB4, 0xFEDF, 0xFE8D, 0x20, 0xFEDE, 0xFEF3,
                       0xFEB0, 0xFEE8, 0xFE97, 0x20, 0x20})},
        ShapeCase{"lam_alef_stays_two_glyphs", "الاكثر تشغيلا",
                  hex({0x20, 0xFE8E, 0xFEE0, 0xFEF4, 0xFED0, 0xFEB8, 0xFE97, 0x20, 0xFEAE,
                       0xFE9C, 0xFEDB, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"latin_and_digit_run_inside_arabic", "سورة No 12 الفاتحة",
                  hex({0x20, 0xFE94, 0xFEA4, 0xFE97, 0xFE8E, 0xFED4, 0xFEDF, 0xFE8D, 0x20, 0x4E,
                       0x6F, 0x20, 0x31, 0x32, 0x20, 0xFE93, 0xFEAD, 0xFEEE, 0xFEB3, 0x20,
                       0x20})},
        ShapeCase{"latin_only_digits_become_arabic_indic", "abc 12",
                  hex({0x61, 0x62, 0x63, 0x20, 0x661, 0x662, 0x20, 0x20})},
        ShapeCase{"latin_inner_space_kept", "A B", hex({0x41, 0x20, 0x42, 0x20, 0x20})},
        ShapeCase{"arabic_indic_digits_only", "١٢", hex({0x20, 0x661, 0x662, 0x20, 0x20})},
        ShapeCase{"one_mark_does_not_break_join", "بَاب",
                  hex({0x20, 0xFE8F, 0xFE8E, 0x64E, 0xFE91, 0x20, 0x20})},
        ShapeCase{"second_mark_counts_as_neighbour", "اَّب",
                  hex({0x20, 0xFE90, 0x64E, 0x651, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"mark_skipped_to_non_joining_alef", "اَب",
                  hex({0x20, 0xFE8F, 0x64E, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"teh_marbuta_joins_forward", "بةب",
                  hex({0x20, 0xFE90, 0xFE96, 0xFE91, 0x20, 0x20})},
        ShapeCase{"alef_maksura_takes_yeh_form", "ىب", hex({0x20, 0xFE90, 0xFEF1, 0x20, 0x20})},
        ShapeCase{"now", "الان", hex({0x20, 0xFEE5, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"now_one_trailing_space", "الان ",
                  hex({0x20, 0x20, 0xFEE5, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"now_two_trailing_spaces", "الان  ",
                  hex({0x20, 0x20, 0x20, 0xFEE5, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"now_leading_space", " الان",
                  hex({0x20, 0xFEE5, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20, 0x20})},
        ShapeCase{"lam_after_alef_not_joined", "ال", hex({0x20, 0xFEDD, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"arabic_question_mark_reads_as_dot", "ب؟ب",
                  hex({0x20, 0xFE8F, 0x61F, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"tatweel_joins_both_sides", "بـب",
                  hex({0x20, 0xFE90, 0x640, 0xFE91, 0x20, 0x20})},
        ShapeCase{"arabic_comma_breaks_both_sides", "ب،ب",
                  hex({0x20, 0xFE8F, 0x60C, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"hamza_is_fixed_and_stops_next_join", "بءب",
                  hex({0x20, 0xFE8F, 0xFE80, 0xFE91, 0x20, 0x20})},
        ShapeCase{"peh_gaf_keheh", "گپ کک",
                  hex({0x20, 0xFEDA, 0xFEDB, 0x20, 0xFB57, 0xFB94, 0x20, 0x20})},
        ShapeCase{"formed_lam_moves_through_block", "بﻟب",
                  hex({0x20, 0xFE90, 0xFEE2, 0xFE91, 0x20, 0x20})},
        ShapeCase{"formed_lam_alef_is_non_joining_before", "ﻵب",
                  hex({0x20, 0xFE8F, 0xFEF7, 0x20, 0x20})},
        ShapeCase{"formed_right_joining_alef", "بﺇ", hex({0x20, 0xFE88, 0xFE91, 0x20, 0x20})},
        // U+00FF is the first code that is not read as "." next to a space.
        ShapeCase{"code_254_reads_as_dot", "þ 1", hex({0xFE, 0x20, 0x661, 0x20, 0x20})},
        ShapeCase{"code_255_stays_a_neighbour", "ÿ 1",
                  hex({0x661, 0x20, 0x20, 0xFF, 0x20, 0x20})}),
    case_name);

// A U+263C in the text is an ordinary character, never taken for a placeholder.
INSTANTIATE_TEST_SUITE_P(
    SunCharacter, ShapeTable,
    ::testing::Values(
        ShapeCase{"alone", "☼", hex({0x20, 0x263C, 0x20, 0x20})},
        ShapeCase{"in_a_run_between_words", "ب ☼x ب",
                  hex({0x20, 0xFE8F, 0x20, 0x263C, 0x78, 0x20, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"in_two_runs", "☼ب☼",
                  hex({0x20, 0x263C, 0xFE92, 0x263C, 0x20, 0x20})}),
    case_name);

// A text ending in characters without an entry keeps all of them; a pad space goes.
INSTANTIATE_TEST_SUITE_P(
    TrailingRun, ShapeTable,
    ::testing::Values(
        ShapeCase{"storage_prompt_keeps_four_dots", "اختيار قائمة تشغيل ....",
                  hex({0x2E, 0x2E, 0x2E, 0x2E, 0x20, 0x20, 0xFEDE, 0xFEF4, 0xFED0, 0xFEB8,
                       0xFE97, 0x20, 0xFE94, 0xFEE4, 0xFE8B, 0xFE8E, 0xFED7, 0x20, 0xFEAD,
                       0xFE8E, 0xFEF4, 0xFE98, 0xFEA7, 0xFE8D, 0x20, 0x20})},
        ShapeCase{"latin_letter_after_arabic", "بx", hex({0x78, 0x20, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"digits_after_arabic", "ب 12",
                  hex({0x31, 0x32, 0x20, 0x20, 0xFE8F, 0x20, 0x20})}),
    case_name);

// Line marks: with en = 1 they stay where they stand and nothing is cut;
// with en = 0 "#" becomes a space and a carriage return stays.
INSTANTIATE_TEST_SUITE_P(
    LineMarks, ShapeTable,
    ::testing::Values(
        ShapeCase{"carriage_return_between_words", "كل\rالقائمة",
                  hex({0x20, 0xFE94, 0xFEE4, 0xFE8B, 0xFE8E, 0xFED8, 0xFEDF, 0xFE8D, 0x0D,
                       0xFEDE, 0xFEDB, 0x20, 0x20})},
        ShapeCase{"hash_between_letters", "ب#ب", hex({0x20, 0xFE8F, 0x23, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"hash_at_the_end", "ب#", hex({0x23, 0x20, 0xFE8F, 0x20, 0x20})},
        ShapeCase{"latin_hash_becomes_space", "a#b", hex({0x61, 0x20, 0x62, 0x20, 0x20})},
        ShapeCase{"latin_carriage_return_stays", "a\rb", hex({0x61, 0x0D, 0x62, 0x20, 0x20})}),
    case_name);

TEST(ScrVaz, JoiningOffsetFromBothNeighbours) {
  struct Case {
    char32_t prev, next;
    int offset;
  } cases[] = {
      {U'.', U'.', 0},       {0x0628, U'.', 1},   {U'.', 0x0628, 2},   {0x0628, 0x0628, 3},
      {U' ', U' ', 0},       {0x0628, 0x060C, 1}, {0x0629, 0x0628, 3},  // teh marbuta joins
      {0x0627, 0x0628, 2},   {0x0621, 0x0621, 2}, {0xFEF9, 0x0628, 2},
      {0xFE93, 0x0628, 3},   {0x064E, U'.', 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scr_vaz(c.prev, c.next), c.offset)
        << hex({c.prev}) << " / " << hex({c.next});
  }
}

TEST(Shaper, LongTextGoesPastTheStackBuffer) {
  // 400 isolated behs separated by spaces: each stays isolated and in place.
  std::string input;
  std::u32string expected = U" ";
  for (int i = 0; i < 400; ++i) {
    if (i > 0) {
      input += ' ';
      expected += U' ';
    }
    input += "ب";
    expected += 0xFE8F;
  }
  expected += U"  ";
  EXPECT_EQ(hex_of_utf8(utf8_support(input)), hex(expected));
}

TEST(Shaper, OutputBufferFormReplacesWhatTheBufferHeld) {
  // One buffer reused from a long text to short and empty ones, as a caller
  // that shapes every frame does: each result is exactly the returned one.
  std::string out(5000, 'x');
  for (const char* text : {"كل القائمة", "", "abc 12", "\xFF", "الان  ", "ب#"}) {
    utf8_support(text, out);
    EXPECT_EQ(out, utf8_support(text)) << hex_of_utf8(text);
  }
}

TEST(Shaper, InvalidBytesBecomeReplacementCharacters) {
  // U+FFFD is above 255: the run that holds it is placed like any other.
  EXPECT_EQ(hex_of_utf8(utf8_support("\xFF")), hex({0x20, 0xFFFD, 0x20, 0x20}));
  // A cut-short sequence is one U+FFFD, and the beh joins towards it.
  EXPECT_EQ(hex_of_utf8(utf8_support("ب\xE2\x82")), hex({0x20, 0xFFFD, 0xFE91, 0x20, 0x20}));
}

// Characters the shaper never makes: they must come out exactly as often as they went in.
bool is_carried_unchanged(char32_t c) {
  const bool arabic = c >= 0x0600 && c <= 0x06FF;
  const bool forms = c >= 0xFB50 && c <= 0xFEFF;
  const bool digit = c >= U'0' && c <= U'9';
  return !arabic && !forms && !digit && c != U' ' && c != U'#';
}

std::map<char32_t, int> carried_counts(std::u32string_view text) {
  std::map<char32_t, int> counts;
  for (char32_t c : text) {
    if (is_carried_unchanged(c)) ++counts[c];
  }
  return counts;
}

TEST(Shaper, AnyBytesGiveValidTextAndLoseNoCharacter) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("shaper robustness seed: %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);

  // Pieces that reach every rule of the walk, mixed with raw bytes.
  const std::vector<std::string> pieces = {
      "ب", "ا", "ل", "ة", "ى", "ء", "ر", "\xD9\x8E", "\xD9\x91", " ", " ", "  ", ".",
      "a", "Z", "7", "١", "#", "\r", "☼", "؟", "،", "ـ", "ﻟ", "ﻵ", "ﺇ", "ÿ", "þ", "😀",
      "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\x80", "\xFF", "\xC0\x80", "\xED\xA0\x80"};
  std::uniform_int_distribution<int> length(0, 120);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);

  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int parts = length(rng);
    for (int k = 0; k < parts; ++k) {
      if (rng() % 4 == 0) {
        input.push_back(static_cast<char>(byte(rng)));
      } else {
        input += pieces[pick(rng)];
      }
    }
    const std::string out = utf8_support(input);
    const std::u32string in_cps = utf8_decode(input);
    const std::u32string out_cps = utf8_decode(out);

    ASSERT_EQ(utf8_encode(out_cps), out) << "output is not valid UTF-8";
    // Two pad spaces are always dropped, a third only when the whole text was one run.
    ASSERT_TRUE(out_cps.size() == in_cps.size() + 2 || out_cps.size() == in_cps.size() + 3)
        << hex(in_cps) << " -> " << hex(out_cps);
    ASSERT_EQ(carried_counts(out_cps), carried_counts(in_cps)) << hex(in_cps);
    ASSERT_EQ(utf8_support(input), out) << "not deterministic";
  }
}


// Passes when utf8_support gives the earlier walk's bytes for input; the
// failure shows the input and both results as code points.
::testing::AssertionResult same_as_reference(const std::string& input) {
  const std::string expected = testing::reference_utf8_support(input);
  const std::string got = utf8_support(input);
  if (got == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "input " << hex_of_utf8(input) << "\n got " << hex_of_utf8(got)
                                       << "\n expected " << hex_of_utf8(expected);
}

// The single-pass shaper gives the same bytes as the earlier two-buffer walk,
// on random texts drawn from every class of character the walk tells apart.
TEST(Shaper, SameBytesAsTheReferenceWalk) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("shaper cross-check seed: %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };

  // Code point ranges, each picked as often as the next.
  const std::vector<std::pair<char32_t, char32_t>> ranges = {
      {0x0620, 0x064A}, {0x0620, 0x064A}, {0x0600, 0x06FF}, {0x064B, 0x065F},
      {0xFB50, 0xFEFF}, {0xFE70, 0xFEFC}, {0x20, 0x20},     {0x20, 0x7E},
      {0x00, 0x1F},     {0x80, 0x2FF},    {0x2E, 0x2E},     {0x30, 0x39},
      {0x0800, 0xFFFF}, {0x10000, 0x10FFFF}};
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const std::uint32_t parts = round % 50 == 0 ? below(2500) : below(60);
    for (std::uint32_t k = 0; k < parts; ++k) {
      if (below(20) == 0) {
        input.push_back(static_cast<char>(below(256)));  // a raw byte, often invalid
        continue;
      }
      const auto [lo, hi] = ranges[below(static_cast<std::uint32_t>(ranges.size()))];
      char32_t c = lo + below(hi - lo + 1);
      if (c >= 0xD800 && c <= 0xDFFF) c = U'#';
      utf8_append(input, c);
    }
    ASSERT_TRUE(same_as_reference(input));
  }
}

// Titles and names: letters and spaces, now and then one other piece at any
// place (a mark, a digit, a dot, a raw byte, a double space), from a few bytes
// to some hundred, crossed with the earlier walk.
TEST(Shaper, LettersAndSpacesGiveTheSameBytesAsTheReferenceWalk) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("shaper letters seed: %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };

  const std::vector<std::string> letters = {"ب", "ا", "ل", "ة", "ى", "ء", "ر", "ئ", "ی", "ک", "ﻟ", "ﺇ"};
  const std::vector<std::string> others = {"\xD9\x8E", "\xD9\x91", "7", ".", "؟", "،", "a", "#",
                                           "\r", "\xFF", "\xD9", "😀", "ـ", "  "};
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    const std::uint32_t parts = 1 + below(round % 10 == 0 ? 60 : 20);
    const std::uint32_t odd = below(4) == 0 ? parts : below(parts);  // where another piece goes
    for (std::uint32_t k = 0; k < parts; ++k) {
      if (k == odd) {
        input += others[below(static_cast<std::uint32_t>(others.size()))];
      } else if (k > 0 && below(5) == 0) {
        input += ' ';
      } else {
        input += letters[below(static_cast<std::uint32_t>(letters.size()))];
      }
    }
    if (below(10) == 0) input = ' ' + input;
    if (below(10) == 0) input += ' ';
    ASSERT_TRUE(same_as_reference(input));
  }
}

// Long lines of words: letters with a mark now and then (two in a row at
// times), digits and Latin words, mostly single spaces, and now and then
// another piece, so that runs open and close at every kind of position, far
// from both ends of the text.
TEST(Shaper, LongLinesOfWordsGiveTheSameBytesAsTheReferenceWalk) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("shaper long lines seed: %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  auto pick = [&](const std::vector<std::string>& v) {
    return v[below(static_cast<std::uint32_t>(v.size()))];
  };

  const std::vector<std::string> letters = {"ب", "ا", "ل", "ة", "ى", "ء", "ر", "ئ", "ی", "ک",
                                            "ﻟ", "ﺇ", "ـ", "ﻻ"};
  const std::vector<std::string> marks = {"\xD9\x8E", "\xD9\x91", "\xD9\x8B", "\xD9\x9F"};
  const std::vector<std::string> latin = {"Surah", "No", "mp3", "a", "v2", "#", "x.y"};
  const std::vector<std::string> others = {".", "؟", "،", "\r", "\xFF", "\xD9", "\xE2\x80",
                                           "😀", "☼", "  ", "\xC3\xA9", "\x7F"};
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const std::uint32_t target = 65 + below(round % 20 == 0 ? 3000 : 400);
    while (input.size() < target) {
      if (!input.empty()) input += below(15) == 0 ? pick(others) : " ";
      const std::uint32_t kind = below(10);
      if (kind == 0) {
        for (std::uint32_t d = 1 + below(4); d > 0; --d) input += static_cast<char>('0' + below(10));
      } else if (kind == 1) {
        input += pick(latin);
      } else {
        for (std::uint32_t n = 1 + below(7); n > 0; --n) {
          input += pick(letters);
          if (below(8) == 0) input += pick(marks);
          if (below(40) == 0) input += pick(marks);
          if (below(60) == 0) input += pick(others);
        }
      }
    }
    ASSERT_TRUE(same_as_reference(input));
  }
}

// Texts with no code above 255, where ASCII digits become Arabic-Indic ones:
// Latin words, digits, spaces, line marks and U+00FF, the one code up to 255
// that does not read as "." beside a space, crossed with the earlier walk.
TEST(Shaper, TextsWithoutArabicGiveTheSameBytesAsTheReferenceWalk) {
  const std::uint32_t seed = std::random_device{}();
  std::printf("shaper latin seed: %u\n", seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };

  const std::vector<std::string> pieces = {"a", "Z", "7", "0", " ", " ", "  ", ".", "#", "\r",
                                           "ÿ", "þ", "é", "\xC2\xA0", "\x7F", "\t"};
  for (int round = 0; round < 20000; ++round) {
    std::string input;
    for (std::uint32_t k = below(round % 10 == 0 ? 200 : 16); k > 0; --k) {
      input += pieces[below(static_cast<std::uint32_t>(pieces.size()))];
    }
    ASSERT_TRUE(same_as_reference(input));
  }
}

}  // namespace
}  // namespace murattal
