// A window on SDL's dummy video driver, without sound, for the tests of the
// window back end: its art cache in a folder of the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/recording_ad_sdk.h"
#include "platform/sdl/sdl_platform.h"
#include "test_util.h"

namespace murattal::test {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cache_env_.emplace("XDG_CACHE_HOME", (dir_ / "cache").string());
    SdlOptions o;
    o.window_height = 640;
    o.audio = false;
    std::string error;
    p_ = SdlPlatform::create(OsType::linux, sdk_, tracking_, o, &error);
    ASSERT_NE(p_, nullptr) << error;
  }
  void TearDown() override {
    p_.reset();
    cache_env_.reset();
  }

  TempDir dir_;
  std::optional<ScopedEnv> cache_env_;
  RecordingAdSdk sdk_;
  RecordingTracking tracking_{sdk_};
  std::unique_ptr<SdlPlatform> p_;
};

}  // namespace murattal::test
