// The real download path against real servers on 127.0.0.1: libcurl on its
// worker, faulty servers included, and the whole app with the real HTTP and the
// unpacking worker. Each case must end with a clear outcome: no hang, no partial
// file at the archive's or a song's name, nothing outside the working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

#include "app/harness.h"
#include "catalogue/catalogue.h"
#include "download/download.h"
#include "platform/net/curl_http.h"
#include "platform/net/zip_unpacker.h"
#include "recording_sink.h"
#include "test_server.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;
using test::TestServer;
using Reply = TestServer::Reply;

// Short time-outs so a stalled server fails in about a second.
HttpOptions quick() {
  HttpOptions o;
  o.connect_time = std::chrono::seconds(2);
  o.stall_time = std::chrono::seconds(1);
  return o;
}

using Sink = test::RecordingSink;

// Files whose names mark them as partial, anywhere under dir.
std::vector<std::string> partial_files(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".part") != std::string::npos || name.ends_with(".unpack")) found.push_back(name);
  }
  return found;
}

TEST(CurlHttp, EveryServerFaultEndsInAFailureAndOnlyAWholeFileIsKept) {
  const std::string body = test::song_bytes(1, 300000);
  TestServer server({{"/good.zip", {Reply::body, body}},
                     {"/cut.zip", {Reply::close_mid_body, body}},
                     {"/stall.zip", {Reply::stall, body}},
                     {"/long.zip", {Reply::long_length, body}},
                     {"/short.zip", {Reply::short_length, body}},
                     {"/moved.zip", {Reply::redirect, "/good.zip"}},
                     {"/loop.zip", {Reply::redirect, "/loop.zip"}}});
  ASSERT_GT(server.port(), 0);
  struct Case {
    std::string url;
    int status;
    std::string kept;  // the file afterwards ("" none)
  };
  const std::string base = server.base();
  const Case cases[] = {
      {base + "good.zip", HttpEvent::kFinished, body},
      {base + "missing.zip", HttpEvent::kFailed, ""},
      {base + "cut.zip", HttpEvent::kFailed, ""},
      {base + "stall.zip", HttpEvent::kFailed, ""},
      {base + "long.zip", HttpEvent::kFailed, ""},
      {base + "short.zip", HttpEvent::kFinished, body.substr(0, body.size() - body.size() / 4)},
      {base + "moved.zip", HttpEvent::kFinished, body},
      {base + "loop.zip", HttpEvent::kFailed, ""},
      {"http://127.0.0.1:" + std::to_string(TestServer::closed_port()) + "/x.zip", HttpEvent::kFailed, ""},
      {"file:///etc/passwd", HttpEvent::kFailed, ""},
  };
  auto sink = std::make_shared<Sink>();
  CurlHttp http(quick());
  http.attach(sink);
  for (const Case& c : cases) {
    TempFolder dir;
    const int id = http.download({c.url, dir.path(), "temp.zip", false, 0, 0});
    const auto end = sink->end_of(id, std::chrono::seconds(30));
    ASSERT_TRUE(end) << c.url << " never ended";
    EXPECT_EQ(end->status, c.status) << c.url;
    EXPECT_EQ(end->path, "temp.zip");
    EXPECT_EQ(test::slurp(dir / "temp.zip"), c.kept) << c.url;
    EXPECT_EQ(fs::exists(dir / "temp.zip"), !c.kept.empty()) << c.url;
    if (c.status == HttpEvent::kFinished) {
      EXPECT_EQ(end->total, static_cast<double>(c.kept.size()));
    }
    EXPECT_TRUE(partial_files(dir.path()).empty()) << c.url;
  }
}

// One partial file per file: a second request waits for the first to let go of it.
TEST(CurlHttp, ASecondRequestForOneFileWaitsForTheFirst) {
  const std::string body = test::song_bytes(2, 100000);
  TestServer stalling({{"/a.zip", {Reply::stall, body}}});
  TestServer good({{"/a.zip", {Reply::body, body}}});
  auto sink = std::make_shared<Sink>();
  CurlHttp http(quick());
  http.attach(sink);
  TempFolder dir;
  const int first = http.download({stalling.base() + "a.zip", dir.path(), "temp.zip", false, 0, 0});
  const int second = http.download({good.base() + "a.zip", dir.path(), "temp.zip", false, 0, 0});
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(sink->end_of(second, std::chrono::seconds(30)));
  const auto failed = sink->end_of(first, std::chrono::seconds(30));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, HttpEvent::kFailed);
  EXPECT_EQ(test::slurp(dir / "temp.zip"), body);
  EXPECT_TRUE(partial_files(dir.path()).empty());
}

TEST(CurlHttp, TheDefaultStallRuleEndsAStalledServerAndSparesASlowOne) {
  // The defaults a user gets, on a clock twenty times faster: 0.5 s to connect,
  // stretches of 0.75 s.
  HttpOptions faster;
  faster.connect_time /= 20;
  faster.stall_time /= 20;
  // The slow body takes a second, longer than a stretch, yet brings its bytes in each.
  const std::string slow = test::song_bytes(4, 2000);
  TestServer stalling({{"/a.zip", {Reply::stall, test::song_bytes(3, 10000)}}});
  TestServer trickling({{"/a.zip", {Reply::trickle, slow}}});
  auto sink = std::make_shared<Sink>();
  CurlHttp http(faster);
  http.attach(sink);
  TempFolder stall_dir, slow_dir;
  const int stalled = http.download({stalling.base() + "a.zip", stall_dir.path(), "temp.zip", false, 0, 0});
  const int slowed = http.download({trickling.base() + "a.zip", slow_dir.path(), "temp.zip", false, 0, 0});
  const auto failed = sink->end_of(stalled, std::chrono::seconds(30));
  ASSERT_TRUE(failed) << "a stalled server held the request";
  EXPECT_EQ(failed->status, HttpEvent::kFailed);
  const auto finished = sink->end_of(slowed, std::chrono::seconds(30));
  ASSERT_TRUE(finished) << "a slow server held the request";
  EXPECT_EQ(finished->status, HttpEvent::kFinished);
  EXPECT_EQ(test::slurp(slow_dir / "temp.zip"), slow);
}

// The whole app with the real HTTP back end and the unpacking worker.
struct RealDownload : Harness {
  CurlHttp http{quick()};
  ZipUnpacker unzip{ZipUnpacker::Mode::worker};
  TempFolder host;

  RealDownload() : Harness(OsType::linux, true) {
    sim.use_http(http);
    sim.use_unzipper(unzip);
    to_main_menu();
  }
  int songs() { return app.g.songer_i_end[0] - app.g.songer_i_start[0]; }
  std::string song(int k) { return song_path(app.g, app.g.songer_i_start[0] + k); }
  // Frames, with the workers given time, until the main scene restarts.
  bool run_to_restart() {
    const int restarts = app.scene_restarts;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (app.scene_restarts == restarts && std::chrono::steady_clock::now() < until) {
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return app.scene_restarts > restarts;
  }
  std::set<std::string> group_files() {
    std::set<std::string> names;
    if (fs::exists(dir() / "part1"))
      for (const auto& e : fs::directory_iterator(dir() / "part1")) names.insert("part1/" + e.path().filename().string());
    return names;
  }
};

TEST(RealDownload, ArchivesAndFaultyServersThroughTheWholeApp) {
  struct Case {
    const char* what;
    Reply reply;
    bool whole;    // the group ends whole; else with the message
    int requests;  // the server's count: a cut body is asked again three times
  };
  const Case cases[] = {
      {"good archive made with zip", Reply::body, true, 1},
      {"zip-slip entries", Reply::body, true, 1},
      {"symbolic link entry", Reply::body, true, 1},
      {"corrupt entry", Reply::body, false, 1},
      {"404", Reply::not_found, false, 1},
      {"closed mid-body", Reply::close_mid_body, false, 4},
      {"stall", Reply::stall, false, 4},
      {"longer Content-Length", Reply::long_length, false, 4},
      {"shorter Content-Length", Reply::short_length, false, 1},
  };
  const std::string escape = "murattal-zipslip-" + std::to_string(::getpid()) + ".ogg";
  for (const Case& c : cases) {
    RealDownload h;
    const std::string what = c.what;
    std::vector<test::ZipItem> items;
    for (int k = 0; k < h.songs(); ++k) items.push_back({h.song(k), test::song_bytes(k, 20000)});
    std::string archive;
    if (what == "good archive made with zip" || c.reply != Reply::body) {
      for (const test::ZipItem& it : items) {
        fs::create_directories((h.host / it.name).parent_path());
        test::put(h.host / it.name, it.bytes);
      }
      const std::string cmd = "cd '" + h.host.path().string() + "' && zip -q -r part1.zip part1";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
      archive = test::slurp(h.host / "part1.zip");
    } else {
      if (what == "zip-slip entries") {
        items.push_back({"../" + escape, "x"});
        items.push_back({"part1/../../" + escape, "x"});
        items.push_back({"/tmp/" + escape, "x"});
      } else if (what == "symbolic link entry") {
        items.push_back({"part1/link.ogg", "/etc/passwd", S_IFLNK | 0777});
      }
      archive = test::make_zip(h.host / "part1.zip", items);
      if (what == "corrupt entry") archive = test::damage(archive, items[1].bytes);
    }
    h.app.g.fileSize[0] = static_cast<int>(archive.size());
    TestServer server({{"/part1.zip", {c.reply, archive}}});
    h.app.g.server = server.base();
    start_download(h.m(), h.sim, 0);
    ASSERT_TRUE(h.run_to_restart()) << what << ": no outcome";
    std::set<std::string> all;
    for (int k = 0; k < h.songs(); ++k) all.insert(h.song(k));
    EXPECT_EQ(h.m().downloading, 0);
    EXPECT_EQ(h.m().state, Screen::main);
    if (c.whole) {
      EXPECT_EQ(h.group_files(), all) << what;
      EXPECT_TRUE(h.sim.messages().empty()) << what;
      EXPECT_EQ(test::slurp(h.dir() / h.song(0)), items[0].bytes);
    } else {
      EXPECT_EQ(h.sim.messages(), std::vector<std::string>{std::string(kDownloadErrorMessage)}) << what;
      all.erase(h.song(1));  // the corrupt one; every other whole song stays
      EXPECT_EQ(h.group_files(), what == "corrupt entry" ? all : std::set<std::string>{}) << what;
    }
    EXPECT_FALSE(fs::exists(h.dir() / "part1.zip")) << what;
    EXPECT_TRUE(partial_files(h.dir()).empty()) << what;
    EXPECT_FALSE(fs::exists(h.dir().parent_path() / escape));
    EXPECT_FALSE(fs::exists(fs::path("/tmp") / escape));
    EXPECT_EQ(server.requests(), c.requests) << what;
  }
}

}  // namespace
}  // namespace murattal::testing
