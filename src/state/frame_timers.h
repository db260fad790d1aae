// The main object's two frame timers: 0 reads the track length after playback
// starts, 1 sends the archive request after a download was started.
#pragma once

#include <array>

namespace murattal {

struct FrameTimers {
  static constexpr int kTrackLength = 0;
  static constexpr int kArchiveRequest = 1;
  std::array<int, 2> left{-1, -1};  // frames until the timer fires, -1 when not set

  void set(int timer, int frames) { left[timer] = frames; }
};

}  // namespace murattal
