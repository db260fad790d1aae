// The playback controller, the one owner of the song on the player: opening a song
// (from a row, next, previous, continuous play) where it was left, pause, seeking,
// repeat and the end of the track, the speed, the sleep timer and continuous play.
// The player screen calls it and draws what it holds; the main object's frame
// update runs its frame step. It never changes the screen: it says what happened.
#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "platform/services.h"
#include "state/globals.h"
#include "state/main_app.h"
#include "store/data_folder.h"
#include "store/resume_positions.h"

namespace murattal {

struct PlaybackScope {
  Globals& g;
  MainApp& m;
  Platform& platform;
  const DataFolder& workdir;
};

// What a step did to the player, for the screen to follow.
enum class PlaybackResult {
  none,      // the player goes on
  finished,  // the track ended and nothing follows it: playback stopped
  missing,   // a track change reached a song whose file is missing: playback stopped
};

// The end-of-track rule: only past this many seconds, within the last second.
inline constexpr double kEndRuleStart = 5;
inline constexpr double kEndWindow = 1;
// A sura left at least 30 s in and 30 s before its end starts again 5 s before.
inline constexpr double kResumeMinIn = 30, kResumeMinLeft = 30, kResumeBack = 5;
// While a song plays its place is kept at least this often.
inline constexpr int kResumeSaveFrames = 10 * kFrameRate;
// Left and Right seek by this much.
inline constexpr double kKeySeekSeconds = 5;
// The volume falls to silence over the sleep timer's last 10 s.
inline constexpr int kSleepFadeFrames = 10 * kFrameRate;

inline constexpr std::array<double, 7> kSpeedPresets{0.5, 0.75, 0.9, 1, 1.25, 1.5, 2};

// The sleep timer's cycle, in the order its control and key step through it.
enum class SleepMode { off, minutes, end_of_track };
struct SleepStep {
  SleepMode mode;
  int minutes;
};
inline constexpr std::array<SleepStep, 6> kSleepCycle{{{SleepMode::off, 0},
                                                        {SleepMode::minutes, 15},
                                                        {SleepMode::minutes, 30},
                                                        {SleepMode::minutes, 45},
                                                        {SleepMode::minutes, 60},
                                                        {SleepMode::end_of_track, 0}}};
SleepMode sleep_mode(const PlaybackState& pb);
// Seconds a running minutes timer has left; nullopt for the other modes.
std::optional<double> sleep_seconds_left(const PlaybackState& pb);

// Where a sura kept at `place` starts when it is opened again, in seconds.
double resume_start(const ResumePlace& place);

// The song's file is in the data folder.
bool song_present(const Globals& g, const std::filesystem::path& dir, int song);

// Reads the speed and continuous-play settings; at every main-scene creation.
void playback_create(PlaybackScope s);

// A row tap: plays the song from where it was left, and its group becomes the one
// next and previous walk. The song's file must be present.
void playback_open(PlaybackScope s, int song);
// Next (forward) or previous: the place is kept, the neighbour in the range plays
// unpaused, or playback stops when its file is missing.
PlaybackResult playback_change_track(PlaybackScope s, bool forward);
// Flips pause; true when now paused.
bool playback_toggle_pause(PlaybackScope s);
// The seek bar: a fraction of the length, never before the start (the start when
// the length is unknown or 0).
void playback_seek_fraction(PlaybackScope s, double fraction);
// Seeks by seconds from the position, within the track.
void playback_seek_by(PlaybackScope s, double seconds);
// Keeps the place of the song and stops whatever plays: leaving the player, closing the app.
void playback_stop(PlaybackScope s);
void playback_toggle_repeat(PlaybackScope s);
// Sets the speed (brought to the nearest step) and saves it when it changed.
void playback_set_speed(PlaybackScope s, double speed);
void playback_step_speed(PlaybackScope s, int steps);
// Off, 15, 30, 45, 60 minutes, end of this sura, off.
void playback_cycle_sleep(PlaybackScope s);
void playback_toggle_continuous(PlaybackScope s);

// The position of the song in seconds of the recording.
double playback_position(PlaybackScope s);
// Frame timer 0: the length of the track opened 5 frames ago.
void playback_read_length(PlaybackScope s);
// Once per frame: the end-of-track rule, the sleep timer and the periodic keeping
// of the place. Does nothing while no song is open; while paused it changes nothing.
PlaybackResult playback_frame(PlaybackScope s);
// The frames from this one until that step next acts by itself at a moment that
// is heard or seen: the end-of-track window opening, the sleep timer's fade
// starting, each step of the fade. The largest long while nothing plays.
long playback_frames_until_change(PlaybackScope s);

}  // namespace murattal
