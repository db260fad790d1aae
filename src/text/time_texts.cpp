// Elapsed-time and playback-time texts: thresholds on seconds, shaped words, ASCII counts.
// Called once per listed row each frame, so it formats without streams.
#include "text/time_texts.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/shaper.h"

namespace murattal {

namespace {

struct ElapsedUnit {
  double below;       // this row applies while seconds < below
  double unit;        // seconds per counted unit
  const char* words;  // unshaped Arabic words
};

// Rows after "now" (s <= 15), first match wins.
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
  if (seconds <= 15) return utf8_support("الان");  // now
  for (const ElapsedUnit& row : kElapsedUnits) {
    if (seconds < row.below) {
      std::string out = utf8_support(row.words);
      append_integer(out, static_cast<std::int64_t>(std::floor(seconds / row.unit)));
      return out;
    }
  }
  return "more years ago";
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

}  // namespace murattal
