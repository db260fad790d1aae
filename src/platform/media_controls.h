// The desktop's media controls (the media keys, the lock screen, the shell's media
// panel): what the player publishes to them and what they ask of it. The window
// serves them over the session bus; the twin records them. Texts are plain UTF-8
// in logical order, never the shaped glyphs the app draws.
#pragma once

#include <string>
#include <vector>

namespace murattal {

struct MediaStatus {
  enum class Playback { stopped, paused, playing };
  Playback playback = Playback::stopped;
  int song = -1;          // the song on the player, -1 for none
  std::string title;      // the sura's name
  std::string artist;     // the group's name
  double length = 0;      // seconds
  double position = 0;    // seconds, at the moment of publishing
  double rate = 1;        // the playback speed
  double volume = 1;      // 0 to 1
  bool loop_track = false;

  bool operator==(const MediaStatus&) const = default;
};

enum class MediaAction {
  play, pause, play_pause, stop, next, previous,
  seek_by,       // value: seconds, relative
  set_position,  // value: seconds, on `song` only
  set_rate,      // value: speed
  set_loop,      // value: 1 repeat the track, 0 not
  raise, quit,
};

struct MediaRequest {
  MediaAction action = MediaAction::play;
  double value = 0;
  int song = -1;  // the track a set_position was meant for

  bool operator==(const MediaRequest&) const = default;
};

class MediaControls {
 public:
  virtual ~MediaControls() = default;
  // What plays now; the desktop is told of every property that changed.
  virtual void publish(const MediaStatus& status) = 0;
  // The position jumped (a seek, a track started again) to `seconds`.
  virtual void seeked(double seconds) = 0;
  // The desktop's requests since the last call, oldest first.
  virtual std::vector<MediaRequest> take_requests() = 0;
};

}  // namespace murattal
