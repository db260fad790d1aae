// Tests of the elapsed-time thresholds, the number-text overload and the
// playback time text, including the uncarried 60 seconds.
#include "text/time_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "text/shaper.h"
#include "text/text_test_util.h"

namespace murattal {
namespace {

using testing::hex;
using testing::hex_of_utf8;

// These are presentation-form code points, not plain Arabic letters, so comparing with this text
// pins the shaping and letter order as well as the spaces, one in front and two behind.
const std::string kNow = hex({0x20, 0xFEE5, 0xFE8E, 0xFEDF, 0xFE8D, 0x20, 0x20});

TEST(MessageDatetime, NowAndSecondsGiveExactCodePoints) {
  // Exactly 15 seconds still counts as now, and a negative age gives the same text.
  EXPECT_EQ(hex_of_utf8(message_datetime(15.0)), kNow);
  EXPECT_EQ(hex_of_utf8(message_datetime(-5.0)), kNow);
  EXPECT_EQ(hex_of_utf8(message_datetime(20.0)),
            hex({0x20, 0xFE96, 0xFEC0, 0xFEE3, 0x20, 0xFEF2, 0xFEE7, 0xFE8D, 0xFEEE, 0xFE9B,
                 0x20, 0x20, U'2', U'0'}));
}

// Each pair of rows sits on both sides of a threshold. Counts are cut down, never rounded: 3599 /
// 60 is 59.98 and shows 59. Days run up to 359, because 31104000 is 360 * 86400 and takes the last
// text, as do infinity and NaN.
TEST(MessageDatetime, ThresholdsPickWordsAndCount) {
  struct Case {
    double seconds;
    const char* words;  // unshaped; nullptr for the unshaped "more years ago"
    const char* count;
  } cases[] = {
      {15.0001, "ثواني مضت", "15"}, {59.9, "ثواني مضت", "59"},
      {60, "دقائق مضت", "1"},       {3599, "دقائق مضت", "59"},
      {3600, "ساعات مضت", "1"},     {86399, "ساعات مضت", "23"},
      {86400, "ايام مضت", "1"},     {31103999, "ايام مضت", "359"},
      {31104000, nullptr, ""},      {1e12, nullptr, ""},
      {std::numeric_limits<double>::infinity(), nullptr, ""},
      {std::nan(""), nullptr, ""},
  };
  for (const Case& c : cases) {
    // The count is appended after shaping, so its digits keep their reading order behind the
    // reordered words.
    const std::string expected =
        c.words ? utf8_support(c.words) + c.count : std::string("more years ago");
    EXPECT_EQ(message_datetime(c.seconds), expected) << c.seconds;
  }
}

// The whole text must be a number, apart from surrounding white space: "12abc" counts as 0, not
// 12. "inf" and "nan" also count as 0 here, whereas the same values passed as doubles give "more
// years ago".
TEST(MessageDatetime, TextIsReadAsANumberOrZero) {
  struct Case {
    const char* text;
    double seconds;
  } cases[] = {
      {"20", 20},   {" 90\n", 90}, {"+90", 90}, {"1e3", 1000}, {"-5", -5}, {"3600.5", 3600.5},
      {"", 0},      {"abc", 0},    {"12abc", 0}, {"inf", 0},   {"nan", 0}, {"1 2", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_datetime(std::string_view(c.text)), message_datetime(c.seconds))
        << '"' << c.text << '"';
  }
}

// A text holds for the time said and turns just after it, as a clock-driven
// screen that sleeps until then needs.
TEST(MessageDatetime, HoldsUntilItsNextTurn) {
  // The hold is the distance to the next change of text: 86000 shows 23 hours and turns at 86400,
  // 400 seconds later. At 15 it is 0, since the text changes immediately after.
  struct Case {
    double seconds, holds;
  } cases[] = {
      {-5, 20},   {0, 15},       {15, 0},    {15.25, 0.75}, {59.5, 0.5},       {60, 60},
      {3599, 1},  {3600, 3600},  {86000, 400}, {86400, 86400}, {31103999, 1},
  };
  for (const Case& c : cases) {
    const double d = message_datetime_holds_for(c.seconds);
    EXPECT_NEAR(d, c.holds, 1e-6) << c.seconds;
    // Probing a millisecond either side avoids the turn itself, which belongs to the old text at
    // 15 but to the new one at the later thresholds.
    EXPECT_EQ(message_datetime(c.seconds + d - 1e-3), message_datetime(c.seconds)) << c.seconds;
    EXPECT_NE(message_datetime(c.seconds + d + 1e-3), message_datetime(c.seconds)) << c.seconds;
  }
  EXPECT_TRUE(std::isinf(message_datetime_holds_for(31104000)));  // "more years ago" for good
  EXPECT_TRUE(std::isinf(message_datetime_holds_for(std::nan(""))));
}

TEST(DatetimeDiff, IsLaterMinusEarlier) {
  EXPECT_DOUBLE_EQ(datetime_diff(1700000020.5, 1700000000.0), 20.5);
  EXPECT_DOUBLE_EQ(datetime_diff(1700000000.0, 1700000010.0), -10.0);
}

// Minutes are split off before the seconds are rounded up, so 59.5 gives 0 minutes and 60 seconds.
// Minutes do not roll into hours: 3725.3 is 62 minutes and 5.3 seconds, shown as "62:06".
TEST(GetRealtimer, RoundsSecondsUpWithoutCarry) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"},      {0.1, "0:01"},     {9, "0:09"},       {9.5, "0:10"},
      {59.5, "0:60"},   {60, "1:00"},      {65.2, "1:06"},    {3600, "60:00"},
      {3725.3, "62:06"}, {-3, "0:00"},
  };
  for (const Case& c : cases) {
    // The argument is a frame count, and leaving out the rate relies on a default of 60 per
    // second.
    EXPECT_EQ(get_realtimer(c.seconds * 60), c.text) << c.seconds;
  }
}

// Rounding up makes the direction matter. Growing from 59.5, the text turns just past 60;
// shrinking from 60.5, it also turns there. Shrinking from exactly 60 holds for 0, because
// anything less already reads "0:60".
TEST(GetRealtimer, HoldsUntilItsNextTurnGrowingOrShrinking) {
  struct Case {
    double seconds;
    bool growing;
    double holds;
  } cases[] = {
      {0.25, true, 0.75}, {59.5, true, 0.5}, {61.9, true, 0.1},  {-0.5, true, 0.5},
      {0.25, false, 0.25}, {60.5, false, 0.5}, {60, false, 0},    {59, false, 1},
      {119.9, false, 0.9},
  };
  const auto text = [](double s) { return get_realtimer(s * 60); };
  for (const Case& c : cases) {
    const double d = realtimer_holds_for(c.seconds, c.growing);
    EXPECT_NEAR(d, c.holds, 1e-9) << c.seconds << (c.growing ? " growing" : " shrinking");
    // The step carries the sign of the direction, so turn - step is always the moment before the
    // change.
    const double step = c.growing ? 1e-3 : -1e-3;
    const double turn = c.seconds + (c.growing ? d : -d);
    // With a hold of 0 there is no earlier moment to compare: just above 60 the text is "1:01",
    // not "1:00".
    if (d > 0) {
      EXPECT_EQ(text(turn - step), text(c.seconds)) << c.seconds;
    }
    EXPECT_NE(text(turn + step), text(c.seconds)) << c.seconds;
  }
  // No time left stays "0:00"; a time that is no number never turns.
  EXPECT_TRUE(std::isinf(realtimer_holds_for(0, false)));
  EXPECT_TRUE(std::isinf(realtimer_holds_for(std::nan(""), true)));
}

// At 30 frames per second, 1830 frames are 61 seconds. A zero rate or a non-finite count falls
// back to "0:00".
TEST(GetRealtimer, UsesTheGivenFrameRateAndSurvivesBadInput) {
  EXPECT_EQ(get_realtimer(90, 30), "0:03");
  EXPECT_EQ(get_realtimer(1830, 30), "1:01");
  EXPECT_EQ(get_realtimer(100, 0), "0:00");
  EXPECT_EQ(get_realtimer(std::nan("")), "0:00");
  EXPECT_EQ(get_realtimer(std::numeric_limits<double>::infinity()), "0:00");
}

// Only trailing zeros go, so 1.05 keeps its inner one, and binary noise such as 1.1500000000000001
// must not reach the text.
TEST(SpeedText, TwoDecimalsAtMostAndNoTrailingZeros) {
  const struct {
    double speed;
    const char* text;
  } cases[] = {{1, "1\u00d7"},     {0.5, "0.5\u00d7"},   {0.75, "0.75\u00d7"}, {1.25, "1.25\u00d7"},
               {2, "2\u00d7"},     {0.9, "0.9\u00d7"},   {1.05, "1.05\u00d7"}, {12 / 20.0, "0.6\u00d7"},
               {1.1500000000000001, "1.15\u00d7"}};
  for (const auto& c : cases) EXPECT_EQ(speed_text(c.speed), c.text) << c.speed;
}

}  // namespace
}  // namespace murattal
