/*
 * Checks the advert code by the exact SDK calls it makes on a simulated platform. Each step
 * presets what the SDK will answer, runs one advert function, then compares the recorded calls,
 * arguments and order included, and often the flags in Globals as well. Those flags carry state
 * from one step to the next: PROMO_Initialized opens the advert operations and can_load_ads opens
 * loading, so most tests first bring them to a known value through ads_define, a consent report or
 * a direct assignment.
 */
#include "ads/ads.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sim/sim_platform.h"

namespace murattal {
namespace {

using Calls = std::vector<std::string>;

// A device on which ads_define has already run. With the default Android both flags start at 0,
// while a desktop system such as Linux starts them at 1, so the chosen OS decides whether advert
// operations do anything.
struct Phone {
  explicit Phone(OsType os = OsType::android, bool online = false) : sim(os, online, 0) {
    ads_define(g, sim, wait);
    sim.sdk().calls.clear();
  }
  // The calls made by one step.
  template <typename F>
  Calls calls_of(F&& step) {
    // Clearing first limits the result to this step's calls; the answers and the flags stay as
    // earlier steps left them.
    sim.sdk().calls.clear();
    step();
    return sim.sdk().calls;
  }
  Globals g;
  SplashWait wait;
  SimPlatform sim;
};

TEST(AdsDefine, FlagsTargetingAndInitialisationByOs) {
  struct Case {
    OsType os;
    // Expected value of both PROMO_Initialized and can_load_ads, which ads_define sets alike.
    int flags;
    Calls calls;
  };
  const Calls targeting{"child_directed 0", "under_age 0", "max_rating 3", "init"};
  Calls ios = {"tracking_available", "tracking_status", "tracking_request"};
  ios.insert(ios.end(), targeting.begin(), targeting.end());
  for (const Case& c : {Case{OsType::windows, 1, targeting}, Case{OsType::linux, 1, targeting},
                        Case{OsType::macos, 1, targeting}, Case{OsType::android, 0, targeting},
                        Case{OsType::ios, 0, ios}}) {
    SimPlatform sim(c.os, false, 0);
    // Set for every OS, so the lists without tracking calls also show that the other systems don't
    // ask even when tracking is available.
    sim.sdk().answers.tracking_available = 1;
    Globals g;
    // Starts from values that differ from the expected 0, 1000 and 0, so a field that ads_define
    // left alone would fail.
    SplashWait wait{5, 5, 1};
    ads_define(g, sim, wait);
    EXPECT_EQ(g.PROMO_Initialized, c.flags) << os_name(c.os);
    EXPECT_EQ(g.can_load_ads, c.flags);
    EXPECT_EQ(g.banner_is_bottom, 1);
    EXPECT_EQ(wait.time_promo_wait, 0);
    EXPECT_EQ(wait.time_promo_wait_max, 1000);
    EXPECT_EQ(wait.ads_shown, 0);
    EXPECT_EQ(sim.sdk().calls, c.calls) << os_name(c.os);
  }
}

TEST(AdsDefine, TrackingIsRequestedOnlyWhenAvailableAndNotAskedYet) {
  struct Case {
    int available, status;
    bool requested;
  };
  // The request needs available 1 and status 0; the other two rows each break one of these
  // conditions.
  for (const Case c : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 3, false}}) {
    SimPlatform sim(OsType::ios, false, 0);
    sim.sdk().answers.tracking_available = c.available;
    sim.sdk().answers.tracking_status = c.status;
    RequestAppTrack(sim);
    const auto& calls = sim.sdk().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "tracking_request"), c.requested ? 1 : 0);
  }
}

TEST(Consent, EveryPathOfTheStateMachine) {
  struct Step {
    // Empty stands for a report without a type, which must change nothing and call nothing.
    std::optional<SdkReport> report;
    int consent_status = 0, form_available = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int can_load_ads;
    // Calls of the final step alone; those of earlier steps are dropped.
    Calls last_calls;
  };
  using R = SdkReport;
  // For example, "required, shown" gets status 2, then a loaded form with form_available 1, and
  // can_load_ads turns 1 once the form was shown, with no call in that last step. With
  // form_available 0 the flag stays 0. The failure reports turn it to 1 too, but after a
  // non_personalised call.
  const std::vector<Case> cases{
      {"not required", {{R::init_finished}, {R::consent_info_updated, 1}}, 1,
       {"consent_status", "openad_loaded", "openad_load 1"}},
      {"required, shown", {{R::init_finished}, {R::consent_info_updated, 2}, {R::consent_form_loaded, 2, 1}, {R::consent_form_shown}}, 1, {}},
      {"required, no form", {{R::init_finished}, {R::consent_info_updated, 2}, {R::consent_form_loaded, 2, 0}}, 0,
       {"consent_form_available"}},
      {"update failed", {{R::init_finished}, {R::consent_info_failed}}, 1, {"non_personalised"}},
      {"form failed", {{R::init_finished}, {R::consent_info_updated, 2}, {R::consent_form_failed}}, 1, {"non_personalised"}},
      {"show failed", {{R::init_finished}, {R::consent_info_updated, 2}, {R::consent_form_loaded, 2, 1}, {R::consent_form_show_failed}}, 1,
       {"non_personalised"}},
      {"untyped and other", {{std::nullopt}, {R::other}}, 0, {}},
  };
  for (const Case& c : cases) {
    // A new phone for each case, as the flags would otherwise carry over.
    Phone p;
    Calls last;
    for (const Step& s : c.steps) {
      // The answers go in before the report because Consent_social queries them while handling it.
      p.sim.sdk().answers.consent_status = s.consent_status;
      p.sim.sdk().answers.form_available = s.form_available;
      last = p.calls_of([&] { Consent_social(p.g, p.sim, s.report); });
    }
    EXPECT_EQ(p.g.can_load_ads, c.can_load_ads) << c.name;
    EXPECT_EQ(last, c.last_calls) << c.name;
  }
}

TEST(Consent, InitialisationSetsTheFlagAndAsksForConsentInformation) {
  Phone p;
  EXPECT_EQ(p.calls_of([&] { Consent_social(p.g, p.sim, SdkReport::init_finished); }),
            Calls{"consent_update 3"});
  EXPECT_EQ(p.g.PROMO_Initialized, 1);
  // Being initialised does not permit loading yet; that waits for the consent outcome.
  EXPECT_EQ(p.g.can_load_ads, 0);
}

TEST(AdvertOperations, DoNothingWhileTheSdkIsNotInitialised) {
  Phone p;
  // All the operations run as one step, so a single empty list proves that none of them even
  // queries the SDK.
  const Calls none = p.calls_of([&] {
    show_promo(p.g, p.sim);
    Banner_create(p.g, p.sim);
    show_banner(p.g, p.sim);
    EXPECT_FALSE(Banner_is_created(p.g, p.sim));
    remove_banner(p.g, p.sim);
    ini_OpenAd(p.g, p.sim);
    show_OpenAd_splash(p.g, p.sim);
    show_OpenAd_resume(p.g, p.sim);
  });
  EXPECT_EQ(none, Calls{});
}

// The steps build on each other: answers set for one stay in force for the next, so their order
// matters.
TEST(AdvertOperations, ConditionsOnceInitialised) {
  Phone p(OsType::linux);
  auto& a = p.sim.sdk().answers;
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(p.calls_of([&] { show_promo(p.g, p.sim); }), (Calls{"interstitial_loaded", "interstitial_load"}));
  a.interstitial_loaded = 1;
  EXPECT_EQ(p.calls_of([&] { show_promo(p.g, p.sim); }), (Calls{"interstitial_loaded", "interstitial_show"}));
  EXPECT_EQ(p.calls_of([&] { show_banner(p.g, p.sim); }), (Calls{"banner_height", "banner_create 6 bottom"}));
  // A height of 0 led to creating the banner; a non-zero one means it exists and is just shown.
  a.banner_height = 50;
  EXPECT_EQ(p.calls_of([&] { show_banner(p.g, p.sim); }), (Calls{"banner_height", "banner_show"}));
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_splash(p.g, p.sim); }), Calls{"openad_loaded"});
  a.openad_loaded = 1;
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_splash(p.g, p.sim); }), (Calls{"openad_loaded", "ad_showing", "openad_show"}));
  // An advert already on screen stops the show call even though one is loaded.
  a.ad_showing = 1;
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_splash(p.g, p.sim); }), (Calls{"openad_loaded", "ad_showing"}));
  a.openad_loaded = 0;
  // With loading barred, ini_OpenAd returns before asking whether an advert is loaded.
  p.g.can_load_ads = 0;
  EXPECT_EQ(p.calls_of([&] { ini_OpenAd(p.g, p.sim); }), Calls{});
  p.g.can_load_ads = 1;
  // Turns the load argument to 0; the consent and ini_promo tests leave this flag alone and expect
  // 1.
  p.g.is_landScape = true;
  EXPECT_EQ(p.calls_of([&] { ini_OpenAd(p.g, p.sim); }), (Calls{"openad_loaded", "openad_load 0"}));
}

TEST(AdvertOperations, ResumeAdvertOnlyWhileTheNativePlayerPlays) {
  Phone p(OsType::android);
  // Set by hand, since ads_define leaves it at 0 on Android and the call would end before any
  // query.
  p.g.PROMO_Initialized = 1;
  p.sim.sdk().answers.openad_loaded = 1;
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_resume(p.g, p.sim); }), (Calls{"openad_loaded"}));
  p.sim.playback().open(std::string(MURATTAL_TEST_DIR) + "/fixtures/two_seconds.ogg");
  p.sim.playback().play();
  // The banner is hidden before the advert opens. Before playback and after the pause, the
  // sequence stops at the first query.
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_resume(p.g, p.sim); }),
            (Calls{"openad_loaded", "ad_showing", "banner_hide", "openad_show"}));
  p.sim.playback().pause();
  EXPECT_EQ(p.calls_of([&] { show_OpenAd_resume(p.g, p.sim); }), (Calls{"openad_loaded"}));
}

TEST(IniPromo, RestartsOnlyWithoutSdkWhileOnline) {
  struct Case {
    int promo, can_load;
    bool online, restart;
    Calls calls;
  };
  // The repeated openad_loaded is part of the expected sequence, so adding or dropping even a
  // query in ini_promo fails here.
  const Calls preload{"banner_create 6 bottom", "interstitial_loaded", "interstitial_load",
                      "openad_loaded", "openad_loaded", "openad_load 1", "banner_hide"};
  // With promo 0, being online gives a restart and being offline gives none, both without SDK
  // calls. With promo 1 there is no restart: can_load 0 just hides the banner, and can_load 1
  // preloads first and hides it last.
  for (const Case& c : {Case{0, 0, true, true, {}}, Case{0, 0, false, false, {}},
                        Case{1, 0, true, false, {"banner_hide"}}, Case{1, 1, true, false, preload}}) {
    Phone p(OsType::android, c.online);
    p.g.PROMO_Initialized = c.promo;
    p.g.can_load_ads = c.can_load;
    // Captured by reference because calls_of hands back the calls, not the step's own result.
    bool restart = false;
    EXPECT_EQ(p.calls_of([&] { restart = ini_promo(p.g, p.sim); }), c.calls);
    EXPECT_EQ(restart, c.restart);
  }
}

}  // namespace
}  // namespace murattal
