// The desktop's --ads-preview: the recorded SDK answers as if adverts were
// loaded, and labelled placeholders are drawn where the banner and the
// full-screen adverts would stand. No SDL here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/draw_list.h"
#include "platform/recording_ad_sdk.h"

namespace murattal {

class AdPreview {
 public:
  explicit AdPreview(RecordingAdSdk& sdk);
  // Follows the calls made since the last frame and draws the placeholders over
  // the frame; a tap dismisses a full-screen advert.
  void frame(DrawList& list, const TouchFrame& touch);

 private:
  RecordingAdSdk& sdk_;
  std::size_t seen_ = 0;
  bool banner_ = false;
  std::string full_screen_;  // label of the full-screen advert shown, "" for none
  int full_screen_frames_ = 0;
};

}  // namespace murattal
