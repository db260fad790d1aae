// How a headless script sees a download on the simulated network: a cut body,
// the request sent again from where the partial file ends, a cancel, and the
// next start continuing the same partial file to the whole group.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/harness.h"
#include "platform/net/zip_unpacker.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

TEST(DownloadScript, ACutTheRetryACancelAndTheResumedRequest) {
  test::TempDir host;
  const Globals g = test::with_catalogue();
  // Every song of the first group; stored padding, which is no song, brings the
  // archive to the group's expected size.
  std::vector<test::ZipItem> items{{"part1/pad.bin", std::string(static_cast<std::size_t>(g.fileSize[0]), 'z')}};
  for (int k = g.songer_i_start[0]; k < g.songer_i_end[0]; ++k) items.push_back({song_path(g, k), "song"});
  const std::string archive = (host / "part1.zip").string();
  test::make_zip(archive, items);
  const std::string script =
      "online 1\nframes 161\ntap 300 400\nframes 60\ntap 360 396\nframes 120\n"
      "http-cut 1 " + archive + " 1000\nframes 1\n"
      "expect main.downloading 1\nexpect main.download_retries 1\nframes 59\nexpect main.http_return 0\nframes 1\nexpect main.http_return 2\n"
      "expect platform.http.1 {\"id\": 2, \"url\": \"http://127.0.0.1:8714/part1.zip\", \"file\": \"part1.zip\", "
      "\"from\": 1000, \"cancelled\": false}\n"
      "tap 370 960\n"  // the overlay's cancel
      "expect main.downloading 0\nexpect platform.http.1.cancelled true\n"
      "http-event 2 1 5000 9000\nframes 1\nexpect main.size_downloaded 1000\n"  // on its way when cancelled: ignored
      "frames 60\ntap 360 396\nframes 120\n"
      "expect platform.http.2 {\"id\": 3, \"url\": \"http://127.0.0.1:8714/part1.zip\", \"file\": \"part1.zip\", "
      "\"from\": 1000, \"cancelled\": false}\n"
      "http-finish 3 " + archive + "\nframes 2\nexpect scene_restarts 1\nexpect platform.messages []\n"
      "expect workdir_files.part1/001.ogg 4\n";
  HeadlessOptions o;
  o.net.unzipper = [](bool) { return std::unique_ptr<Unzipper>(std::make_unique<ZipUnpacker>(ZipUnpacker::Mode::in_call)); };
  const ScriptRun r = run_script(script, o);
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace murattal::testing
