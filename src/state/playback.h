// The playback controller's state, held by Main_app_obj beside the player's own
// fields (selected_song_i, length, pause, audio_repeat): speed, continuous play,
// the sleep timer, the sleep fade's volume and the resume saves.
#pragma once

#include "state/fields.h"

namespace murattal {

struct PlaybackState {
  bool track_open = false;  // a song was opened on the player and not stopped since
  double speed = 1;         // "setting.ini" speed/value
  int continuous = 0;       // "setting.ini" continuous/value: 1 plays on to the next song
  int sleep_step = 0;       // place in the sleep timer's cycle, 0 off
  int sleep_frames = -1;    // frames of playing the minutes timer has left, -1 when none runs
  double volume = 1;        // 0 to 1; below 1 only while the sleep timer fades out
  int resume_save_frames = 0;  // frames played since the song's place was last kept
};

// Every field under its own name, for the dump.
inline constexpr auto kPlaybackStateFields = std::make_tuple(
    field("track_open", &PlaybackState::track_open),
    field("speed", &PlaybackState::speed),
    field("continuous", &PlaybackState::continuous),
    field("sleep_step", &PlaybackState::sleep_step),
    field("sleep_frames", &PlaybackState::sleep_frames),
    field("volume", &PlaybackState::volume),
    field("resume_save_frames", &PlaybackState::resume_save_frames));
static_assert(lists_every_member<PlaybackState>(kPlaybackStateFields));

}  // namespace murattal
