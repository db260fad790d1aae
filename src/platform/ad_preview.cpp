/*
 * Stands in for real adverts by reading the recorded SDK calls and answering through the same
 * object. Each frame first applies the calls made since the last one, then draws what they left
 * showing, the full-screen advert after the banner, and last updates ad_showing for the app to
 * read.
 */
#include "platform/ad_preview.h"

namespace murattal {

namespace {
constexpr double kBannerHeight = 100;
constexpr int kFullScreenFrames = 3 * kFrameRate;
constexpr Color kPlaceholder{60, 60, 60};
}  // namespace

AdPreview::AdPreview(RecordingAdSdk& sdk) : sdk_(sdk) {
  sdk_.answers.interstitial_loaded = 1;
  sdk_.answers.openad_loaded = 1;
}

void AdPreview::frame(DrawList& list, const TouchFrame& touch) {
  // seen_ only moves forward, so the record must grow and never be cleared. Calls apply in order:
  // a show followed by a hide in one frame draws no banner.
  for (; seen_ < sdk_.calls.size(); ++seen_) {
    const std::string& call = sdk_.calls[seen_];
    if (call.rfind("banner_create", 0) == 0 || call == "banner_show") {
      banner_ = true;
      sdk_.answers.banner_height = kBannerHeight;
    } else if (call == "banner_hide") {
      banner_ = false;
    } else if (call == "interstitial_show" || call == "openad_show") {
      full_screen_ = call == "openad_show" ? "APP-OPEN AD" : "INTERSTITIAL AD";
      full_screen_frames_ = kFullScreenFrames;
    }
  }
  if (banner_) {
    const float top = kCanvasHeight - static_cast<float>(kBannerHeight);
    list.rect(0, top, kCanvasWidth, kCanvasHeight, kPlaceholder, 0.9f);
    list.text("BANNER AD", kCanvasWidth / 2.0f, top + 50, HAlign::center, VAlign::middle, 0.8f, 0.8f);
  }
  if (full_screen_frames_ > 0) {
    list.rect(0, 0, kCanvasWidth, kCanvasHeight, kPlaceholder, 0.95f);
    list.text(full_screen_, kCanvasWidth / 2.0f, kCanvasHeight / 2.0f, HAlign::center, VAlign::middle);
    --full_screen_frames_;
    list.changes_within(1);  // it counts its frames
    sdk_.answers.ad_showing = 1;
    if (touch.released) full_screen_frames_ = 0;
  }
  // Runs after the countdown and the tap, so the frame that draws an advert for the last time
  // already reports it gone.
  if (full_screen_frames_ == 0) sdk_.answers.ad_showing = 0;
}

}  // namespace murattal
