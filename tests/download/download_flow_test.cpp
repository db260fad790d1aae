// The archive download of the main object on the simulated platform, with the
// real unpacking or a hand-driven one: the delayed request, the event steps, the
// size check, success, failures, retries of a cut body, the cancel and the
// restarts that end a download, and the group's files on disk.
#include "download/download.h"

#include <gtest/gtest.h>

#include "app/harness.h"
#include "catalogue/catalogue.h"
#include "platform/net/zip_unpacker.h"
#include "store/archive.h"
#include "store/resume_record.h"
#include "store/store_test_util.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;

const std::string kError(kDownloadErrorMessage);

// An unpacker the test drives: it records each request and cancel, and the test
// posts the progress and the end.
struct ManualUnzipper final : Unzipper {
  std::shared_ptr<EventSink> sink;
  std::vector<UnzipRequest> requests;
  std::vector<int> cancelled;
  void attach(std::shared_ptr<EventSink> s) override { sink = std::move(s); }
  int unzip(const UnzipRequest& r) override {
    requests.push_back(r);
    return static_cast<int>(requests.size());
  }
  void cancel(int id) override { cancelled.push_back(id); }
};

struct Download : Harness {
  ZipUnpacker unzip{ZipUnpacker::Mode::in_call};
  TempFolder host;  // where the server's archives are made

  explicit Download(Unzipper* unpacker = nullptr) : Harness(OsType::linux, true) {
    sim.use_unzipper(unpacker ? *unpacker : unzip);
    to_main_menu();
  }
  Globals& g() { return app.g; }
  std::string song(int group, int k) { return song_path(g(), g().songer_i_start[group] + k); }
  int songs(int group) { return g().songer_i_end[group] - g().songer_i_start[group]; }
  // Every song of the group, in an archive whose size becomes the group's
  // expected size; `leave_out` songs at the end are missing from it. Song k has
  // 1000 + 100 k bytes.
  fs::path archive(int group, int leave_out = 0) {
    std::vector<test::ZipItem> items;
    for (int k = 0; k + leave_out < songs(group); ++k)
      items.push_back({song(group, k), test::song_bytes(k, 1000 + 100 * static_cast<std::size_t>(k))});
    const fs::path file = host / ("part" + std::to_string(group + 1) + ".zip");
    g().fileSize[group] = static_cast<int>(test::make_zip(file, items).size());
    return file;
  }
  bool song_present(int group, int k) { return fs::exists(dir() / song(group, k)); }
  bool group_present(int group) {
    for (int k = 0; k < songs(group); ++k)
      if (!song_present(group, k)) return false;
    return true;
  }
  fs::path archive_on_disk(int group) { return dir() / archive_file(g(), group); }
  // Starts a download of the group and runs to its request.
  void start_and_request(int group) {
    start_download(m(), sim, group);
    frames(kRequestDelayFrames);
  }
  const std::vector<SimHttp::Request>& requests() { return sim.sim_http().requests(); }
  void event(int id, int status, std::optional<double> done, std::optional<double> total) {
    sim.http_event({id, status, done, total, {}, {}});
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
  EXPECT_TRUE(h.requests().empty());
  // The all-groups entry of the group selection changes current_artist meanwhile.
  h.m().current_artist = -1;
  h.frames(1);
  ASSERT_EQ(h.requests().size(), 1u);
  const SimHttp::Request& r = h.requests()[0];
  EXPECT_EQ(r.url, "http://127.0.0.1:8714/part2.zip");
  EXPECT_EQ(r.file, "part2.zip");
  EXPECT_EQ(r.dir, h.dir());
  EXPECT_EQ(r.from, 0u);
  EXPECT_EQ(h.m().http_return, 1);
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], -1);
}

// A second start of the same group goes on with the first; one of another group
// cancels it, and only the new request counts from then on.
TEST(DownloadStart, ASecondStartOfAnotherGroupCancelsTheFirst) {
  Download h;
  const fs::path zip = h.archive(1);
  h.start_and_request(0);
  start_download(h.m(), h.sim, 0);
  h.frames(kRequestDelayFrames);
  EXPECT_EQ(h.requests().size(), 1u);
  start_download(h.m(), h.sim, 1);
  EXPECT_TRUE(h.requests()[0].cancelled);
  h.event(1, HttpEvent::kInProgress, 1, 4);  // already on its way when cancelled
  EXPECT_DOUBLE_EQ(h.m().ratio_download, 0);
  h.frames(kRequestDelayFrames);
  ASSERT_EQ(h.requests().size(), 2u);
  EXPECT_EQ(h.requests()[1].url, "http://127.0.0.1:8714/part2.zip");
  h.event(1, HttpEvent::kFailed, 2, 4);
  EXPECT_EQ(h.m().downloading, 1);
  ASSERT_TRUE(h.sim.http_finish(2, zip));
  h.frames(2);
  EXPECT_TRUE(h.group_present(1));
  EXPECT_TRUE(h.sim.messages().empty());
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
    EXPECT_EQ(h.m().lc_path, "part1.zip");
    EXPECT_DOUBLE_EQ(h.m().ratio_download, 1);
    h.frames(1);  // the unpacking's result: success, restart
    EXPECT_EQ(h.app.scene_restarts, restarts + 1) << c.screen;
    EXPECT_EQ(h.m().state, Screen::main);
    EXPECT_EQ(h.m().downloading, 0);
    EXPECT_TRUE(h.group_present(0));
    EXPECT_FALSE(fs::exists(h.archive_on_disk(0)));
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
    EXPECT_EQ(h.group_present(1), c.accepted) << c.size_delta;
    EXPECT_FALSE(fs::exists(h.archive_on_disk(1))) << c.size_delta;  // unpacked, or of no use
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
  h.sim.http_event({1, HttpEvent::kFinished, size, size, {}, {}});
  const int restarts = h.app.scene_restarts;
  h.frames(1);  // both finished events in one frame
  EXPECT_EQ(h.m().unpacking, 1);
  EXPECT_EQ(h.m().unzip_request, 1);
  h.frames(1);
  EXPECT_EQ(h.app.scene_restarts, restarts + 1);
  EXPECT_TRUE(h.group_present(0));
  EXPECT_TRUE(h.sim.messages().empty());
}

// An archive left whole on disk (the run ended while unpacking it) is unpacked
// at the next download of its group, with no request.
TEST(DownloadFinish, AWholeArchiveOnDiskIsUnpackedWithoutARequest) {
  Download h;
  fs::copy_file(h.archive(2), h.archive_on_disk(2));
  h.start_and_request(2);
  EXPECT_TRUE(h.requests().empty());
  h.frames(1);
  EXPECT_TRUE(h.group_present(2));
  EXPECT_FALSE(fs::exists(h.archive_on_disk(2)));
  EXPECT_TRUE(h.sim.messages().empty());
}

// What really happened is reported: an unpacking that wrote only part of the
// group (a full disk, a song missing from the archive, nothing usable) ends
// with the error, never with success.
TEST(DownloadEnd, AnUnpackingThatLeavesTheGroupIncompleteIsAnError) {
  struct Case {
    const char* what;
    int leave_out;           // songs missing from the archive
    std::uint64_t disk_room; // bytes a file may grow to, 0 for no limit
  };
  const Case cases[] = {
      {"a song missing from the archive", 1, 0},
      {"a disk that fills half-way", 0, 2000},  // the first songs fit, the later ones do not
  };
  for (const Case& c : cases) {
    Download h;
    const fs::path zip = h.archive(0, c.leave_out);
    h.start_and_request(0);
    ASSERT_TRUE(h.sim.http_finish(1, zip));
    {
      std::optional<test::DiskFull> full;
      if (c.disk_room != 0) full.emplace(c.disk_room);
      h.frames(1);
    }
    h.frames(1);
    EXPECT_EQ(h.sim.messages(), std::vector{kError}) << c.what;
    EXPECT_EQ(h.m().downloading, 0) << c.what;
    EXPECT_EQ(h.m().state, Screen::main) << c.what;
    EXPECT_FALSE(h.group_present(0)) << c.what;
    EXPECT_FALSE(fs::exists(h.archive_on_disk(0))) << c.what;
    const auto& log = h.app.notices.log_lines;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return test::has(l, "part1.zip"); }))
        << c.what;
  }
}

TEST(DownloadEnd, FailuresEndTheDownloadWithAMessageAndARestart) {
  struct Case {
    const char* what;
    HttpFailure failure;
    bool finished;
  };
  const Case cases[] = {
      {"HTTP 404", {HttpFailure::Reason::http_status, 404, "HTTP 404"}, false},
      {"connection refused", {HttpFailure::Reason::transfer, 7, "Couldn't connect to server"}, false},
      {"a body past its bound", {HttpFailure::Reason::too_large, 0, "the body runs past 99 bytes"}, false},
      {"finished without a file", {}, true},
  };
  for (const Case& c : cases) {
    Download h;
    h.start_and_request(0);
    h.m().state = Screen::all_song;
    const int restarts = h.app.scene_restarts;
    h.sim.http_event({1, c.finished ? HttpEvent::kFinished : HttpEvent::kFailed, 10, 100, {}, c.failure});
    h.frames(1);
    EXPECT_EQ(h.sim.messages(), std::vector{kError}) << c.what;
    EXPECT_EQ(h.app.scene_restarts, restarts + 1) << c.what;
    EXPECT_EQ(h.m().state, Screen::main) << c.what;
    EXPECT_EQ(h.m().downloading, 0) << c.what;
    EXPECT_EQ(h.requests().size(), 1u) << c.what;  // not asked again
    ASSERT_EQ(h.app.notices.log_lines.size(), 1u) << c.what;
    if (!c.finished) {
      EXPECT_TRUE(test::has(h.app.notices.log_lines[0], c.failure.text)) << c.what;
    }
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
  EXPECT_FALSE(fs::exists(h.archive_on_disk(0)));
  EXPECT_FALSE(fs::exists(h.dir() / "part2"));
  EXPECT_FALSE(fs::exists(h.dir().parent_path() / "evil.ogg"));
}

// A cut body is asked again by itself, continuing its partial file, after 1, 2
// and 4 seconds; the fourth cut ends with the message, and the next start
// continues from where the last cut left the file.
TEST(DownloadRetry, ACutBodyIsAskedAgainThreeTimesThenTheNextStartResumes) {
  Download h;
  const fs::path zip = h.archive(0);
  const auto size = fs::file_size(zip);
  h.start_and_request(0);
  const int waits[] = {kFrameRate, 2 * kFrameRate, 4 * kFrameRate};
  for (int k = 0; k < kCutRetries; ++k) {
    const std::uint64_t at = size * static_cast<std::uint64_t>(k + 1) / 5;
    ASSERT_TRUE(h.sim.http_cut(k + 1, zip, at));
    h.frames(1);
    EXPECT_EQ(h.m().downloading, 1);
    EXPECT_TRUE(h.sim.messages().empty());
    h.frames(waits[k] - 1);
    EXPECT_EQ(h.requests().size(), static_cast<std::size_t>(k + 1)) << "asked again too soon";
    h.frames(1);
    ASSERT_EQ(h.requests().size(), static_cast<std::size_t>(k + 2));
    EXPECT_EQ(h.requests().back().from, at);
    EXPECT_EQ(h.m().http_return, k + 2);
  }
  ASSERT_TRUE(h.sim.http_cut(4, zip, size * 4 / 5));
  h.frames(1);
  EXPECT_EQ(h.sim.messages(), std::vector{kError});
  EXPECT_EQ(h.m().downloading, 0);
  EXPECT_TRUE(fs::exists(partial_path(h.archive_on_disk(0))));  // kept for the next start
  h.frames(10);
  h.start_and_request(0);
  ASSERT_EQ(h.requests().size(), 5u);
  EXPECT_EQ(h.requests().back().from, size * 4 / 5);
  ASSERT_TRUE(h.sim.http_finish(5, zip));
  h.frames(2);
  EXPECT_TRUE(h.group_present(0));
  EXPECT_FALSE(fs::exists(partial_path(h.archive_on_disk(0))));
  EXPECT_FALSE(fs::exists(record_path(h.archive_on_disk(0))));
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

// Only the download's own request counts: another request's events, whatever
// they say, change nothing, and the network status going off never drops one.
TEST(DownloadEvents, OnlyTheCurrentRequestCountsWhateverTheNetworkStatus) {
  Download h;
  const fs::path zip = h.archive(0);
  h.start_and_request(0);
  h.m().state = Screen::all_song;
  for (const int status : {HttpEvent::kInProgress, HttpEvent::kFinished, HttpEvent::kFailed})
    h.event(7, status, 10, 20);
  EXPECT_EQ(h.m().downloading, 1);
  EXPECT_DOUBLE_EQ(h.m().ratio_download, 0);
  EXPECT_TRUE(h.sim.messages().empty());
  EXPECT_EQ(h.app.scene_restarts, 0);
  h.sim.set_online(false);  // a blink of the network status as the archive ends
  ASSERT_TRUE(h.sim.http_finish(1, zip));
  h.frames(1);
  h.sim.set_online(true);
  h.frames(1);
  EXPECT_TRUE(h.group_present(0));
  EXPECT_EQ(h.app.scene_restarts, 1);
  EXPECT_TRUE(h.sim.messages().empty());
}

// A cancel ends the download for real: in the wait no request is sent, during
// the transfer the request is cancelled, during the unpacking the unpacking is;
// whatever of it still arrives never reaches the screen.
TEST(DownloadCancel, NothingOfACancelledDownloadReachesTheScreen) {
  enum class When { wait, transfer, unpacking };
  for (const When when : {When::wait, When::transfer, When::unpacking}) {
    ManualUnzipper unpacker;
    Download h(&unpacker);
    const fs::path zip = h.archive(0);
    start_download(h.m(), h.sim, 0);
    h.m().state = Screen::all_song;
    if (when != When::wait) h.frames(kRequestDelayFrames);
    if (when == When::unpacking) {
      ASSERT_TRUE(h.sim.http_finish(1, zip));
      h.frames(1);
      ASSERT_EQ(h.m().unpacking, 1);
    }
    const int loads = h.count_calls("interstitial_load");
    cancel_download(h.m(), h.sim);
    EXPECT_TRUE(h.sim.power_saving());
    h.frames(kRequestDelayFrames);
    const bool sent = when != When::wait;
    EXPECT_EQ(h.requests().size(), sent ? 1u : 0u);
    if (sent) {
      EXPECT_EQ(h.requests()[0].cancelled, when == When::transfer);
      h.event(1, HttpEvent::kInProgress, 5, 10);
      ASSERT_TRUE(h.sim.http_finish(1, zip));
      h.frames(1);
    }
    if (when == When::unpacking) {
      EXPECT_EQ(unpacker.cancelled, std::vector{1});
      unpacker.sink->post_unzip({1, UnzipEvent::kFinished, 1, 1, 0, 0, 0, 0});  // nothing unpacked
      h.frames(1);
    }
    EXPECT_EQ(unpacker.requests.size(), when == When::unpacking ? 1u : 0u);
    EXPECT_EQ(h.m().downloading, 0);
    EXPECT_EQ(h.m().state, Screen::all_song);
    EXPECT_EQ(h.app.scene_restarts, 0);
    EXPECT_TRUE(h.sim.messages().empty());
    EXPECT_EQ(h.count_calls("interstitial_load"), loads);
  }
}

// The overlay's unpacking phase: its own title and progress, and a cancel that
// stops the unpacking; a download started afterwards is not lost to the first
// unpacking's end.
TEST(DownloadUnpacking, ThePhaseShowsItsProgressAndANewDownloadSurvivesTheOldEnd) {
  ManualUnzipper unpacker;
  Download h(&unpacker);
  const fs::path zip = h.archive(0);
  h.m().state = Screen::all_song;
  h.start_and_request(0);
  ASSERT_TRUE(h.sim.http_finish(1, zip));
  h.frames(1);
  ASSERT_EQ(unpacker.requests.size(), 1u);
  const UnzipRequest& r = unpacker.requests[0];
  EXPECT_EQ(r.archive, h.archive_on_disk(0));
  EXPECT_EQ(r.folder, "part1");
  EXPECT_EQ(static_cast<int>(r.files.size()), h.songs(0));
  EXPECT_EQ(r.files[0], h.song(0, 0));
  EXPECT_EQ(r.max_bytes, archive_bound(h.g(), 0));
  unpacker.sink->post_unzip({1, UnzipEvent::kInProgress, 30, 120});
  h.frames(1);
  EXPECT_DOUBLE_EQ(h.m().ratio_unpack, 0.25);
  EXPECT_TRUE(find_text(h.app.draw_list(), h.m().titles.unpackTitle));
  EXPECT_TRUE(find_text(h.app.draw_list(), "25.0 %"));
  EXPECT_FALSE(find_text(h.app.draw_list(), h.m().titles.downloadTitle));

  cancel_download(h.m(), h.sim);
  h.start_and_request(1);
  ASSERT_EQ(h.requests().size(), 2u);
  unpacker.sink->post_unzip({1, UnzipEvent::kFinished, 120, 120, h.songs(0)});
  h.frames(1);
  EXPECT_EQ(h.app.scene_restarts, 0);
  EXPECT_EQ(h.m().downloading, 1);
  EXPECT_EQ(h.m().http_return, 2);
  EXPECT_TRUE(h.sim.messages().empty());
}

// A restart for another reason (clearing playlists restarts the application)
// cancels the unpacking; deleting the group cancels it before its files go, so
// the group never comes back.
TEST(DownloadUnpacking, ARestartOrADeleteCancelsIt) {
  for (const bool deleting : {false, true}) {
    ManualUnzipper unpacker;
    Download h(&unpacker);
    const fs::path zip = h.archive(0);
    h.start_and_request(0);
    ASSERT_TRUE(h.sim.http_finish(1, zip));
    h.frames(1);
    ASSERT_EQ(h.m().unpacking, 1);
    if (deleting) {
      EXPECT_EQ(delete_group_files(h.g(), h.m(), h.sim, h.dir(), 0), 0);
      EXPECT_EQ(unpacker.cancelled, std::vector{1});
      EXPECT_FALSE(fs::exists(h.archive_on_disk(0)));
    }
    h.app.restart_application();
    h.frames(1);
    EXPECT_EQ(unpacker.cancelled, std::vector{1});
    unpacker.sink->post_unzip({1, UnzipEvent::kFinished, 1, 1, h.songs(0)});
    h.to_main_menu();
    EXPECT_EQ(h.app.scene_restarts, 0);
    EXPECT_EQ(h.count_calls("interstitial_show"), 0);
    EXPECT_TRUE(h.sim.messages().empty());
  }
}

TEST(DownloadFiles, DeletingAGroupRemovesWhateverStandsAtItsSongsAndItsDownload) {
  Download h;
  const fs::path zip = h.archive(0);
  h.start_and_request(0);
  ASSERT_TRUE(h.sim.http_cut(1, zip, 100));
  h.frames(1);
  ASSERT_TRUE(fs::exists(partial_path(h.archive_on_disk(0))));
  test::put(h.archive_on_disk(0), "a whole archive of an earlier run");
  fs::create_directories(h.dir() / "part1");
  test::put(h.dir() / h.song(0, 0), "song");
  fs::create_directories(h.dir() / h.song(0, 1) / "inner");  // a folder at a song path
  test::put(unpack_temp_path(h.dir() / h.song(0, 2)), "half");
  test::put(h.dir() / "part1/notes.txt", "mine");
  fs::create_directories(h.dir() / "part2");
  test::put(h.dir() / h.song(1, 0), "another group");
  EXPECT_EQ(delete_group_files(h.g(), h.m(), h.sim, h.dir(), 0), 0);
  EXPECT_EQ(h.m().downloading, 0);  // the retry after the cut is off
  EXPECT_EQ(h.m().timers.left[FrameTimers::kArchiveRequest], -1);
  EXPECT_EQ(test::names_in(h.dir() / "part1"), std::set<std::string>{"notes.txt"});
  EXPECT_TRUE(fs::exists(h.dir() / h.song(1, 0)));
  for (const fs::path& p : {h.archive_on_disk(0), partial_path(h.archive_on_disk(0)), record_path(h.archive_on_disk(0))})
    EXPECT_FALSE(fs::exists(p)) << p;
}

// A song that cannot be deleted (a read-only folder) is counted, so the storage
// screen never says every file was deleted while they remain.
TEST(DownloadFiles, ASongThatCannotBeDeletedIsCounted) {
  if (test::running_as_root()) GTEST_SKIP() << "root deletes from read-only folders";
  Download h;
  fs::create_directories(h.dir() / "part1");
  for (int k = 0; k < 3; ++k) test::put(h.dir() / h.song(0, k), "song");
  fs::permissions(h.dir() / "part1", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(delete_group_files(h.g(), h.m(), h.sim, h.dir(), 0), 3);
  fs::permissions(h.dir() / "part1", fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(h.dir() / h.song(0, 0)));
}

// At the first start no download is live: what a killed run left that cannot be
// resumed goes, what can be resumed stays.
TEST(DownloadFiles, TheFirstStartRemovesLeftoversAndKeepsWhatCanResume) {
  TempFolder dir;
  const Globals g = test::with_catalogue();
  fs::create_directories(dir / "part1");
  for (const char* leftover : {"temp.zip", "temp.zip.part", "temp.zip.part.3", "part1.zip.part", "part3.zip.resume"})
    test::put(dir / leftover, "x");
  test::put(dir / "part1/001.ogg.unpack", "half a song");
  test::put(dir / "part1/002.ogg", "a whole song");
  test::put(dir / "part2.zip.part", "resumable");
  ASSERT_TRUE(save_record(dir / "part2.zip", {"http://x/part2.zip", "\"e\"", "", 100}));
  test::put(dir / "part3.zip", "whole archive");
  Harness h(OsType::linux, false, &dir.path());
  h.frames(1);
  std::set<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) left.insert(fs::relative(e.path(), dir.path()).generic_string());
  for (const char* kept : {"part1/002.ogg", "part2.zip.part", "part2.zip.resume", "part3.zip"})
    EXPECT_TRUE(left.count(kept)) << kept;
  for (const char* gone :
       {"temp.zip", "temp.zip.part", "temp.zip.part.3", "part1.zip.part", "part3.zip.resume", "part1/001.ogg.unpack"})
    EXPECT_FALSE(left.count(gone)) << gone;
}

}  // namespace
}  // namespace murattal::testing
