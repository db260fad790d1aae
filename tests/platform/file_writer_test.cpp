// The write-behind file writer on a real folder: the newest content of each file
// wins and reaches the disk whole, reads see a change before the disk does,
// failures come back as the app's notices, and a writer killed in the middle of a
// transparency drag leaves "theme" old or new. MURATTAL_KILL_SEED replays a run.
#include "platform/file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <random>

#include "app/app.h"
#include "platform/sim/sim_platform.h"
#include "store/data_folder_lock.h"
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
  EXPECT_EQ(writer.pending(dir / "theme")->bytes, "last");
  EXPECT_TRUE(writer.pending(dir / "gone")->removed);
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

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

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
  ASSERT_EQ(app.notices.log_lines.size(), 1u);
  EXPECT_TRUE(has(app.notices.log_lines[0], "cannot save")) << app.notices.log_lines[0];
}

// The main scene on the settings screen at rest, as the window would run it.
struct DragApp {
  DragApp(const std::filesystem::path& dir, FileWriter* writer)
      : sim(OsType::linux, false, 1700000000), app(sim, dir, writer) {
    frames(161);
    app.main->state = "setting";
    frames(120);
  }
  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      sim.begin_frame();
      app.run_frame();
      sim.end_frame();
    }
  }
  // One held frame of a drag along the transparency bar, to and fro.
  void drag_frame(int k) {
    const float x = 100 + static_cast<float>((k * 7) % 530);
    if (k == 0)
      sim.touch_down(x, 1070);
    else
      sim.touch_move(x, 1070);
    frames(1);
  }
  SimPlatform sim;
  App app;
};

TEST(FileWriter, DragThroughTheAppIsOnDiskAfterTheExitFlush) {
  TempDir dir;
  FileWriter writer;
  DragApp d(dir.path(), &writer);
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

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// "theme" as the drag writes it: the theme key, then the transparency.
std::string theme_file(double alpha) {
  IniDocument doc;
  doc.set("theme", "value", "2");
  doc.set("app_alpha", "value", format_number(alpha));
  return doc.bytes();
}

TEST(FileWriter, KilledMidDragLeavesThemeOldOrNewAndTheAppStarts) {
  const auto seed = static_cast<unsigned>(env_number("MURATTAL_KILL_SEED", std::random_device{}()));
  std::cout << "kill-during-drag seed " << seed << " (MURATTAL_KILL_SEED replays)\n";
  std::mt19937 random(seed);
  TempDir dir;
  const auto theme = dir / "theme";
  int changed = 0;
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    put(theme, theme_file(0.5));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      FileWriter writer;
      DragApp d(dir.path(), &writer);
      for (int k = 0; k < 200000; ++k) {
        d.drag_frame(k);
        const char go = 1;
        if (k == 0 && write(ready[1], &go, 1) != 1) _exit(3);
      }
      _exit(0);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);
    const long delay_ns = std::uniform_int_distribution<long>(0, 40'000'000)(random);
    const timespec pause{0, delay_ns};
    nanosleep(&pause, nullptr);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    const std::string bytes = slurp(theme);
    const IniDocument doc(bytes);
    const auto alpha = doc.number("app_alpha", "value");
    ASSERT_TRUE(alpha) << bytes;
    EXPECT_EQ(bytes, theme_file(*alpha)) << "neither the old nor a new version";
    changed += *alpha != 0.5;

    // The next owner clears the killed writer's temporaries and starts on the file.
    const DataFolderLock lock(dir.path());
    ASSERT_EQ(lock.state(), DataFolderLock::State::owned);
    DragApp next(dir.path(), nullptr);
    EXPECT_EQ(next.app.main->app_alpha, *alpha);
    EXPECT_EQ(next.app.main->themevar, 2);
    EXPECT_FALSE(path_exists(dir / "theme.bad"));
    for (const std::string& name : names_in(dir.path())) EXPECT_FALSE(is_safe_write_temp_name(name)) << name;
  }
  std::cout << changed << " of " << kRounds << " drags had stored a new value when killed\n";
}

}  // namespace
}  // namespace murattal
