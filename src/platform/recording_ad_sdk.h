// The advertising SDK and tracking extension as the desktop build and the
// simulated back end have them: every call is recorded, answers come from a
// table the owner sets, and nothing is ever shown. No SDL here.
#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace murattal {

// What the SDK and the tracking extension answer; all 0 until set.
struct AdAnswers {
  int consent_status = 0;
  int form_available = 0;
  int interstitial_loaded = 0;
  int openad_loaded = 0;
  double banner_height = 0;
  int ad_showing = 0;
  int tracking_available = 0;
  int tracking_status = 0;
};

class RecordingAdSdk : public AdSdk {
 public:
  AdAnswers answers;
  std::vector<std::string> calls;

  void init() override;
  void set_child_directed(int value) override;
  void set_under_age(int value) override;
  void set_max_rating(int rating) override;
  void consent_update(int mode) override;
  int consent_status() override;
  void consent_form_load() override;
  bool consent_form_available() override;
  void consent_form_show() override;
  void non_personalised() override;
  void banner_create(int size, bool bottom) override;
  void banner_show() override;
  void banner_hide() override;
  std::optional<double> banner_height() override;
  void interstitial_load() override;
  bool interstitial_loaded() override;
  void interstitial_show() override;
  void openad_load(int orientation) override;
  bool openad_loaded() override;
  void openad_show() override;
  bool ad_showing() override;
};

class RecordingTracking : public Tracking {
 public:
  explicit RecordingTracking(RecordingAdSdk& log) : log_(log) {}
  int available() override;
  int status() override;
  void request() override;

 private:
  RecordingAdSdk& log_;  // calls and answers are kept with the SDK's, in one order
};

}  // namespace murattal
