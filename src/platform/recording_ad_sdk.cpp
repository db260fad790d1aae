/*
 * Turns each call into one line of text in calls and answers each query from the answers table.
 * RecordingTracking writes to the same list and reads the same table through its reference, so the
 * list shows the order across both interfaces, and the RecordingAdSdk must outlive it. No call
 * changes an answer: ad_showing() reports what the owner set, even after interstitial_show().
 */
#include "platform/recording_ad_sdk.h"

namespace murattal {

namespace {
// A space parts name and value: "child_directed" with 1 gives "child_directed 1".
std::string with(const char* name, int value) { return std::string(name) + " " + std::to_string(value); }
}  // namespace

void RecordingAdSdk::init() { calls.emplace_back("init"); }
void RecordingAdSdk::set_child_directed(int value) { calls.push_back(with("child_directed", value)); }
void RecordingAdSdk::set_under_age(int value) { calls.push_back(with("under_age", value)); }
void RecordingAdSdk::set_max_rating(int rating) { calls.push_back(with("max_rating", rating)); }
void RecordingAdSdk::consent_update(int mode) { calls.push_back(with("consent_update", mode)); }
int RecordingAdSdk::consent_status() {
  calls.emplace_back("consent_status");
  return answers.consent_status;
}
void RecordingAdSdk::consent_form_load() { calls.emplace_back("consent_form_load"); }
bool RecordingAdSdk::consent_form_available() {
  // The query is logged before it is answered, so polling shows in the list too; any nonzero
  // answer counts as true.
  calls.emplace_back("consent_form_available");
  return answers.form_available != 0;
}
void RecordingAdSdk::consent_form_show() { calls.emplace_back("consent_form_show"); }
void RecordingAdSdk::non_personalised() { calls.emplace_back("non_personalised"); }
void RecordingAdSdk::banner_create(int size, bool bottom) {
  // Size 2 at the bottom is recorded as "banner_create 2 bottom".
  calls.push_back(with("banner_create", size) + (bottom ? " bottom" : " top"));
}
void RecordingAdSdk::banner_show() { calls.emplace_back("banner_show"); }
void RecordingAdSdk::banner_hide() { calls.emplace_back("banner_hide"); }
std::optional<double> RecordingAdSdk::banner_height() {
  calls.emplace_back("banner_height");
  // The optional always holds a value here, even for a height of 0.
  return answers.banner_height;
}
void RecordingAdSdk::interstitial_load() { calls.emplace_back("interstitial_load"); }
bool RecordingAdSdk::interstitial_loaded() {
  calls.emplace_back("interstitial_loaded");
  return answers.interstitial_loaded != 0;
}
void RecordingAdSdk::interstitial_show() { calls.emplace_back("interstitial_show"); }
void RecordingAdSdk::openad_load(int orientation) { calls.push_back(with("openad_load", orientation)); }
bool RecordingAdSdk::openad_loaded() {
  calls.emplace_back("openad_loaded");
  return answers.openad_loaded != 0;
}
void RecordingAdSdk::openad_show() { calls.emplace_back("openad_show"); }
bool RecordingAdSdk::ad_showing() {
  calls.emplace_back("ad_showing");
  return answers.ad_showing != 0;
}

int RecordingTracking::available() {
  // The prefix tells these entries from the SDK's in the shared list.
  log_.calls.emplace_back("tracking_available");
  return log_.answers.tracking_available;
}
int RecordingTracking::status() {
  log_.calls.emplace_back("tracking_status");
  return log_.answers.tracking_status;
}
void RecordingTracking::request() { log_.calls.emplace_back("tracking_request"); }

}  // namespace murattal
