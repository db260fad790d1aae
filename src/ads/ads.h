// Adverts, consent and tracking authorization: the two advert flags, the
// targeting settings, the consent state machine driven by the SDK's reports, and
// the points where adverts are created, shown, hidden and loaded. Every advert
// operation but the start-up steps does nothing while the SDK is not initialised.
#pragma once

#include <optional>
#include <string_view>

#include "platform/services.h"
#include "state/fields.h"
#include "state/globals.h"

namespace murattal {

// The splash wait's counters, set by the advert set-up.
struct SplashWait {
  int time_promo_wait = 0;
  int time_promo_wait_max = 1000;
  int ads_shown = 0;
};

enum class SdkReport {
  init_finished,
  consent_info_updated,
  consent_info_failed,
  consent_form_loaded,
  consent_form_failed,
  consent_form_shown,
  consent_form_show_failed,
  other,
};
std::optional<SdkReport> parse_sdk_report(std::string_view name);

// SDK codes the system passes.
inline constexpr int kMaxContentRating = 3;     // mature audience, the highest level
inline constexpr int kBannerAdaptive = 6;
inline constexpr int kConsentModeProduction = 3;
inline constexpr int kConsentRequired = 2;

void ads_define(Globals& g, Platform& p, SplashWait& wait);
void RequestAppTrack(Platform& p);
// One SDK report; a report without a type is ignored.
void Consent_social(Globals& g, Platform& p, std::optional<SdkReport> report);
// Main-scene set-up. True when the application must restart to try the SDK again.
[[nodiscard]] bool ini_promo(Globals& g, Platform& p);
void show_promo(const Globals& g, Platform& p);
bool intersitials_is_loaded(const Globals& g, Platform& p);
void Banner_create(const Globals& g, Platform& p);
void show_banner(const Globals& g, Platform& p);
bool Banner_is_created(const Globals& g, Platform& p);
void remove_banner(const Globals& g, Platform& p);
void ini_OpenAd(const Globals& g, Platform& p);
void show_OpenAd_splash(const Globals& g, Platform& p);
// On the system's resume notice, while the player is shown.
void show_OpenAd_resume(const Globals& g, Platform& p);

// Every field under its own name, for the dump.
inline constexpr auto kSplashWaitFields = std::make_tuple(
    field("time_promo_wait", &SplashWait::time_promo_wait),
    field("time_promo_wait_max", &SplashWait::time_promo_wait_max),
    field("ads_shown", &SplashWait::ads_shown));
static_assert(lists_every_member<SplashWait>(kSplashWaitFields));

}  // namespace murattal
