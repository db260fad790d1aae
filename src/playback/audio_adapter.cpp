/*
 * Passes each call straight to the platform's one playback, which holds the track state, so a call
 * acts on whatever was opened last. e_play opens and starts a file, then sets the timer after
 * which the controller reads the length through track_length.
 */
#include "playback/audio_adapter.h"

namespace murattal {

namespace {
bool native(const Platform& p) { return p.os() == OsType::android; }
}  // namespace

void e_play(Platform& p, AudioHandles& h, FrameTimers& timers, const std::string& path) {
  Playback& audio = p.playback();
  if (native(p)) {
    // The native player starts the new file whatever it held, so it stops first
    // only while it plays.
    if (e_is_playing(p)) e_stop(p);
    // A negative number from open means no track, so play is skipped; the handles stay untouched
    // on this branch.
    if (audio.open(path) >= 0) audio.play();
  } else {
    // Stops without asking, since e_is_playing is false here even while a track plays.
    e_stop(p);
    h.snd = audio.open(path);
    h.a = h.snd;
    audio.play();
  }
  // Set on both branches, even after a failed open.
  timers.set(FrameTimers::kTrackLength, kLengthDelayFrames);
}

void e_stop(Platform& p) { p.playback().stop(); }

void e_pause(Platform& p) {
  if (native(p)) pause_track(p);
}

void e_resume(Platform& p) {
  if (native(p)) resume_track(p);
}

void e_set_positions(Platform& p, double seconds) {
  if (native(p)) set_track_position(p, seconds);
}

double e_get_positions(Platform& p) { return native(p) ? track_position(p) : 0; }

bool e_is_playing(Platform& p) { return native(p) && track_playing(p); }

double e_length(Platform& p) { return native(p) ? track_length(p) : 0; }

double track_length(Platform& p) { return p.playback().length(); }

double track_position(Platform& p) { return p.playback().position(); }

void set_track_position(Platform& p, double seconds) { p.playback().seek(seconds); }

void pause_track(Platform& p) { p.playback().pause(); }

void resume_track(Platform& p) { p.playback().resume(); }

// playback_frame runs the sleep countdown and the periodic place keeping only while this holds.
bool track_playing(Platform& p) { return p.playback().playing() && !p.playback().paused(); }

void set_track_speed(Platform& p, double factor) { p.playback().set_speed(factor); }

void set_track_volume(Platform& p, double gain) { p.playback().set_volume(gain); }

}  // namespace murattal
