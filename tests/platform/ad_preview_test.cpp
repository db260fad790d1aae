/*
 * Checks that the advert preview draws what the recorded SDK calls ask for, by counting rectangles
 * per frame, and that a tap closes the full-screen advert.
 */
#include "platform/ad_preview.h"

#include <gtest/gtest.h>

namespace murattal {
namespace {

int rects(const DrawList& d) {
  int n = 0;
  for (const DrawItem& it : d.items()) n += it.op == DrawItem::Op::rect;
  return n;
}

TEST(AdPreview, FollowsTheCallsAndDismissesOnTap) {
  RecordingAdSdk sdk;
  AdPreview preview(sdk);
  EXPECT_TRUE(sdk.interstitial_loaded());  // the preview answers as if loaded
  const TouchFrame idle, tap{false, false, true, 10, 10, 10};
  DrawList d;
  preview.frame(d, idle);
  EXPECT_EQ(rects(d), 0);

  sdk.banner_create(6, true);
  d.clear();
  preview.frame(d, idle);
  EXPECT_EQ(rects(d), 1);
  EXPECT_GT(*sdk.banner_height(), 0);

  sdk.banner_hide();
  sdk.openad_show();
  d.clear();
  preview.frame(d, idle);
  EXPECT_EQ(rects(d), 1);  // the full-screen advert, no banner
  EXPECT_TRUE(sdk.ad_showing());
  d.clear();
  // The tap frame's own drawing is not checked; the list is cleared and the next idle frame shows
  // the result.
  preview.frame(d, tap);
  d.clear();
  preview.frame(d, idle);
  EXPECT_EQ(rects(d), 0);
  EXPECT_FALSE(sdk.ad_showing());
}

}  // namespace
}  // namespace murattal
