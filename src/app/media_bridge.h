// Between the player and the desktop's media controls: each frame takes the
// desktop's requests (raise and quit at once, the rest for the player screen,
// which acts on them as on its own controls) and, after the draw, tells the
// desktop what changed. Texts go out in logical order, as the catalogue holds them.
#pragma once

#include <span>
#include <vector>

#include "platform/services.h"
#include "state/globals.h"
#include "state/main_app.h"

namespace murattal {

class MediaBridge {
 public:
  // Before the frame's update.
  void take_requests(Platform& p);
  // The requests the player screen acts on in this frame.
  std::span<const MediaRequest> player_requests() const { return player_; }
  // After the frame's draw: `m` is the main object while the main scene runs,
  // `position` the song's position in seconds.
  void publish(Platform& p, const Globals& g, const MainApp* m, double position);

 private:
  std::vector<MediaRequest> player_;
  MediaStatus published_;
  double published_at_ = 0;  // the platform's clock when published_ was taken
};

// What the desktop shows of the player: the song on it, or nothing.
MediaStatus media_status(const Globals& g, const MainApp* m, double position);

}  // namespace murattal
