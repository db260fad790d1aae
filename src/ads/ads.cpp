/*
 * Steers an advert SDK with two flags in the globals, one saying that the SDK is up and the other
 * that adverts may be loaded. Start-up resets both and starts the SDK; after that the SDK's
 * reports, turned from names into enum values, move consent forward one step at a time and raise
 * the flags. The calls that load, show or hide adverts check the flags afresh each time and queue
 * nothing, so one made too early has to be made again.
 */
#include "ads/ads.h"

#include <array>
#include <utility>

#include "playback/audio_adapter.h"

namespace murattal {

namespace {

constexpr std::array<std::pair<std::string_view, SdkReport>, 8> kReports{{
    {"init_finished", SdkReport::init_finished},
    {"consent_info_updated", SdkReport::consent_info_updated},
    {"consent_info_failed", SdkReport::consent_info_failed},
    {"consent_form_loaded", SdkReport::consent_form_loaded},
    {"consent_form_failed", SdkReport::consent_form_failed},
    {"consent_form_shown", SdkReport::consent_form_shown},
    {"consent_form_show_failed", SdkReport::consent_form_show_failed},
    {"other", SdkReport::other},
}};

// Consent could not be gathered: allow pre-loading, with non-personalised adverts.
void settle_non_personalised(Globals& g, AdSdk& sdk) {
  g.can_load_ads = 1;
  sdk.non_personalised();
}

void create_banner(const Globals& g, AdSdk& sdk) { sdk.banner_create(kBannerAdaptive, g.banner_is_bottom != 0); }

}  // namespace

std::optional<SdkReport> parse_sdk_report(std::string_view name) {
  for (const auto& [n, report] : kReports)
    if (n == name) return report;
  // An unknown name gives no report, which the consent flow ignores just as it does "other".
  return std::nullopt;
}

void ads_define(Globals& g, Platform& p, SplashWait& wait) {
  const int desktop = is_desktop(p.os()) ? 1 : 0;  // no SDK to wait for on the desktop
  // On the desktop both flags start at 1, so ini_promo never asks for a restart there; elsewhere
  // they stay 0 until reports raise them.
  g.PROMO_Initialized = desktop;
  g.can_load_ads = desktop;
  g.banner_is_bottom = 1;
  g.is_landScape = false;
  wait = SplashWait{};
  RequestAppTrack(p);
  AdSdk& sdk = p.ad_sdk();
  // The targeting settings go in before init, so they are in place when the SDK starts.
  sdk.set_child_directed(0);
  sdk.set_under_age(0);
  sdk.set_max_rating(kMaxContentRating);
  sdk.init();
}

void RequestAppTrack(Platform& p) {
  if (p.os() != OsType::ios) return;
  Tracking& t = p.tracking();
  if (t.available() != 0 && t.status() == 0) t.request();
}

void Consent_social(Globals& g, Platform& p, std::optional<SdkReport> report) {
  if (!report) return;
  AdSdk& sdk = p.ad_sdk();
  switch (*report) {
    case SdkReport::init_finished:
      g.PROMO_Initialized = 1;
      sdk.consent_update(kConsentModeProduction);
      break;
    case SdkReport::consent_info_updated:
      if (sdk.consent_status() == kConsentRequired) {
        sdk.consent_form_load();
      } else {
        // Set before the call below, which returns at once while this flag is 0.
        g.can_load_ads = 1;
        ini_OpenAd(g, p);
      }
      break;
    case SdkReport::consent_form_loaded:
      if (sdk.consent_form_available()) sdk.consent_form_show();
      break;
    case SdkReport::consent_info_failed:
    case SdkReport::consent_form_failed:
    case SdkReport::consent_form_show_failed:
      settle_non_personalised(g, sdk);
      break;
    case SdkReport::consent_form_shown:
      g.can_load_ads = 1;
      break;
    case SdkReport::other:
      break;
  }
}

bool ini_promo(Globals& g, Platform& p) {
  // Offline this stays false, so a missing connection does not cause a restart.
  const bool restart = g.PROMO_Initialized == 0 && p.online();
  if (g.PROMO_Initialized != 0 && g.can_load_ads != 0) {
    Banner_create(g, p);
    AdSdk& sdk = p.ad_sdk();
    if (!sdk.interstitial_loaded()) sdk.interstitial_load();
    if (!sdk.openad_loaded()) ini_OpenAd(g, p);
  }
  // Runs after the creation above, so set-up ends with the banner hidden until show_banner.
  remove_banner(g, p);
  return restart;
}

bool intersitials_is_loaded(const Globals&, Platform& p) { return p.ad_sdk().interstitial_loaded(); }

void show_promo(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0) return;
  // With nothing loaded, this call only starts a load; a later call can show the result.
  if (intersitials_is_loaded(g, p))
    p.ad_sdk().interstitial_show();
  else
    p.ad_sdk().interstitial_load();
}

void Banner_create(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized != 0) create_banner(g, p.ad_sdk());
}

void show_banner(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0) return;
  if (Banner_is_created(g, p))
    p.ad_sdk().banner_show();
  else
    create_banner(g, p.ad_sdk());
}

bool Banner_is_created(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0) return false;
  const std::optional<double> height = p.ad_sdk().banner_height();
  // No height and a height of 0 both count as not created, so show_banner then creates one.
  return height && *height > 0;
}

void remove_banner(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized != 0) p.ad_sdk().banner_hide();
}

void ini_OpenAd(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0 || g.can_load_ads == 0) return;
  AdSdk& sdk = p.ad_sdk();
  if (!sdk.openad_loaded()) sdk.openad_load(g.is_landScape ? 0 : 1);
}

void show_OpenAd_splash(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0) return;
  AdSdk& sdk = p.ad_sdk();
  if (sdk.openad_loaded() && !sdk.ad_showing()) sdk.openad_show();
}

void show_OpenAd_resume(const Globals& g, Platform& p) {
  if (g.PROMO_Initialized == 0) return;
  AdSdk& sdk = p.ad_sdk();
  // The banner is hidden only once all three checks pass, so a resume that shows no advert leaves
  // it alone.
  if (sdk.openad_loaded() && e_is_playing(p) && !sdk.ad_showing()) {
    remove_banner(g, p);
    sdk.openad_show();
  }
}

}  // namespace murattal
