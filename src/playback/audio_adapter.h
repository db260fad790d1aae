// The audio output adapter: the system's e_ functions over the platform's one
// playback. e_pause, e_resume, e_set_positions, e_get_positions, e_length and
// e_is_playing are the native player's calls and act on Android only; on every
// system the player does what they do through the track_ functions.
// Callers: the playback controller and the resume advert.
#pragma once

#include <string>

#include "platform/services.h"
#include "state/frame_timers.h"
#include "state/main_app.h"

namespace murattal {

// Frames between the start of a song and the reading of its length.
inline constexpr int kLengthDelayFrames = 5;

// Plays the file from its start, in place of whatever played; off Android the
// handles take the new track's number (-1 when it cannot be decoded).
void e_play(Platform& p, AudioHandles& h, FrameTimers& timers, const std::string& path);
void e_stop(Platform& p);
void e_pause(Platform& p);
void e_resume(Platform& p);
void e_set_positions(Platform& p, double seconds);
double e_get_positions(Platform& p);
bool e_is_playing(Platform& p);  // playing and not paused; always false off Android
double e_length(Platform& p);

// The player's length (what frame timer 0 stores), position, seek, pause and
// resume, in seconds of the recording.
double track_length(Platform& p);
double track_position(Platform& p);
void set_track_position(Platform& p, double seconds);
void pause_track(Platform& p);
// A track plays and moves on: started, and neither paused, stopped nor ended.
bool track_playing(Platform& p);
void resume_track(Platform& p);
// The pace and the volume of every track from now on.
void set_track_speed(Platform& p, double factor);
void set_track_volume(Platform& p, double gain);

}  // namespace murattal
