// The window's sleep between frames, on the dummy video driver: a worker's wake
// ends it, wakes from many calls merge into one event, and the input that ended a
// sleep reaches the app only after the frames slept through; the descriptors that
// wake it (a pipe, the data folder's changes) are read on the frame thread.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/fd_watch.h"
#include "platform/sdl/folder_watch.h"
#include "platform/sdl/sdl_platform.h"
#include "sdl_window_fixture.h"
#include "test_util.h"

namespace murattal {
namespace {

constexpr long kMinute = 60L * kFrameRate;

class SleepTest : public test::SdlWindowTest {
 protected:
  void SetUp() override {
    SdlWindowTest::SetUp();
    p_->wait_frames(1);  // the first frame, and whatever the window's opening queued
    ASSERT_TRUE(p_->begin_frame());
  }
  static int queued_user_events() {
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_LASTEVENT);
  }
};

TEST_F(SleepTest, WakesFromWorkersMergeAndEndTheSleep) {
  const WakeHook wake = p_->wake_hook();
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&wake] {
      for (int k = 0; k < 100; ++k) wake();
    });
  for (std::thread& t : workers) t.join();
  EXPECT_EQ(queued_user_events(), 1) << "four hundred wakes, one event";
  // A minute's sleep, ended by the wake, which waits for the frame.
  const long due = p_->wait_frames(kMinute);
  EXPECT_GE(due, 1);
  EXPECT_LE(due, kMinute);
  EXPECT_EQ(queued_user_events(), 0) << "the wake ended the sleep";
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->took_events());
  // Once the frame has read it, the next wake pushes anew.
  wake();
  EXPECT_EQ(queued_user_events(), 1);
}

TEST_F(SleepTest, InputThatEndsASleepComesAfterTheFramesSleptThrough) {
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.state = SDL_PRESSED;
  down.button.x = 100;
  down.button.y = 100;
  ASSERT_EQ(SDL_PushEvent(&down), 1);
  p_->wait_frames(kMinute);
  p_->begin_quiet_frame();
  EXPECT_FALSE(p_->touch().pressed) << "a frame slept through has no input";
  EXPECT_FALSE(p_->touch().held);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_TRUE(p_->touch().pressed);
  EXPECT_TRUE(p_->took_events());
  // A quiet frame after it keeps the touch held, without a second press.
  p_->begin_quiet_frame();
  EXPECT_FALSE(p_->touch().pressed);
  EXPECT_TRUE(p_->touch().held);
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_FALSE(p_->took_events());
}

// Wakes counted, and waited for as a sleeping frame thread would.
class WakeCounter {
 public:
  WakeHook hook() {
    return [this] {
      const std::lock_guard lock(mutex_);
      ++wakes_;
      woken_.notify_all();
    };
  }
  // False when `n` wakes have not come in a generous while (the watch is stuck).
  bool wait_for(int n) {
    std::unique_lock lock(mutex_);
    return woken_.wait_for(lock, std::chrono::seconds(30), [&] { return wakes_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  int wakes_ = 0;
};

TEST(FdWatch, EachWriteWakesTheFrameThreadWhoseHandlerReadsIt) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  WakeCounter wakes;
  std::vector<char> read_back;
  bool hung_up = false;
  {
    FdWatch watch(wakes.hook());
    watch.add(pipe_fds[0], [&] {
      char c = 0;
      if (::read(pipe_fds[0], &c, 1) == 1)
        read_back.push_back(c);
      else
        hung_up = true;
    });
    for (int k = 1; k <= 3; ++k) {
      const char c = static_cast<char>('a' + k);
      ASSERT_EQ(::write(pipe_fds[1], &c, 1), 1);
      ASSERT_TRUE(wakes.wait_for(k)) << "write " << k;
      watch.run_ready();
    }
    EXPECT_EQ(read_back, (std::vector<char>{'b', 'c', 'd'}));
    // The writer gone: its handler hears of it once, and the watch lets it go.
    ::close(pipe_fds[1]);
    ASSERT_TRUE(wakes.wait_for(4));
    watch.run_ready();
    EXPECT_TRUE(hung_up);
    watch.run_ready();  // nothing ready: nothing runs
  }
  ::close(pipe_fds[0]);
}

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

void touch_file(const std::filesystem::path& file) { test::put(file, "x"); }

TEST(FolderWatch, FilesInTheFolderAndItsFoldersOldOrNewAreSeen) {
  test::TempDir dir;
  std::filesystem::create_directories(dir / "part1");
  FolderWatch watch(dir.path());
  ASSERT_GE(watch.fd(), 0);
  EXPECT_FALSE(readable(watch.fd()));
  struct Step {
    const char* what;
    std::filesystem::path file;
  };
  const Step steps[] = {
      {"a song copied into a group's folder", dir / "part1" / "001.ogg"},
      {"a file beside the settings", dir / "theme"},
      {"a song in a folder made after the start", dir / "part2" / "024.ogg"},
  };
  for (const Step& step : steps) {
    if (!std::filesystem::exists(step.file.parent_path())) {
      std::filesystem::create_directories(step.file.parent_path());
      ASSERT_TRUE(readable(watch.fd())) << "the folder's making";
      watch.take_changes();
    }
    touch_file(step.file);
    EXPECT_TRUE(readable(watch.fd())) << step.what;
    watch.take_changes();
    EXPECT_FALSE(readable(watch.fd())) << step.what << ": read whole";
  }
  std::filesystem::remove(dir / "part1" / "001.ogg");
  EXPECT_TRUE(readable(watch.fd())) << "a song deleted";
}

}  // namespace
}  // namespace murattal
