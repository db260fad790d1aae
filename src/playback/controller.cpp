// The playback controller over the audio adapter: every change of playback goes
// through here, and the song's place is kept on every way out of it.
#include "playback/controller.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "catalogue/catalogue.h"
#include "playback/audio_adapter.h"
#include "store/settings.h"

namespace murattal {

namespace {

constexpr int kSecondsPerMinute = 60;

PlaybackState& state(PlaybackScope s) { return s.m.playback; }

std::string path_of(PlaybackScope s, int song) { return song_path(s.g, song); }

// The song indices next, previous and continuous play walk through: every song
// with all groups selected, otherwise the group the playing song was started from.
struct Range {
  int first, last;
};

Range track_range(PlaybackScope s) {
  const Globals& g = s.g;
  const Range all{0, std::max(g.max_song, 0)};
  if (g.artist_selected == -1) return all;
  const int group = s.m.current_artist;
  if (!valid_group(g, group)) return all;  // no group to walk through: the whole catalogue instead
  const Range r{g.songer_i_start[group], g.songer_i_end[group] - 1};
  return r.last < r.first ? all : r;
}

double track_length_now(PlaybackScope s) {
  // Before frame timer 0 has read it, the stream knows its length already.
  return s.m.length > 0 ? s.m.length : track_length(s.platform);
}

// Keeps where the open song stands, for the next time it is opened.
void keep_place(PlaybackScope s, double position) {
  state(s).resume_save_frames = 0;
  resume_keep(s.g, s.workdir, path_of(s, s.m.selected_song_i), {position, track_length_now(s)});
}

void keep_place(PlaybackScope s) {
  if (state(s).track_open) keep_place(s, playback_position(s));
}

void stop_track(PlaybackScope s) {
  e_stop(s.platform);
  state(s).track_open = false;
}

// Plays the song from its start, or from where it was left.
void start_song(PlaybackScope s, int song) {
  MainApp& m = s.m;
  m.selected_song_i = song;
  m.pause = 0;
  m.length = -1;
  m.rate = 0;
  e_play(s.platform, m.audio, m.timers, (s.workdir / path_of(s, song)).string());
  state(s).track_open = true;
  state(s).resume_save_frames = 0;
  if (const auto place = resume_place(s.g, path_of(s, song))) {
    const double start = resume_start(*place);
    if (start > 0) set_track_position(s.platform, start);
  }
}

void set_volume(PlaybackScope s, double volume) {
  if (state(s).volume == volume) return;  // the fade's steps only, not every counted frame
  state(s).volume = volume;
  set_track_volume(s.platform, volume);
}

void sleep_off(PlaybackScope s) {
  PlaybackState& pb = state(s);
  pb.sleep_step = 0;
  pb.sleep_frames = -1;
  set_volume(s, 1);
}

// Continuous play: the next song of the range with its file present, without
// wrapping; nullopt after the range's last song.
std::optional<int> next_present_song(PlaybackScope s) {
  const Range r = track_range(s);
  for (int i = s.m.selected_song_i + 1; i <= r.last; ++i)
    if (song_present(s.g, s.workdir, i)) return i;
  return std::nullopt;
}

// The end-of-track rule: the sura was heard to its end, so it starts from the
// start next time; then the sleep timer's end of sura, repeat and continuous play
// decide what follows.
PlaybackResult end_of_track(PlaybackScope s) {
  PlaybackState& pb = state(s);
  keep_place(s, 0);
  if (sleep_mode(pb) == SleepMode::end_of_track) {
    sleep_off(s);
  } else if (s.m.audio_repeat != 0) {
    set_track_position(s.platform, 0);
    return PlaybackResult::none;
  } else if (pb.continuous != 0) {
    if (const auto next = next_present_song(s)) {
      stop_track(s);
      start_song(s, *next);
      return PlaybackResult::none;
    }
  }
  stop_track(s);
  return PlaybackResult::finished;
}

// The minutes timer counts frames of playing; over its last 10 s the volume
// fades, then playback pauses with its place kept and the volume back.
void sleep_countdown(PlaybackScope s) {
  PlaybackState& pb = state(s);
  if (pb.sleep_frames <= 0) return;
  --pb.sleep_frames;
  set_volume(s, std::min(1.0, static_cast<double>(pb.sleep_frames) / kSleepFadeFrames));
  if (pb.sleep_frames > 0) return;
  s.m.pause = 1;
  pause_track(s.platform);
  keep_place(s);
  sleep_off(s);
}

}  // namespace

SleepMode sleep_mode(const PlaybackState& pb) {
  const auto step = static_cast<std::size_t>(pb.sleep_step);
  return step < kSleepCycle.size() ? kSleepCycle[step].mode : SleepMode::off;
}

std::optional<double> sleep_seconds_left(const PlaybackState& pb) {
  if (sleep_mode(pb) != SleepMode::minutes || pb.sleep_frames < 0) return std::nullopt;
  return static_cast<double>(pb.sleep_frames) / kFrameRate;
}

double resume_start(const ResumePlace& place) {
  const bool middle = place.position >= kResumeMinIn && place.length - place.position >= kResumeMinLeft;
  return middle ? place.position - kResumeBack : 0;
}

bool song_present(const Globals& g, const std::filesystem::path& dir, int song) {
  const std::string path = song_path(g, song);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(dir / path, ec);
}

void playback_create(PlaybackScope s) {
  state(s).speed = read_speed(s.workdir);
  state(s).continuous = read_continuous(s.workdir);
  set_track_speed(s.platform, state(s).speed);
  set_track_volume(s.platform, state(s).volume);
}

void playback_open(PlaybackScope s, int song) {
  keep_place(s);
  start_song(s, song);
  s.m.current_artist = get_current_artist(s.g, song);
}

PlaybackResult playback_change_track(PlaybackScope s, bool forward) {
  MainApp& m = s.m;
  keep_place(s);
  const Range r = track_range(s);
  int i = m.selected_song_i;
  if (forward)
    i = i < r.last ? i + 1 : r.first;
  else
    i = i > r.first ? i - 1 : r.last;
  m.selected_song_i = i;
  m.length = -1;
  m.rate = 0;
  m.pause = 0;
  stop_track(s);
  if (!song_present(s.g, s.workdir, i)) {
    stop_track(s);
    return PlaybackResult::missing;
  }
  start_song(s, i);
  return PlaybackResult::none;
}

bool playback_toggle_pause(PlaybackScope s) {
  MainApp& m = s.m;
  m.pause = m.pause != 0 ? 0 : 1;
  if (m.pause != 0) {
    pause_track(s.platform);
    keep_place(s);
  } else {
    resume_track(s.platform);
  }
  return m.pause != 0;
}

void playback_seek_fraction(PlaybackScope s, double fraction) {
  const double length = s.m.length;
  set_track_position(s.platform, length > 0 ? std::max(0.0, fraction * length) : 0.0);
}

void playback_seek_by(PlaybackScope s, double seconds) {
  double target = std::max(0.0, playback_position(s) + seconds);
  if (s.m.length > 0) target = std::min(target, s.m.length);
  set_track_position(s.platform, target);
}

void playback_stop(PlaybackScope s) {
  keep_place(s);
  stop_track(s);
}

void playback_toggle_repeat(PlaybackScope s) {
  MainApp& m = s.m;
  m.audio_repeat = m.audio_repeat != 0 ? 0 : 1;
  write_audio_repeat(s.workdir, m.audio_repeat);
}

void playback_set_speed(PlaybackScope s, double speed) {
  PlaybackState& pb = state(s);
  const double next = nearest_speed(speed);
  if (next == pb.speed) return;
  pb.speed = next;
  set_track_speed(s.platform, next);
  write_speed(s.workdir, next);
}

void playback_step_speed(PlaybackScope s, int steps) {
  playback_set_speed(s, state(s).speed + steps * kSpeedStep);
}

void playback_cycle_sleep(PlaybackScope s) {
  PlaybackState& pb = state(s);
  const int step = (pb.sleep_step + 1) % static_cast<int>(kSleepCycle.size());
  sleep_off(s);
  pb.sleep_step = step;
  const SleepStep& chosen = kSleepCycle[static_cast<std::size_t>(step)];
  if (chosen.mode == SleepMode::minutes) pb.sleep_frames = chosen.minutes * kSecondsPerMinute * kFrameRate;
}

void playback_toggle_continuous(PlaybackScope s) {
  PlaybackState& pb = state(s);
  pb.continuous = pb.continuous != 0 ? 0 : 1;
  write_continuous(s.workdir, pb.continuous);
}

double playback_position(PlaybackScope s) { return track_position(s.platform); }

void playback_read_length(PlaybackScope s) { s.m.length = track_length(s.platform); }

PlaybackResult playback_frame(PlaybackScope s) {
  MainApp& m = s.m;
  PlaybackState& pb = state(s);
  if (!pb.track_open) return PlaybackResult::none;
  const double pos = playback_position(s);
  if (m.length > -1 && pos > kEndRuleStart && pos >= m.length - kEndWindow) return end_of_track(s);
  // Paused, played out (a track of 5 s or less) or never decoded: nothing counts.
  if (m.pause != 0 || !track_playing(s.platform)) return PlaybackResult::none;
  sleep_countdown(s);
  if (pb.track_open && m.pause == 0 && ++pb.resume_save_frames >= kResumeSaveFrames) keep_place(s, pos);
  return PlaybackResult::none;
}

long playback_frames_until_change(PlaybackScope s) {
  const MainApp& m = s.m;
  const PlaybackState& pb = state(s);
  long frames = std::numeric_limits<long>::max();
  // Paused, the position stands still and the sleep timer waits.
  if (!pb.track_open || m.pause != 0) return frames;
  if (m.length > -1) {
    const double speed = pb.speed > 0 ? pb.speed : 1;  // seconds of the recording per second
    const double rule_opens = std::max(kEndRuleStart, m.length - kEndWindow) - playback_position(s);
    frames = frames_after(rule_opens / speed);
  }
  if (pb.sleep_frames > 0) frames = std::min(frames, std::max(1L, pb.sleep_frames - long{kSleepFadeFrames}));
  return frames;
}

}  // namespace murattal
