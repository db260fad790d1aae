// The window's sleep between frames, on the dummy video driver: a worker's wake
// ends it, wakes from many calls merge into one event, and the input that ended a
// sleep reaches the app only after the frames slept through.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/recording_ad_sdk.h"
#include "platform/sdl/sdl_platform.h"
#include "test_util.h"

namespace murattal {
namespace {

constexpr long kMinute = 60L * kFrameRate;

class SleepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_env_.emplace("XDG_CACHE_HOME", (dir_ / "cache").string());
    SdlOptions o;
    o.window_height = 640;
    o.audio = false;
    std::string error;
    p_ = SdlPlatform::create(OsType::linux, sdk_, tracking_, o, &error);
    ASSERT_NE(p_, nullptr) << error;
    p_->wait_frames(1);  // the first frame, and whatever the window's opening queued
    ASSERT_TRUE(p_->begin_frame());
  }
  void TearDown() override {
    p_.reset();
    cache_env_.reset();
  }
  static int queued_user_events() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
  }

  test::TempDir dir_;
  std::optional<test::ScopedEnv> cache_env_;
  RecordingAdSdk sdk_;
  RecordingTracking tracking_{sdk_};
  std::unique_ptr<SdlPlatform> p_;
};

TEST_F(SleepTest, WakesFromWorkersMergeAndEndTheSleep) {
  const WakeHook wake = p_->wake_hook();
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&wake] {
      for (int k = 0; k < 100; ++k) wake();
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(queued_user_events(), 1) << "four hundred wakes, one event";
  // A minute's sleep, ended by the wake, which waits for the frame.
  const long due = p_->wait_frames(kMinute);
  EXPECT_GE(due, 1);
  EXPECT_LE(due, kMinute);
  EXPECT_EQ(queued_user_events(), 0) << "the wake ended the sleep";
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->took_events());
  // Once the frame has read it, the next wake pushes anew.
  wake();
  EXPECT_EQ(queued_user_events(), 1);
}

TEST_F(SleepTest, InputThatEndsASleepComesAfterTheFramesSleptThrough) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 100;
  down.button.y = 100;
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  p_->wait_frames(kMinute);
  p_->begin_quiet_frame();
  EXPECT_FALSE(p_->touch().pressed) << "a frame slept through has no input";
  EXPECT_FALSE(p_->touch().held);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->touch().pressed);
  EXPECT_TRUE(p_->took_events());
  // A quiet frame after it keeps the touch held, without a second press.
  p_->begin_quiet_frame();
  EXPECT_FALSE(p_->touch().pressed);
  EXPECT_TRUE(p_->touch().held);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_FALSE(p_->took_events());
}

}  // namespace
}  // namespace murattal
