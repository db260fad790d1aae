// The real download path against real servers on 127.0.0.1: libcurl on its
// worker, faulty servers included, and the whole app with the real HTTP and the
// unpacking worker. Each case must end with a clear outcome: no hang, no partial
// file at the archive's or a song's name, nothing outside the working directory.
#include <curl/curl.h>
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
#include "store/resume_record.h"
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

TEST(CurlHttp, EveryServerFaultEndsInAFailureWithItsReasonAndOnlyAWholeFileIsKept) {
  const std::string body = test::song_bytes(1, 300000);
  TestServer server({{"/good.zip", {Reply::body, body}},
                     {"/cut.zip", {Reply::close_mid_body, body}},
                     {"/stall.zip", {Reply::stall, body}},
                     {"/long.zip", {Reply::long_length, body}},
                     {"/short.zip", {Reply::short_length, body}},
                     {"/moved.zip", {Reply::redirect, "/good.zip"}},
                     {"/loop.zip", {Reply::redirect, "/loop.zip"}},
                     {"/endless.zip", {Reply::endless, body}}});
  ASSERT_GT(server.port(), 0);
  using R = HttpFailure::Reason;
  struct Case {
    std::string url;
    R reason;          // none: finished
    int code;          // the HTTP status or curl's error; -1 for any
    std::string kept;  // the file afterwards ("" none)
    std::uint64_t min_bytes = 0;
  };
  const std::string base = server.base();
  const std::string shorter = body.substr(0, body.size() - body.size() / 4);
  const Case cases[] = {
      {base + "good.zip", R::none, 0, body},
      {base + "missing.zip", R::http_status, 404, ""},
      {base + "cut.zip", R::cut, CURLE_PARTIAL_FILE, ""},
      {base + "stall.zip", R::cut, CURLE_OPERATION_TIMEDOUT, ""},
      {base + "long.zip", R::cut, CURLE_PARTIAL_FILE, ""},
      {base + "short.zip", R::none, 0, shorter},
      {base + "short.zip", R::too_short, 0, "", body.size()},  // shorter than the group's archive
      {base + "moved.zip", R::none, 0, body},
      {base + "loop.zip", R::transfer, CURLE_TOO_MANY_REDIRECTS, ""},
      {base + "endless.zip", R::too_large, 0, ""},  // stops at the bound, the disk is not filled
      {"http://127.0.0.1:" + std::to_string(TestServer::closed_port()) + "/x.zip", R::transfer, CURLE_COULDNT_CONNECT,
       ""},
      {"file:///etc/passwd", R::transfer, -1, ""},
  };
  auto sink = std::make_shared<Sink>();
  CurlHttp http(quick());
  http.attach(sink);
  for (const Case& c : cases) {
    TempFolder dir;
    const int id = http.download({c.url, dir.path(), "temp.zip", false, c.min_bytes, 4 * body.size()});
    const auto end = sink->end_of(id, std::chrono::seconds(30));
    ASSERT_TRUE(end) << c.url << " never ended";
    EXPECT_EQ(end->status, c.reason == R::none ? HttpEvent::kFinished : HttpEvent::kFailed) << c.url;
    EXPECT_EQ(end->failure.reason, c.reason) << c.url << ": " << end->failure.text;
    if (c.code >= 0) {
      EXPECT_EQ(end->failure.code, c.code) << c.url << ": " << end->failure.text;
    }
    EXPECT_EQ(end->path, "temp.zip");
    EXPECT_EQ(test::slurp(dir / "temp.zip"), c.kept) << c.url;
    EXPECT_EQ(fs::exists(dir / "temp.zip"), !c.kept.empty()) << c.url;
    if (c.reason == R::none) {
      EXPECT_EQ(end->total, static_cast<double>(c.kept.size()));
    }
    // Without validators from the server a partial file could not be resumed: none stays.
    EXPECT_TRUE(partial_files(dir.path()).empty()) << c.url;
  }
}

// A link or a second name at the partial file's name is never written through:
// the file it leads to keeps its bytes, fresh or resumed.
TEST(CurlHttp, NeverWritesThroughWhatStandsAtThePartialFilesName) {
  const std::string body = test::song_bytes(4, 100000);
  TestServer server({{"/a.zip", {Reply::body, body}}});
  auto sink = std::make_shared<Sink>();
  CurlHttp http(quick());
  http.attach(sink);
  for (const bool hard : {false, true}) {
    TempFolder dir, elsewhere;
    const fs::path victim = elsewhere / "notes.txt";
    test::put(victim, "the user's own file");
    const fs::path part = partial_path(dir / "temp.zip");
    if (hard)
      fs::create_hard_link(victim, part);
    else
      fs::create_symlink(victim, part);
    ASSERT_TRUE(save_record(dir / "temp.zip", {server.base() + "a.zip", "\"x\"", "", body.size() + 100}));
    for (const bool resume : {true, false}) {
      const int id = http.download({server.base() + "a.zip", dir.path(), "temp.zip", resume, 0, 0});
      ASSERT_TRUE(sink->end_of(id, std::chrono::seconds(30)));
      EXPECT_EQ(test::slurp(dir / "temp.zip"), body) << hard << resume;
      EXPECT_EQ(test::slurp(victim), "the user's own file") << hard << resume;
    }
  }
}

// A resumed request whose answer does not continue the partial file (another
// start, another total, a 416 though the file is not whole) starts once more
// from zero; an answer that does continues it. Either way the file is whole.
TEST(CurlHttp, AnAnswerThatDoesNotContinueThePartialFileStartsAgain) {
  const std::string body = test::song_bytes(5, 200000);
  struct Case {
    Reply reply;
    int requests;
  };
  for (const Case c : {Case{Reply::ranges, 1}, Case{Reply::range_early, 2}, Case{Reply::range_new_total, 2},
                       Case{Reply::range_refused, 2}}) {
    TestServer server({{"/a.zip", {c.reply, body}}});
    auto sink = std::make_shared<Sink>();
    CurlHttp http(quick());
    http.attach(sink);
    TempFolder dir;
    const std::string url = server.base() + "a.zip";
    test::put(partial_path(dir / "a.zip"), body.substr(0, body.size() / 2));
    ASSERT_TRUE(save_record(dir / "a.zip", {url, "\"v1\"", "", body.size()}));
    const auto end = sink->end_of(http.download({url, dir.path(), "a.zip", true, 0, 0}), std::chrono::seconds(30));
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, HttpEvent::kFinished) << end->failure.text;
    EXPECT_TRUE(test::slurp(dir / "a.zip") == body) << static_cast<int>(c.reply);
    EXPECT_EQ(server.requests(), c.requests) << static_cast<int>(c.reply);
    EXPECT_TRUE(partial_files(dir.path()).empty());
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
