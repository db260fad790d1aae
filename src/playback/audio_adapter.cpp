#include "playback/audio_adapter.h"

namespace murattal {

namespace {
bool native(const Platform& p) { return p.os() == OsType::android; }
}  // namespace

void e_play(Platform& p, AudioHandles& h, FrameTimers& timers, const std::string& path) {
  if (native(p)) {
    if (e_is_playing(p)) e_stop(p);
    p.native_player().play(path);
  } else {
    e_stop(p);
    StreamAudio& audio = p.stream_audio();
    if (h.snd >= 0) audio.release(h.snd);  // one stream open at a time
    h.snd = audio.create(path);
    h.a = audio.play(h.snd);
  }
  timers.set(FrameTimers::kTrackLength, kLengthDelayFrames);
}

void e_stop(Platform& p) {
  if (native(p))
    p.native_player().stop();
  else
    p.stream_audio().stop_all();
}

void e_pause(Platform& p) {
  if (native(p)) p.native_player().pause();
}

void e_resume(Platform& p) {
  if (native(p)) p.native_player().resume();
}

void e_set_positions(Platform& p, double seconds) {
  if (native(p)) p.native_player().seek(seconds);
}

double e_get_positions(Platform& p) {
  return native(p) ? p.native_player().position().value_or(0) : 0;
}

bool e_is_playing(Platform& p) {
  return native(p) && p.native_player().is_playing().value_or(0) != 0;
}

double e_length(Platform& p) { return native(p) ? p.native_player().length().value_or(0) : 0; }

double track_length(Platform& p, const AudioHandles& h) {
  return native(p) ? e_length(p) : p.stream_audio().length(h.snd);
}

double track_position(Platform& p, const AudioHandles& h) {
  return native(p) ? e_get_positions(p) : p.stream_audio().position(h.a);
}

void set_track_position(Platform& p, const AudioHandles& h, double seconds) {
  if (native(p))
    e_set_positions(p, seconds);
  else
    p.stream_audio().set_position(h.a, seconds);
}

void pause_track(Platform& p, const AudioHandles& h) {
  if (native(p))
    e_pause(p);
  else
    p.stream_audio().pause(h.snd);
}

void resume_track(Platform& p, const AudioHandles& h) {
  if (native(p))
    e_resume(p);
  else
    p.stream_audio().resume(h.snd);
}

}  // namespace murattal
