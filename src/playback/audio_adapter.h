// The audio output adapter: one set of operations over the native player on
// Android and the streaming audio elsewhere, chosen by the OS type at each call.
// Callers: song rows, the player, the back control, the resume advert.
#pragma once

#include <string>

#include "platform/services.h"
#include "state/frame_timers.h"
#include "state/main_app.h"

namespace murattal {

// Frames between the start of a song and the reading of its length.
inline constexpr int kLengthDelayFrames = 5;

void e_play(Platform& p, AudioHandles& h, FrameTimers& timers, const std::string& path);
void e_stop(Platform& p);
void e_pause(Platform& p);
void e_resume(Platform& p);
void e_set_positions(Platform& p, double seconds);
double e_get_positions(Platform& p);
bool e_is_playing(Platform& p);
double e_length(Platform& p);

// What frame timer 0 stores in `length`: the native length on Android, the
// stream's length elsewhere.
double track_length(Platform& p, const AudioHandles& h);
// The player's position in seconds, its seek, pause and resume: the native
// player's on Android, the current stream's (instance a, stream snd) elsewhere.
double track_position(Platform& p, const AudioHandles& h);
void set_track_position(Platform& p, const AudioHandles& h, double seconds);
void pause_track(Platform& p, const AudioHandles& h);
void resume_track(Platform& p, const AudioHandles& h);

}  // namespace murattal
