// Elapsed-time, playback-time and speed texts, drawn by the player and playlist screens.
// Computed afresh every frame from numbers; keeps no state and never touches the clock.
#pragma once

#include <string>
#include <string_view>

namespace murattal {

// Seconds from earlier to later (negative when earlier is in fact later);
// timestamps are seconds since the Unix epoch.
double datetime_diff(double later, double earlier);

// The elapsed-time text for a number of seconds: shaped words, then the count in
// ASCII digits; up to 15 s (negative included) "now", 360 days and more (or NaN)
// "more years ago".
std::string message_datetime(double seconds);
// The same for a text holding a number ("42", " 1.5e3 ", "+7"); a text that is
// not wholly one finite number counts as 0.
std::string message_datetime(std::string_view seconds);
// How many seconds more message_datetime keeps its text as the seconds grow;
// infinite once it reads "more years ago".
double message_datetime_holds_for(double seconds);

// Minutes, ":" and two-digit seconds for a number of frames at frame_rate;
// the seconds are rounded up without carrying, so 59.5 s gives "0:60".
// A negative or non-finite time, or a frame rate of 0 or less, gives "0:00".
std::string get_realtimer(double frames, int frame_rate = 60);
// How many seconds more get_realtimer keeps its text for a time in seconds that
// grows (an elapsed time) or shrinks (the time left, which stays at 0 once there).
double realtimer_holds_for(double seconds, bool growing);

// A playback speed as the player shows it: at most two decimals, no trailing
// zeros, then "×": "1×", "0.75×", "1.5×".
std::string speed_text(double speed);

}  // namespace murattal
