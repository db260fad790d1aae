// A writer killed with SIGKILL at random points while it rewrites the seven data
// files through the store's own writes: every file is then its old or its new
// version, nothing is set aside as damaged, and the app starts on the folder.
// The same holds for a drag of the transparency bar stored behind the frames by
// the window's file writer. MURATTAL_KILL_SEED replays a run; MURATTAL_KILL_ROUNDS
// makes it longer.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "app/headless.h"
#include "platform/disk/file_writer.h"
#include "platform/settings_drag.h"
#include "store/data_folder_lock.h"
#include "store/ini_file.h"
#include "state/playlist_table.h"
#include "store/playlists.h"
#include "store/safe_write.h"
#include "store/settings.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kDataFiles{std::string(kSettingFile), std::string(kThemeFile),
                                          std::string(kArtistFile),  std::string(kFavFile),
                                          std::string(kHistoryFile), std::string(kFreqFile),
                                          std::string(kMylistFile)};

using Snapshot = std::map<std::string, std::optional<std::string>>;

Snapshot snapshot(const fs::path& dir) {
  Snapshot s;
  for (const std::string& name : kDataFiles) s[name] = read_file_bytes(dir / name);
  return s;
}

// Generation `gen` of every file, one store write each, as the app makes them.
void rewrite_all(const fs::path& dir, int gen) {
  ini_write_number(dir / kSettingFile, kRepeatSection, kValueKey, gen % 3);
  ini_write_number(dir / kThemeFile, kThemeSection, kValueKey, gen % 5);
  ini_write_number(dir / kArtistFile, kArtistSection, kValueKey, gen % 3);
  ini_write_number(dir / kFavFile, kFavSection, fav_key(gen % 80), gen % 2);
  for (const std::string_view name : {kHistoryFile, kFreqFile, kMylistFile}) {
    const fs::path file = dir / name;
    const auto bytes = read_file_bytes(file);
    auto table = PlaylistTable::parse(IniDocument(bytes.value_or("")).text(kPlaylistSection, kPlaylistKey).value_or(""));
    ASSERT_TRUE(table) << file;
    const int row = gen % std::max(1, table->height());
    table->set(1, row, 1700000000.0 + gen);
    table->set(2, row, static_cast<double>(row));
    ini_write_text(file, kPlaylistSection, kPlaylistKey, table->serialise());
  }
}

int start_app(const fs::path& dir, std::string& err) {
  std::istringstream script("frames 170\nexpect scene \"main\"\n");
  std::ostringstream out, errors;
  HeadlessOptions o;
  o.workdir = dir;
  const int status = run_headless_script(script, o, nullptr, out, errors);
  err = errors.str();
  return status;
}

long env_number(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Runs body in a child process, waits until it calls ready(), lets it go on for
// delay_ns and kills it with SIGKILL; gives the child's wait status, or -1 when
// the child could not be started or never said it was ready.
int kill_when_ready(const std::function<void(const std::function<void()>& ready)>& body, long delay_ns) {
  int ready_pipe[2];
  if (pipe(ready_pipe) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(ready_pipe[0]);
    body([&] {
      const char go = 1;
      if (write(ready_pipe[1], &go, 1) != 1) _exit(3);
    });
    _exit(0);
  }
  close(ready_pipe[1]);
  char go = 0;
  const bool started = read(ready_pipe[0], &go, 1) == 1;
  close(ready_pipe[0]);
  if (started) {
    const timespec pause{delay_ns / 1'000'000'000, delay_ns % 1'000'000'000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !started) return -1;
  return status;
}

class KillDuringWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    // A kill loses no written page, so a memory-backed folder tests the same thing
    // without waiting for the disk on every sync.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    std::string pattern = (base / "murattal_kill_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(KillDuringWrite, EveryFileIsOldOrNewAndTheAppStarts) {
  const auto seed = static_cast<unsigned>(env_number("MURATTAL_KILL_SEED", std::random_device{}()));
  const long rounds = env_number("MURATTAL_KILL_ROUNDS", 150);
  std::cout << "kill test seed " << seed << " (MURATTAL_KILL_SEED replays), " << rounds << " rounds\n";
  std::mt19937 random(seed);

  const fs::path data = root_ / "data", reference = root_ / "reference";
  fs::create_directories(data);
  std::string err;
  ASSERT_EQ(start_app(data, err), 0) << err;  // the app's own tables to start from
  rewrite_all(data, 0);

  long killed_midway = 0;
  for (int gen = 1; gen <= rounds; ++gen) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", generation " + std::to_string(gen));
    const Snapshot before = snapshot(data);
    // The new version of each file: the same writes, run to the end on a copy.
    fs::remove_all(reference);
    fs::copy(data, reference, fs::copy_options::recursive);
    const auto start = std::chrono::steady_clock::now();
    rewrite_all(reference, gen);
    const auto took = std::chrono::steady_clock::now() - start;
    const Snapshot after = snapshot(reference);

    // Kill somewhere between the start and a little past the end of the writes.
    const auto span = std::chrono::duration_cast<std::chrono::nanoseconds>(took).count() * 5 / 4 + 1;
    const long delay = std::uniform_int_distribution<long>(0, span)(random);
    // The child says when it starts writing, so the delay counts from there.
    const int status = kill_when_ready(
        [&](const std::function<void()>& ready) {
          ready();
          rewrite_all(data, gen);
        },
        delay);
    ASSERT_NE(status, -1);
    const Snapshot now = snapshot(data);
    int changed = 0;
    for (const std::string& name : kDataFiles) {
      changed += now.at(name) != before.at(name);
      EXPECT_TRUE(now.at(name) == before.at(name) || now.at(name) == after.at(name))
          << name << " is neither its old nor its new version:\n"
          << now.at(name).value_or("(absent)").substr(0, 400);
    }
    if (changed > 0 && changed < static_cast<int>(kDataFiles.size())) ++killed_midway;
    if (HasFailure()) break;
    // The app starts on the folder; checked every few rounds and after the last.
    if (gen % 20 != 0 && gen != rounds) continue;
    ASSERT_EQ(start_app(data, err), 0) << err;
    for (const auto& entry : fs::directory_iterator(data))
      EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path() << " was set aside";
  }
  std::cout << killed_midway << " of " << rounds << " writers killed between their first and last file\n";
}


// "theme" as the drag writes it over the file the test starts from.
std::string theme_file(double alpha) {
  IniDocument doc;
  doc.set(kThemeSection, kValueKey, "2");
  doc.set(kAppAlphaSection, kValueKey, format_number(alpha));
  return doc.bytes();
}

// The app drags the bar in every frame while its writer stores "theme" behind the
// frames, and is killed at a random point: the file is the old or a new version,
// and the next owner of the folder starts on it with nothing set aside.
TEST_F(KillDuringWrite, DragStoredBehindTheFramesLeavesThemeOldOrNew) {
  const auto seed = static_cast<unsigned>(env_number("MURATTAL_KILL_SEED", std::random_device{}()));
  const long rounds = env_number("MURATTAL_KILL_ROUNDS", 150) / 10 + 1;
  std::cout << "kill-during-drag seed " << seed << " (MURATTAL_KILL_SEED replays), " << rounds << " rounds\n";
  std::mt19937 random(seed);
  const fs::path data = root_ / "data", theme = data / kThemeFile;
  fs::create_directories(data);
  long changed = 0;
  for (long round = 0; round < rounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
    ASSERT_TRUE(safe_write(theme, theme_file(0.5)));
    const long delay = std::uniform_int_distribution<long>(0, 40'000'000)(random);
    const int status = kill_when_ready(
        [&](const std::function<void()>& ready) {
          FileWriter writer;
          test::DragApp app(data, &writer);
          for (int k = 0; k < 1'000'000; ++k) {
            app.drag_frame(k);
            if (k == 0) ready();
          }
        },
        delay);
    ASSERT_NE(status, -1);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the drag ended before the kill";

    const std::string bytes = read_file_bytes(theme).value_or("(absent)");
    const auto alpha = IniDocument(bytes).number(kAppAlphaSection, kValueKey);
    ASSERT_TRUE(alpha) << bytes;
    EXPECT_EQ(bytes, theme_file(*alpha)) << "neither the old nor a new version";
    changed += *alpha != 0.5;

    const DataFolderLock lock(data);  // clears the killed writer's temporaries
    ASSERT_EQ(lock.state(), DataFolderLock::State::owned);
    test::DragApp next(data, nullptr);
    EXPECT_EQ(next.app.main->app_alpha, *alpha);
    EXPECT_EQ(next.app.main->themevar, 2);
    for (const auto& entry : fs::directory_iterator(data)) {
      EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path() << " was set aside";
      EXPECT_FALSE(is_safe_write_temp_name(entry.path().filename().string())) << entry.path();
    }
    if (HasFailure()) break;
  }
  std::cout << changed << " of " << rounds << " drags had stored a new value when killed\n";
}

}  // namespace
}  // namespace murattal
