// The write-behind file writer on a real folder: the newest content of each file
// wins and reaches the disk whole, reads see a change before the disk does,
// failures come back as the app's notices, and the app's flushes store a drag.
#include "platform/disk/file_writer.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/app.h"
#include "platform/settings_drag.h"
#include "store/ini_file.h"
#include "store/safe_write.h"
#include "store/settings.h"
#include "store/store_test_util.h"
#include "test_util.h"

namespace murattal {
namespace {

using test::names_in;
using test::put;
using test::slurp;
using test::TempDir;
using Names = std::set<std::string>;

TEST(FileWriter, NewestContentOfEachFileWinsAndNothingIsLeftBehind) {
  TempDir dir;
  FileWriter writer;
  put(dir / "gone", "old");
  for (int n = 0; n < 50; ++n) writer.put(dir / "theme", "version " + std::to_string(n));
  writer.put(dir / "artist", "a1");
  writer.put(dir / "theme", "last");
  writer.put(dir / "artist", "a2");
  writer.remove(dir / "gone");
  writer.remove(dir / "never there");
  // Before the flush each change is pending or already on disk, as the worker got to it.
  const auto theme = writer.pending(dir / "theme");
  EXPECT_EQ(theme ? theme->bytes : slurp(dir / "theme"), "last");
  const auto gone = writer.pending(dir / "gone");
  EXPECT_TRUE(gone ? gone->removed : !std::filesystem::exists(dir / "gone"));
  writer.flush();
  EXPECT_FALSE(writer.pending(dir / "theme"));
  EXPECT_EQ(slurp(dir / "theme"), "last");
  EXPECT_EQ(slurp(dir / "artist"), "a2");
  EXPECT_EQ(names_in(dir.path()), (Names{"artist", "theme"}));
  EXPECT_TRUE(writer.take_failures().empty());
}

TEST(FileWriter, DestroyingTheWriterStoresWhatWasHandedOver) {
  TempDir dir;
  {
    FileWriter writer;
    for (int n = 0; n < 20; ++n) writer.put(dir / ("file" + std::to_string(n)), std::to_string(n));
  }
  for (int n = 0; n < 20; ++n) EXPECT_EQ(slurp(dir / ("file" + std::to_string(n))), std::to_string(n));
}

// A read right after a write sees it whether the worker has stored it or not:
// on a real disk most of these reads come before the sync has finished.
TEST(FileWriter, StoreReadsSeeEveryWriteAtOnce) {
  TempDir dir;
  FileWriter writer;
  const DataFolder folder(dir.path(), {&writer, nullptr});
  ASSERT_TRUE(write_themevar(folder, 2));
  for (int n = 0; n <= 120; ++n) {
    const double alpha = n / 120.0;
    ASSERT_TRUE(write_app_alpha(folder, alpha));
    ASSERT_EQ(read_app_alpha(folder), alpha) << n;
    ASSERT_EQ(read_themevar(folder, 4), 2) << n;  // the other key survives each rewrite
  }
  // A removal still pending reads as absent, and a later write brings the file back.
  remove_file(folder / "theme");
  EXPECT_FALSE(path_exists(folder / "theme"));
  EXPECT_EQ(read_app_alpha(folder), kDefaultAppAlpha);
  ASSERT_TRUE(write_app_alpha(folder, 0.25));
  writer.flush();
  EXPECT_EQ(slurp(dir / "theme"), "[app_alpha]\nvalue = 0.25\n");
}

using test::has;

// The app's start saves three new playlist tables; on a full disk the worker's
// failures reach the frame thread and are shown once, as a synchronous one is.
TEST(FileWriter, FailedWritesBecomeTheAppsNotice) {
  TempDir dir;
  FileWriter writer;
  SimPlatform sim(OsType::linux, false, 1700000000);
  App app(sim, dir.path(), &writer);
  {
    const test::DiskFull full;
    sim.begin_frame();
    app.run_frame();
    sim.end_frame();
    writer.flush();
  }
  EXPECT_FALSE(path_exists(dir / "history.file"));  // a failed change is dropped
  for (int k = 0; k < 2; ++k) {
    sim.begin_frame();
    app.run_frame();
    sim.end_frame();
  }
  ASSERT_EQ(sim.messages().size(), 1u);
  EXPECT_TRUE(has(sim.messages()[0], "تعذّر الحفظ")) << sim.messages()[0];
  EXPECT_TRUE(has(sim.messages()[0], (dir / "history.file").string())) << sim.messages()[0];
  ASSERT_EQ(app.notices.log_lines.size(), 3u);  // one a file
  EXPECT_TRUE(has(app.notices.log_lines[0], "cannot save")) << app.notices.log_lines[0];
}

// A failed write wakes a sleeping window, so its notice shows without input;
// a stored one wakes nothing.
TEST(FileWriter, OnlyAFailedWriteWakesTheFrameThread) {
  TempDir dir;
  std::atomic<int> wakes{0};
  FileWriter writer([&wakes] { ++wakes; });
  writer.put(dir / "theme", "stored");
  writer.flush();
  EXPECT_EQ(wakes, 0);
  writer.put(dir / "no such folder" / "theme", "lost");
  writer.flush();
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(writer.take_failures().size(), 1u);
}

TEST(FileWriter, DragThroughTheAppIsOnDiskAfterTheExitFlush) {
  TempDir dir;
  FileWriter writer;
  test::DragApp d(dir.path(), &writer);
  for (int k = 0; k < 120; ++k) d.drag_frame(k);
  d.app.flush_files();
  EXPECT_EQ(ini_read_number(dir / "theme", "app_alpha", "value", -1), d.app.main->app_alpha);
  // A restart of the application flushes too, and reads the same value back.
  d.drag_frame(120);
  d.app.restart_application();
  d.frames(1);
  EXPECT_FALSE(writer.pending(dir / "theme"));
  d.frames(161);
  EXPECT_EQ(d.app.main->app_alpha, ini_read_number(dir / "theme", "app_alpha", "value", -1));
}

}  // namespace
}  // namespace murattal
