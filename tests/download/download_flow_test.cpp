// The archive download of the main object on the simulated platform, with the
// real unpacking: the delayed request, the event steps, the size check, success,
// failures and the events that are ignored.
#include "download/download.h"

#include <gtest/gtest.h>

#include "app/harness.h"
#include "catalogue/catalogue.h"
#include "platform/net/zip_unpacker.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

const std::string kCannotStart(kCannotStartMessage), kError(kDownloadErrorMessage);

struct Download : Harness {
  ZipUnpacker unzip{ZipUnpacker::Mode::in_call};
  TempFolder host;  // where the server's archives are made

  Download() : Harness(OsType::linux, true) {
    sim.use_unzipper(unzip);
    to_main_menu();
  }
  Globals& g() { return app.g; }
  // The first two songs of the group, in an archive whose size becomes the
  // group's expected size.
  fs::path archive(int group) {
    std::vector<test::ZipItem> items;
    for (int k = 0; k < 2; ++k)
      items.push_back({song_path(g(), g().songer_i_start[group] + k), test::song_bytes(k)});
    const fs::path file = host / ("part" + std::to_string(group + 1) + ".zip");
    g().fileSize[group] = static_cast<int>(test::make_zip(file, items).size());
    return file;
  }
  bool song_present(int group, int k) { return fs::exists(dir() / song_path(g(), g().songer_i_start[group] + k)); }
  bool archive_kept() { return fs::exists(dir() / "temp.zip"); }
  // Starts a download of the group and runs to its request.
  void start_and_request(int group) {
    start_download(m(), sim, group);
    frames(kRequestDelayFrames);
  }
  void event(int id, int status, std::optional<double> done, std::optional<double> total) {
    sim.http_event({id, status, done, total, {}});
    frames(1);
  }
};

TEST(DownloadStart, StartStepsAndTheRequestOfTheStartedGroup) {
  Download h;
  h.sim.set_power_saving(true);
  start_download(h.m(), h.sim, 1);
  EXPECT_FALSE(h.sim.power_saving());
  EXPECT_EQ(h.m().downloading, 1);
  EXPECT_EQ(h.m().current_artist, 1);
  EXPECT_EQ(h.m().download_artist, 1);
  h.frames(kRequestDelayFrames - 1);
  EXPECT_TRUE(h.sim.sim_http().requests().empty());
  // The all-groups entry of the group selection changes current_artist meanwhile.
  h.m().current_artist = -1;
  h.frames(1);
  ASSERT_EQ(h.sim.sim_http().requests().size(), 1u);
  const SimHttp::Request& r = h.sim.sim_http().requests()[0];
  EXPECT_EQ(r.url, "http://127.0.0.1:8714/part2.zip");
  EXPECT_EQ(r.file, "temp.zip");
  EXPECT_EQ(r.dir, h.dir());
  EXPECT_EQ(h.m().http_return, 1);
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], -1);
}

TEST(DownloadFinish, UnpacksRestartsOnTheMainMenuFromAnyScreen) {
  struct Case {
    Screen screen;
    int interstitial_loaded;
  };
  for (const Case c : {Case{Screen::all_song, 0}, Case{Screen::select_artist, 1}, Case{Screen::main, 1}}) {
    Download h;
    h.sim.sdk().answers.interstitial_loaded = c.interstitial_loaded;
    const fs::path zip = h.archive(0);
    h.start_and_request(0);
    h.m().state = c.screen;
    h.event(1, HttpEvent::kInProgress, 50, 200);
    EXPECT_DOUBLE_EQ(h.m().ratio_download, 0.25);
    const int restarts = h.app.scene_restarts;
    ASSERT_TRUE(h.sim.http_finish(1, zip));
    h.frames(1);  // the finished event: the archive is unpacked before the next frame
    EXPECT_EQ(h.m().unpacking, 1);
    EXPECT_EQ(h.m().lc_path, "temp.zip");
    EXPECT_DOUBLE_EQ(h.m().ratio_download, 1);
    h.frames(1);  // the unpacking's result: success, restart
    EXPECT_EQ(h.app.scene_restarts, restarts + 1) << c.screen;
    EXPECT_EQ(h.m().state, Screen::main);
    EXPECT_EQ(h.m().downloading, 0);
    EXPECT_TRUE(h.song_present(0, 0));
    EXPECT_TRUE(h.song_present(0, 1));
    EXPECT_FALSE(h.archive_kept());
    EXPECT_TRUE(h.sim.messages().empty());
    EXPECT_EQ(h.count_calls("interstitial_show"), c.interstitial_loaded) << c.screen;
    EXPECT_EQ(h.count_calls("interstitial_load") > 0, true);
  }
}

TEST(DownloadFinish, SizeCheckUsesTheStartedGroup) {
  struct Case {
    int size_delta;  // expected size minus the archive's size
    bool accepted;
  };
  for (const Case c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
    Download h;
    const fs::path zip = h.archive(1);
    h.g().fileSize[1] += c.size_delta;
    h.start_and_request(1);
    // A song opened from a playlist moves current_artist to a group of any size.
    h.m().current_artist = 0;
    h.g().fileSize[0] = 0;
    ASSERT_TRUE(h.sim.http_finish(1, zip));
    h.frames(2);
    EXPECT_EQ(h.song_present(1, 0), c.accepted) << c.size_delta;
    EXPECT_EQ(h.archive_kept(), !c.accepted) << c.size_delta;
    EXPECT_EQ(h.sim.messages(), c.accepted ? std::vector<std::string>{} : std::vector{kError});
    EXPECT_EQ(h.m().state, Screen::main);
    EXPECT_EQ(h.m().downloading, 0);
  }
}

// A server or a script may report the end twice: the archive is unpacked once.
TEST(DownloadFinish, ASecondFinishedEventWhileUnpackingStartsNoSecondUnpacking) {
  Download h;
  const fs::path zip = h.archive(0);
  h.start_and_request(0);
  const auto size = static_cast<double>(fs::file_size(zip));
  ASSERT_TRUE(h.sim.http_finish(1, zip));
  h.sim.http_event({1, HttpEvent::kFinished, size, size, {}});
  const int restarts = h.app.scene_restarts;
  h.frames(1);  // both finished events in one frame
  EXPECT_EQ(h.m().unpacking, 1);
  EXPECT_EQ(h.m().unzip_request, 1);
  h.frames(1);
  EXPECT_EQ(h.app.scene_restarts, restarts + 1);
  EXPECT_TRUE(h.song_present(0, 1));
  EXPECT_TRUE(h.sim.messages().empty());
}

TEST(DownloadEnd, FailuresEndTheDownloadWithAMessageAndARestart) {
  struct Case {
    const char* what;
    int id, status;
    std::string message;
  };
  const Case cases[] = {
      {"progress of another request", 7, HttpEvent::kInProgress, kCannotStart},
      {"end of another request", 7, HttpEvent::kFinished, kCannotStart},
      {"failed request", 1, HttpEvent::kFailed, kError},
      {"finished without a file", 1, HttpEvent::kFinished, kError},
  };
  for (const Case& c : cases) {
    Download h;
    h.start_and_request(0);
    h.m().state = Screen::all_song;
    const int restarts = h.app.scene_restarts;
    h.event(c.id, c.status, 10, 100);
    EXPECT_EQ(h.sim.messages(), std::vector{c.message}) << c.what;
    EXPECT_EQ(h.app.scene_restarts, restarts + 1) << c.what;
    EXPECT_EQ(h.m().state, Screen::main) << c.what;
    EXPECT_EQ(h.m().downloading, 0) << c.what;
  }
}

TEST(DownloadEnd, AnArchiveWithNothingUsableEndsWithTheError) {
  Download h;
  const fs::path zip = h.host / "bad.zip";
  h.g().fileSize[0] = static_cast<int>(
      test::make_zip(zip, {{"../evil.ogg", "x"}, {"part2/001.ogg", "y"}, {"part1/link", "/etc/passwd", S_IFLNK | 0777}})
          .size());
  h.start_and_request(0);
  ASSERT_TRUE(h.sim.http_finish(1, zip));
  h.frames(2);
  EXPECT_EQ(h.sim.messages(), std::vector{kError});
  EXPECT_EQ(h.m().downloading, 0);
  EXPECT_TRUE(h.archive_kept());
  EXPECT_FALSE(fs::exists(h.dir() / "part2"));
  EXPECT_FALSE(fs::exists(h.dir().parent_path() / "evil.ogg"));
}

TEST(DownloadProgress, ChangesNothingButTheRatio) {
  struct Step {
    std::optional<double> done, total;
    double ratio;  // afterwards
  };
  Download h;
  h.start_and_request(0);
  h.m().state = Screen::all_song;
  const Step steps[] = {
      {30, 120, 0.25},
      {60, std::nullopt, 0.25},  // no total: the ratio stays
      {std::nullopt, 100, 0.25},
      {10, 0, 0.25},             // a total of 0 gives no ratio
      {90, 120, 0.75},
  };
  for (const Step& s : steps) {
    h.event(1, HttpEvent::kInProgress, s.done, s.total);
    EXPECT_DOUBLE_EQ(h.m().ratio_download, s.ratio);
    EXPECT_EQ(h.m().downloading, 1);
    EXPECT_EQ(h.m().state, Screen::all_song);
    EXPECT_EQ(h.app.scene_restarts, 0);
    EXPECT_TRUE(h.sim.messages().empty());
  }
  EXPECT_DOUBLE_EQ(h.m().size_downloaded, 90);
  EXPECT_DOUBLE_EQ(h.m().size_of_file, 120);
}

TEST(DownloadIgnored, OfflineOrCancelledEventsAreLost) {
  struct Case {
    const char* what;
    bool cancel_in_wait;
    bool offline;
  };
  for (const Case c : {Case{"cancel during the wait", true, false}, Case{"offline at completion", false, true}}) {
    Download h;
    const fs::path zip = h.archive(0);
    start_download(h.m(), h.sim, 0);
    h.frames(10);
    if (c.cancel_in_wait) h.m().downloading = 0;  // what the cancel button does to the download
    h.frames(kRequestDelayFrames - 10);
    EXPECT_EQ(h.sim.sim_http().requests().size(), 1u) << c.what;  // the request is sent anyway
    if (c.offline) h.sim.set_online(false);
    h.event(1, HttpEvent::kInProgress, 5, 10);
    ASSERT_TRUE(h.sim.http_finish(1, zip));
    h.frames(3);
    EXPECT_EQ(h.m().downloading, c.cancel_in_wait ? 0 : 1) << c.what;
    EXPECT_DOUBLE_EQ(h.m().ratio_download, 0) << c.what;
    EXPECT_EQ(h.m().unpacking, 0) << c.what;
    EXPECT_TRUE(h.archive_kept()) << c.what;  // written, never unpacked nor deleted
    EXPECT_FALSE(h.song_present(0, 0)) << c.what;
    EXPECT_EQ(h.app.scene_restarts, 0) << c.what;
    EXPECT_TRUE(h.sim.messages().empty()) << c.what;
  }
}

TEST(DownloadSecondStart, TheFirstRequestDrivesTheOverlayUntilTheSecondIsSent) {
  Download h;
  h.start_and_request(0);
  start_download(h.m(), h.sim, 1);
  h.frames(kRequestDelayFrames / 2);
  h.event(1, HttpEvent::kInProgress, 1, 4);
  EXPECT_DOUBLE_EQ(h.m().ratio_download, 0.25);
  EXPECT_EQ(h.m().download_artist, 1);
  h.frames(kRequestDelayFrames / 2);
  ASSERT_EQ(h.sim.sim_http().requests().size(), 2u);
  EXPECT_EQ(h.sim.sim_http().requests()[1].url, "http://127.0.0.1:8714/part2.zip");
  EXPECT_EQ(h.m().http_return, 2);
  h.event(1, HttpEvent::kInProgress, 2, 4);
  EXPECT_EQ(h.sim.messages(), std::vector{kCannotStart});
  EXPECT_EQ(h.m().downloading, 0);
}

}  // namespace
}  // namespace murattal::testing
