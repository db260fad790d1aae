// The whole app with the real HTTP back end and the unpacking worker, against
// lighttpd on 127.0.0.1 behind the cut proxy: a cut body is asked again by
// itself and continued; a cancel during the transfer or the unpacking, a
// restart and a delete during the unpacking each end the download for real.
#include <gtest/gtest.h>

#include <thread>

#include "app/harness.h"
#include "catalogue/catalogue.h"
#include "download/download.h"
#include "local_servers.h"
#include "platform/net/curl_http.h"
#include "platform/net/zip_unpacker.h"
#include "store/archive.h"
#include "store/resume_record.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;
using test::CutProxy;
using test::Lighttpd;

// The first group's archive on lighttpd: every song, `song_bytes` each, stored.
struct RealApp : Harness {
  CurlHttp http;
  ZipUnpacker unzip{ZipUnpacker::Mode::worker};
  TempFolder site;
  std::vector<std::string> songs;
  std::uint64_t size = 0;

  explicit RealApp(std::size_t song_bytes) : Harness(OsType::linux, true) {
    sim.use_http(http);
    sim.use_unzipper(unzip);
    to_main_menu();
    std::vector<test::ZipItem> items;
    for (int s = app.g.songer_i_start[0]; s < app.g.songer_i_end[0]; ++s) {
      songs.push_back(song_path(app.g, s));
      items.push_back({songs.back(), test::song_bytes(s, song_bytes)});
    }
    size = test::make_zip(site / "part1.zip", items).size();
    app.g.fileSize[0] = static_cast<int>(size);
  }
  fs::path archive() const { return dir() / "part1.zip"; }
  // Frames, with the workers given real time, until done holds or 60 s pass.
  bool run_until(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Every song file there is whole; how many there are.
  int whole_songs(std::size_t song_size) {
    int n = 0;
    for (std::size_t k = 0; k < songs.size(); ++k) {
      const fs::path f = dir() / songs[k];
      if (!fs::exists(f)) continue;
      const std::string want = test::song_bytes(app.g.songer_i_start[0] + static_cast<int>(k), song_size);
      EXPECT_TRUE(test::slurp(f) == want) << songs[k] << " is not whole";
      ++n;
    }
    return n;
  }
  bool temporaries_left() {
    if (!fs::exists(dir() / "part1")) return false;
    for (const auto& e : fs::directory_iterator(dir() / "part1"))
      if (e.path().extension() == ".unpack") return true;
    return false;
  }
};

TEST(RealApp, ACutBodyIsAskedAgainAndContinuedToTheWholeGroup) {
  constexpr std::size_t kSong = 100'000;
  RealApp h(kSong);
  Lighttpd server(h.site.path());
  ASSERT_GT(server.port(), 0);
  CutProxy proxy(server.port(), {h.size / 2});
  h.app.g.server = proxy.base();
  start_download(h.m(), h.sim, 0);
  const int restarts = h.app.scene_restarts;
  ASSERT_TRUE(h.run_until([&] { return h.app.scene_restarts > restarts; }));
  EXPECT_TRUE(h.sim.messages().empty());
  EXPECT_EQ(h.whole_songs(kSong), static_cast<int>(h.songs.size()));
  const auto& requests = h.sim.sim_http().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].from, 0u);
  EXPECT_GT(requests[1].from, h.size / 3);
  EXPECT_FALSE(fs::exists(h.archive()));
  EXPECT_FALSE(fs::exists(partial_path(h.archive())));
  EXPECT_LE(proxy.stop_and_count(), h.size + h.size / 100);
}

// A cancel while the body comes: the request ends, nothing reaches the screen,
// the partial file stays; the next start continues it.
TEST(RealApp, ACancelDuringTheTransferKeepsThePartialFileForTheNextStart) {
  constexpr std::size_t kSong = 100'000;
  RealApp h(kSong);
  Lighttpd server(h.site.path());
  ASSERT_GT(server.port(), 0);
  CutProxy proxy(server.port(), {}, {static_cast<double>(h.size) / 4});  // four seconds for the first answer
  h.app.g.server = proxy.base();
  h.m().state = Screen::all_song;
  start_download(h.m(), h.sim, 0);
  ASSERT_TRUE(h.run_until([&] { return h.m().size_downloaded > 0; }));
  cancel_download(h.m(), h.sim);
  ASSERT_TRUE(h.run_until([&] { return fs::exists(partial_path(h.archive())) && load_record(h.archive()); }));
  h.frames(60);
  EXPECT_EQ(h.app.scene_restarts, 0);
  EXPECT_TRUE(h.sim.messages().empty());
  EXPECT_TRUE(h.sim.sim_http().requests()[0].cancelled);
  start_download(h.m(), h.sim, 0);
  ASSERT_TRUE(h.run_until([&] { return h.app.scene_restarts > 0; }));
  EXPECT_EQ(h.whole_songs(kSong), static_cast<int>(h.songs.size()));
  EXPECT_GT(h.sim.sim_http().requests()[1].from, 0u);
}

// While the worker unpacks: a cancel, a restart of the application (clearing
// playlists) or a delete of the group ends the unpacking; no interstitial, no
// message, no restart of its own follows; only whole songs are left, and no
// temporary file. After a delete no song of the group comes back; otherwise the
// next start unpacks what was kept without a request.
TEST(RealApp, TheUnpackingEndsForRealWhateverInterruptsIt) {
  enum class By { cancel, restart, deleting };
  constexpr std::size_t kSong = 500'000;
  for (const By by : {By::cancel, By::restart, By::deleting}) {
    SCOPED_TRACE(static_cast<int>(by));
    RealApp h(kSong);
    Lighttpd server(h.site.path());
    ASSERT_GT(server.port(), 0);
    h.app.g.server = server.base();
    h.sim.sdk().answers.interstitial_loaded = 1;
    start_download(h.m(), h.sim, 0);
    ASSERT_TRUE(h.run_until([&] { return h.m().unpacking == 1; }));
    const int restarts = h.app.scene_restarts;
    if (by == By::cancel) cancel_download(h.m(), h.sim);
    if (by == By::restart) h.app.restart_application();
    if (by == By::deleting) {
      EXPECT_EQ(delete_group_files(h.app.g, h.m(), h.sim, h.dir(), 0), 0);
    }
    // The worker ends within a chunk; its temporary files go with it.
    ASSERT_TRUE(h.run_until([&] { return !h.temporaries_left(); }));
    h.frames(180);
    EXPECT_EQ(h.app.scene_restarts, restarts);
    EXPECT_TRUE(h.sim.messages().empty());
    EXPECT_EQ(h.count_calls("interstitial_show"), 0);
    const int left = h.whole_songs(kSong);
    if (by == By::deleting) {
      EXPECT_EQ(left, 0);
      EXPECT_FALSE(fs::exists(h.archive()));
      continue;
    }
    // Kept whole for the next start, unless the unpacking had just ended.
    const bool kept = fs::exists(h.archive());
    EXPECT_TRUE(kept || left == static_cast<int>(h.songs.size()));
    if (by == By::restart) {
      h.to_main_menu();
      h.app.g.fileSize[0] = static_cast<int>(h.size);  // the fresh start read the build's table
      h.app.g.server = server.base();
    }
    start_download(h.m(), h.sim, 0);
    ASSERT_TRUE(h.run_until([&] { return h.app.scene_restarts > restarts; }));
    EXPECT_EQ(h.whole_songs(kSong), static_cast<int>(h.songs.size()));
    EXPECT_EQ(h.sim.sim_http().requests().size(), kept ? 1u : 2u);  // a kept archive needs no request
  }
}

}  // namespace
}  // namespace murattal::testing
