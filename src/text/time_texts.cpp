// Elapsed-time and playback-time texts: thresholds on seconds, shaped words, ASCII counts.
// Called once per listed row each frame, so it formats without streams.
#include "text/time_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "text/shaper.h"

namespace murattal {

namespace {

struct ElapsedUnit {
  double below;       // this row applies while seconds < below
  double unit;        // seconds per counted unit
  const char* words;  // unshaped Arabic words
};

constexpr double kNowUntil = 15;  // "now" up to this many seconds

// Rows after "now", first match wins.
constexpr ElapsedUnit kElapsedUnits[] = {
    {60, 1, "ثواني مضت"},         // seconds ago
    {3600, 60, "دقائق مضت"},      // minutes ago
    {86400, 3600, "ساعات مضت"},   // hours ago
    {31104000, 86400, "ايام مضت"},  // days ago (360 days of 86400 s)
};

void append_integer(std::string& out, std::int64_t value) {
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, res.ptr);
}

}  // namespace

double datetime_diff(double later, double earlier) { return later - earlier; }

std::string message_datetime(double seconds) {
  if (seconds <= kNowUntil) return utf8_support("الان");  // now
  for (const ElapsedUnit& row : kElapsedUnits) {
    if (seconds < row.below) {
      std::string out = utf8_support(row.words);
      append_integer(out, static_cast<std::int64_t>(std::floor(seconds / row.unit)));
      return out;
    }
  }
  return "more years ago";
}

double message_datetime_holds_for(double seconds) {
  if (seconds <= kNowUntil) return kNowUntil - seconds;
  for (const ElapsedUnit& row : kElapsedUnits) {
    // Each row's bound is a whole number of its units, so the next count comes
    // first, or the next row at the bound.
    if (seconds < row.below) return (std::floor(seconds / row.unit) + 1) * row.unit - seconds;
  }
  return std::numeric_limits<double>::infinity();  // "more years ago", NaN included
}

std::string message_datetime(std::string_view seconds) {
  auto is_space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (!seconds.empty() && is_space(seconds.front())) seconds.remove_prefix(1);
  while (!seconds.empty() && is_space(seconds.back())) seconds.remove_suffix(1);
  if (!seconds.empty() && seconds.front() == '+') seconds.remove_prefix(1);
  double value = 0;
  const char* const end = seconds.data() + seconds.size();
  const auto res = std::from_chars(seconds.data(), end, value);
  if (seconds.empty() || res.ec != std::errc() || res.ptr != end || !std::isfinite(value)) {
    value = 0;
  }
  return message_datetime(value);
}

std::string get_realtimer(double frames, int frame_rate) {
  const double t = frame_rate > 0 ? frames / frame_rate : 0.0;
  if (!(t >= 0) || !std::isfinite(t)) return "0:00";
  const double minutes = std::floor(t / 60);
  const auto secs = static_cast<int>(std::ceil(std::fmod(t, 60)));  // 0..60
  std::string out;
  char buf[320];  // room for the digits of any finite double
  // Minutes are whole and unbounded; fixed format with no fraction prints them exactly.
  const auto res = std::to_chars(buf, buf + sizeof buf, minutes, std::chars_format::fixed, 0);
  out.append(buf, res.ptr);
  out += secs < 10 ? ":0" : ":";
  append_integer(out, secs);
  return out;
}

double realtimer_holds_for(double seconds, bool growing) {
  if (!std::isfinite(seconds)) return std::numeric_limits<double>::infinity();
  // The text stays between whole seconds: rounded up, it turns when a growing
  // time passes the next one and when a shrinking time reaches the one below.
  if (growing) return std::ceil(seconds) - seconds;
  if (seconds <= 0) return std::numeric_limits<double>::infinity();
  if (std::fmod(seconds, 60) == 0) return 0;  // "1:00" now, "0:60" the next instant
  return seconds - std::ceil(seconds) + 1;
}

std::string speed_text(double speed) {
  char digits[32];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::round(speed * 100) / 100,
                                       std::chars_format::fixed, 2);
  std::string text(digits, ec == std::errc() ? end : digits);
  if (const auto dot = text.find('.'); dot != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text + "\u00d7";
}

}  // namespace murattal
