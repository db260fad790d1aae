// The splash wait on the desktop and phone paths, and what the two restarts keep.
#include <gtest/gtest.h>

#include "harness.h"

namespace murattal::testing {
namespace {

TEST(Startup, BuildsTheCatalogueAndTables) {
  Harness h;
  h.frames(1);
  EXPECT_EQ(h.app.start_op.i, 80);
  EXPECT_EQ(h.app.g.max_song, 79);
  EXPECT_EQ(h.app.g.max_artist, 3);
  EXPECT_EQ(h.app.g.server, std::string(kServer));
  EXPECT_EQ(h.app.g.play_list_history.height(), 80);
  EXPECT_EQ(h.app.g.fav.size(), 80u);
  EXPECT_TRUE(std::filesystem::exists(h.dir() / "history.file"));
}

TEST(Startup, DesktopRequestsTheAdvertOnUpdate101AndMovesOn161) {
  Harness h;
  // The steps add up as 100 + 1 + 59 + 1 = 161, so both the advert request and the scene change
  // are checked one update before they are due and again on the update itself.
  h.frames(100);
  EXPECT_EQ(h.count_calls("openad_loaded"), 0);
  h.frames(1);
  EXPECT_EQ(h.count_calls("openad_loaded"), 1);
  EXPECT_EQ(h.app.start_op.ads_shown, 1);
  h.frames(59);
  EXPECT_EQ(h.app.scene, Scene::splash);
  EXPECT_EQ(h.count_calls("openad_loaded"), 1);  // at most once per start-up
  h.frames(1);
  EXPECT_EQ(h.app.scene, Scene::main);
  EXPECT_EQ(h.app.start_op.time_promo_wait, 161);
}

TEST(Startup, PhoneMovesAsSoonAsTheSdkReportsLate) {
  Harness h(OsType::android);
  h.frames(500);
  // The report arrives after 500 updates, well past the desktop's 161 and short of the 1000 at
  // which the phone stops waiting, so only the report can explain the move on the next frame.
  h.app.post(SdkEvent{SdkReport::init_finished});
  h.frames(1);
  EXPECT_EQ(h.app.scene, Scene::main);
  EXPECT_EQ(h.app.start_op.ads_shown, 1);
  EXPECT_EQ(h.count_calls("openad_loaded"), 1);  // consent is not settled: no pre-loading
}

TEST(Startup, PhoneWithoutSdkGivesUpAfterOneThousandUpdates) {
  Harness h(OsType::android);
  h.frames(999);
  EXPECT_EQ(h.app.scene, Scene::splash);
  h.frames(1);
  EXPECT_EQ(h.app.scene, Scene::main);
  EXPECT_EQ(h.count_calls("openad_loaded"), 0);
  EXPECT_EQ(h.app.app_restarts, 0);  // offline: the app goes on without adverts
}

TEST(Startup, OnlineWithoutSdkRestartsTheApplicationToTryAgain) {
  Harness h(OsType::android, true);
  // The same 1000 updates that lead an offline phone to the main scene lead an online one back to
  // the splash, where init is called a second time.
  h.frames(1000);
  EXPECT_EQ(h.app.app_restarts, 1);
  EXPECT_EQ(h.app.scene, Scene::splash);
  EXPECT_EQ(h.count_calls("init"), 2);
  // Going offline is what ends the cycle: the second wait also lasts 1000 updates, then the main
  // scene opens and the restart count stays at 1.
  h.sim.set_online(false);
  h.frames(1000);
  EXPECT_EQ(h.app.scene, Scene::main);
  EXPECT_EQ(h.app.app_restarts, 1);
}

TEST(Restarts, MainSceneKeepsGlobalsApplicationSetsThemAfresh) {
  Harness h;
  h.to_main_menu();
  h.tap(100, 600);  // recently played: sets previous_state
  ASSERT_EQ(h.app.g.previous_state, Screen::history_latest);
  // This value tells the two restarts apart: the scene restart leaves it at 1, the application
  // restart brings it back to 0.
  h.app.g.fav[3] = 1;  // in memory only, never written
  h.app.restart_main_scene();
  h.frames(1);
  EXPECT_EQ(h.app.scene_restarts, 1);
  EXPECT_EQ(h.m().state, Screen::main);
  EXPECT_EQ(h.app.g.previous_state, Screen::history_latest);
  EXPECT_EQ(h.app.g.fav[3], 1);

  h.app.restart_application();
  h.frames(1);
  EXPECT_EQ(h.app.app_restarts, 1);
  EXPECT_EQ(h.app.scene, Scene::splash);
  // The main object is gone until the splash wait, counted again from 0, has run its course.
  EXPECT_FALSE(h.app.main.has_value());
  EXPECT_EQ(h.app.g.previous_state, Screen::none);
  EXPECT_EQ(h.app.g.fav[3], 0);  // read back from the (absent) file
  EXPECT_EQ(h.app.start_op.time_promo_wait, 0);
}

TEST(Restarts, CreationRunsAtTheEndOfTheRequestingFrame) {
  Harness h;
  h.frames(160);
  EXPECT_FALSE(h.app.main.has_value());
  h.frames(1);
  ASSERT_TRUE(h.app.main.has_value());
  EXPECT_EQ(h.m().MainSC, 0);  // created, not yet drawn
  EXPECT_EQ(h.m().slide.ysli, 200);
  h.frames(1);
  EXPECT_NEAR(h.m().MainSC, 0.05, 1e-9);
  EXPECT_NEAR(h.m().slide._y_slide, 556, 1e-9);
}

}  // namespace
}  // namespace murattal::testing
