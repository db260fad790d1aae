// Song playback on an SDL audio device of its own: the device's callback pulls
// the audio path (platform/sdl/audio_pipeline.h) on SDL's audio thread; every
// call here runs on the frame thread. The device is open only while a track
// plays, so nothing wakes while none does. The audio thread reaches the frame
// thread only through one SDL event, at the track's end.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/sdl/audio_pipeline.h"
#include "platform/services.h"

namespace murattal {

class SdlPlayback : public Playback {
 public:
  // With open_device false no device is ever opened (a run without sound): no
  // file opens and every question answers 0 or false.
  explicit SdlPlayback(bool open_device = true);
  ~SdlPlayback() override;
  SdlPlayback(const SdlPlayback&) = delete;
  SdlPlayback& operator=(const SdlPlayback&) = delete;

  int open(const std::string& path) override;
  void play() override;
  void pause() override;
  void resume() override;
  void stop() override;
  void seek(double seconds) override;
  double position() const override;
  double length() const override;
  bool playing() const override;
  bool paused() const override;
  bool ended() const override;
  void set_speed(double factor) override;
  void set_volume(double gain) override;

  // The device is open (it opens with a file and while one plays); asking opens nothing.
  bool device_open() const { return device_ != 0; }
  // The event the audio thread pushes when a track ends; the frame thread hands
  // it to track_ended(), which closes the device.
  Uint32 end_event() const { return end_event_; }
  void track_ended();

 private:
  enum class State { none, ready, playing, paused, stopped };
  class Lock;
  bool open_on_current_driver(std::string& why);
  bool open_device();
  void run_device();
  void rest_device();
  static void callback(void* self, Uint8* stream, int bytes);

  bool may_open_;
  bool audio_up_ = false;  // SDL's audio subsystem is initialised
  bool on_dummy_ = false;  // the dummy driver stands in for a missing device
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<AudioPipeline> pipeline_;  // made in the first device's format, kept for the later ones
  State state_ = State::none;
  int tracks_opened_ = 0;
  double speed_ = 1.0, volume_ = 1.0;
  Uint32 end_event_;
  bool end_told_ = false;  // audio thread only: the end of this run was announced
};

}  // namespace murattal
