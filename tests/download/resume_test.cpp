// Resumed downloads against lighttpd on 127.0.0.1, behind the cut proxy: a body
// cut at half and at nine tenths continues where its partial file ends and
// fetches only what was missing; a file changed on the server, a server that
// ignores Range and a partial file already whole (416) each end with the
// server's file whole; a cancel keeps the partial file for the next request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "local_servers.h"
#include "platform/net/curl_http.h"
#include "recording_sink.h"
#include "store/resume_record.h"
#include "zip_maker.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;
using test::CutProxy;
using test::Lighttpd;
using R = HttpFailure::Reason;

constexpr std::size_t kSize = 4'000'000;
// Headers of an answer and the request's own bytes: well under this.
constexpr std::uint64_t kHeaderBytes = 2048;

// A server folder with the archive, dated in the past so its Last-Modified is
// a strong validator, and a client writing into its own folder.
struct Resume : ::testing::Test {
  test::TempDir site, dir;
  std::string body = test::song_bytes(7, kSize);
  std::shared_ptr<test::RecordingSink> sink = std::make_shared<test::RecordingSink>();
  CurlHttp http;

  Resume() {
    put_on_server(body, 1'600'000'000);
    http.attach(sink);
  }
  void put_on_server(const std::string& bytes, time_t mtime) {
    test::put(site / "a.zip", bytes);
    const timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(AT_FDCWD, (site / "a.zip").c_str(), times, 0);
  }
  fs::path file() const { return dir / "a.zip"; }
  HttpEvent fetch(const std::string& base, std::uint64_t min_bytes = 0) {
    const int id = http.download({base + "a.zip", dir.path(), "a.zip", true, min_bytes, 0});
    const auto end = sink->end_of(id, std::chrono::seconds(60));
    EXPECT_TRUE(end) << "request " << id << " never ended";
    return end.value_or(HttpEvent{});
  }
  // A first request cut after `at` answer bytes: its partial file and record stay.
  void cut_first(const std::string& base) {
    const HttpEvent e = fetch(base);
    ASSERT_EQ(e.status, HttpEvent::kFailed);
    ASSERT_EQ(e.failure.reason, R::cut) << e.failure.text;
    ASSERT_TRUE(fs::exists(partial_path(file())));
    const auto record = load_record(file());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->url, base + "a.zip");
    EXPECT_EQ(record->total, kSize);
    EXPECT_FALSE(record->validator().empty());
  }
  void expect_whole(const std::string& bytes) {
    const std::string got = test::slurp(file());
    EXPECT_TRUE(got == bytes) << got.size() << " bytes, not the " << bytes.size() << " of the server's file";
    EXPECT_FALSE(fs::exists(partial_path(file())));
    EXPECT_FALSE(fs::exists(record_path(file())));
  }
};

TEST_F(Resume, ACutAtHalfOrNineTenthsFetchesOnlyWhatWasMissing) {
  for (const double at : {0.5, 0.9}) {
    fs::remove(file());
    Lighttpd server(site.path());
    ASSERT_GT(server.port(), 0);
    CutProxy proxy(server.port(), {static_cast<std::uint64_t>(at * kSize)});
    cut_first(proxy.base());
    const HttpEvent e = fetch(proxy.base());
    EXPECT_EQ(e.status, HttpEvent::kFinished) << e.failure.text;
    EXPECT_EQ(e.done, static_cast<double>(kSize));
    expect_whole(body);
    // Each byte of the archive once, and the headers of two answers.
    EXPECT_LE(proxy.stop_and_count(), kSize + 2 * kHeaderBytes) << at;
  }
}

// The answer to a resumed request decides: a new file on the server (If-Range
// no longer matches) or a server that ignores Range sends the whole file, which
// replaces the partial one from its start; a partial file already whole gets a
// 416 and is the file.
TEST_F(Resume, WhateverTheServerAnswersTheResultIsItsFileWhole) {
  enum class Then { file_changed, ranges_ignored, already_whole };
  for (const Then then : {Then::file_changed, Then::ranges_ignored, Then::already_whole}) {
    fs::remove(file());
    put_on_server(body, 1'600'000'000);
    Lighttpd server(site.path(), then != Then::ranges_ignored);
    ASSERT_GT(server.port(), 0);
    CutProxy proxy(server.port(), {kSize / 2});
    cut_first(proxy.base());
    std::string want = body;
    if (then == Then::file_changed) {
      want = test::song_bytes(8, kSize + 1000);
      put_on_server(want, 1'700'000'000);
    }
    // The last bytes arrived just before the run ended, the rename never came.
    if (then == Then::already_whole) test::put(partial_path(file()), body);
    const HttpEvent e = fetch(proxy.base());
    EXPECT_EQ(e.status, HttpEvent::kFinished) << static_cast<int>(then) << ": " << e.failure.text;
    SCOPED_TRACE(static_cast<int>(then));
    expect_whole(want);
    const std::uint64_t passed = proxy.stop_and_count();
    if (then == Then::already_whole) {
      EXPECT_LE(passed, kSize / 2 + kHeaderBytes);  // the second answer is a 416 without the file
    } else {
      EXPECT_GE(passed, kSize / 2 + want.size());  // the whole file again, from its start
    }
  }
}

// A cancel stops the transfer at once; the partial file and its record stay,
// and the next request continues them.
TEST_F(Resume, ACancelledRequestIsContinuedByTheNext) {
  Lighttpd server(site.path());
  ASSERT_GT(server.port(), 0);
  CutProxy proxy(server.port(), {}, {kSize / 4.0});  // the first answer takes four seconds
  const int id = http.download({proxy.base() + "a.zip", dir.path(), "a.zip", true, 0, 0});
  ASSERT_TRUE(test::wait_for([&] {
    std::lock_guard lock(sink->mutex);
    return !sink->http.empty() && sink->http.back().done.value_or(0) > 0;
  }));
  http.cancel(id);
  const auto end = sink->end_of(id, std::chrono::seconds(10));
  ASSERT_TRUE(end);
  EXPECT_EQ(end->failure.reason, R::cancelled);
  const auto part = fs::file_size(partial_path(file()));
  EXPECT_GT(part, 0u);
  EXPECT_LT(part, kSize);
  EXPECT_TRUE(load_record(file()));
  const HttpEvent e = fetch(proxy.base());
  EXPECT_EQ(e.status, HttpEvent::kFinished) << e.failure.text;
  expect_whole(body);
  // The bytes already on their way when the cancel came are lost, no more.
  EXPECT_LE(proxy.stop_and_count(), kSize + kSize / 20);
}

}  // namespace
}  // namespace murattal
