// The window's audio path against a bare program streaming the same file through
// SDL_mixer (bench/audio_ref), in the same run, alternating, the median of several
// rounds, on SDL's dummy driver (real time, silent): CPU and wakeups while
// playing at 1x and at 1.5x, peak memory while playing a 2-hour recitation
// against a 1-minute one, and the time from a seek to its first new frame.
//   audio_bench                  the benchmark (tools/bench passes an argument it ignores)
//   audio_bench --play FILE SPEED SECONDS [seeks]   one player, measured from outside
#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/playback.h"

namespace fs = std::filesystem;
using namespace murattal;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 5;
constexpr double kPlaySeconds = 6;
constexpr double kMemorySeconds = 4;
constexpr double kFastSpeed = 1.5;
constexpr double kRendered = 0.002;  // seconds past a seek's place: rendered, not rounded to a frame

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const std::string& name, double ours, double ref, const char* unit) {
  std::printf("bench %s ours=%.4g ref=%.4g ratio=%.3f  (%s)\n", name.c_str(), ours, ref, ref > 0 ? ours / ref : 0.0,
              unit);
  std::fflush(stdout);
}

// What a child process used over its whole life, every thread counted.
struct Use {
  double cores = 0;    // CPU seconds per second of wall time
  double wakeups = 0;  // context switches per second: each a thread that ran again
  double peak_mb = 0;  // peak resident set
};

Use run(const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "audio_bench: %s failed\n", args[0].c_str());
  const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  return {cpu / wall, static_cast<double>(ru.ru_nvcsw + ru.ru_nivcsw) / wall, static_cast<double>(ru.ru_maxrss) / 1024};
}

// The recordings, made once by sox and oggenc and kept beside the benchmark.
struct Files {
  fs::path stream, one_minute, two_hours;
};

bool make(const fs::path& ogg, const std::string& format, const std::string& synth, const char* quality) {
  if (fs::exists(ogg)) return true;
  const fs::path part = ogg.string() + ".part";
  const std::string cmd = "sox -n " + format + " -b 16 -t wav - synth " + synth + " 2>/dev/null | oggenc -Q -q " +
                          quality + " -o '" + part.string() + "' - 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return false;
  fs::rename(part, ogg);
  return true;
}

std::optional<Files> make_files(const fs::path& dir) {
  fs::create_directories(dir);
  Files f{dir / "stream.ogg", dir / "one_minute.ogg", dir / "two_hours.ogg"};
  // A stereo CD-rate stream at a usual bitrate for CPU; for memory, the same
  // mono recitation-like tone at one minute and at two hours.
  const bool ok = make(f.stream, "-r 44100 -c 2", "180 pinknoise gain -18", "3") &&
                  make(f.one_minute, "-r 22050 -c 1", "60 sine 220 gain -20", "0") &&
                  make(f.two_hours, "-r 22050 -c 1", "7200 sine 220 gain -20", "0");
  if (!ok) return std::nullopt;
  return f;
}

// The child: our player on the file at a speed for some seconds, seeking across
// the track four times when asked.
int play(const char* file, double speed, double seconds, bool seeks) {
  SdlPlayback p;
  p.set_speed(speed);
  if (p.open(file) < 0) return 1;
  p.play();
  if (!seeks) {
    sleep_s(seconds);
    return 0;
  }
  for (const double fraction : {0.25, 0.5, 0.75, 0.98}) {
    sleep_s(seconds / 5);
    p.seek(fraction * p.length());
  }
  sleep_s(seconds / 5);
  return 0;
}

// Milliseconds from a seek to the first frames rendered from the new place, over
// seeks to seeded places: the position reads the new place (to the frame) at
// once and moves past it only when the device's callback has rendered from it.
template <class Seek, class Position>
std::vector<double> seek_latencies(Seek seek, Position position, double length, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> place(1, length - 10), pause(0.05, 0.2);
  std::vector<double> ms;
  for (int k = 0; k < 10; ++k) {
    sleep_s(pause(random));
    const double to = place(random);
    const auto t0 = Clock::now();
    seek(to);
    while (position() <= to + kRendered && Clock::now() - t0 < std::chrono::seconds(1)) sleep_s(0.0002);
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  return ms;
}

void seek_bench(const fs::path& file) {
  std::vector<double> ours, ref;
  for (int r = 0; r < 3; ++r) {
    {
      SdlPlayback p;
      if (p.open(file.string()) < 0) return;
      p.play();
      sleep_s(0.3);
      const auto got = seek_latencies([&](double s) { p.seek(s); }, [&] { return p.position(); }, p.length(), r);
      ours.insert(ours.end(), got.begin(), got.end());
    }
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 2048) != 0) return;
    if (Mix_Music* music = Mix_LoadMUS(file.c_str()); music && Mix_PlayMusic(music, 0) == 0) {
      sleep_s(0.3);
      const auto got = seek_latencies([](double s) { Mix_SetMusicPosition(s); },
                                      [&] { return Mix_GetMusicPosition(music); }, Mix_MusicDuration(music), r);
      ref.insert(ref.end(), got.begin(), got.end());
      Mix_HaltMusic();
      Mix_FreeMusic(music);
    }
    Mix_CloseAudio();
    SDL_Quit();
  }
  print("audio_seek_first_frame", median(ours), median(ref), "ms from a seek to its first frame rendered vs SDL_mixer");
  std::printf("  slowest of %zu: ours %.4g ms, SDL_mixer's %.4g ms; goal at most 50 ms\n", ours.size(),
              *std::max_element(ours.begin(), ours.end()), *std::max_element(ref.begin(), ref.end()));
}

}  // namespace

int main(int argc, char** argv) {
  // Every player here runs on the dummy driver: real time, no sound card needed.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (argc >= 5 && std::string(argv[1]) == "--play")
    return play(argv[2], std::atof(argv[3]), std::atof(argv[4]), argc > 5);

  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string ref = (self.parent_path() / "audio_ref").string();
  const auto files = make_files(self.parent_path() / "audio-bench-files");
  if (!files || !fs::exists(ref)) {
    std::fprintf(stderr, "audio_bench: needs sox, oggenc and %s\n", ref.c_str());
    return 1;
  }
  const std::string seconds = std::to_string(kPlaySeconds);
  std::vector<Use> at1, fast, mixer;
  for (int r = 0; r < kRounds; ++r) {
    at1.push_back(run({self.string(), "--play", files->stream.string(), "1", seconds}));
    mixer.push_back(run({ref, files->stream.string(), seconds}));
    fast.push_back(run({self.string(), "--play", files->stream.string(), std::to_string(kFastSpeed), seconds}));
  }
  const auto med = [](const std::vector<Use>& uses, double Use::*field) {
    std::vector<double> v;
    for (const Use& u : uses) v.push_back(u.*field);
    return median(v);
  };
  print("audio_play_cpu", med(at1, &Use::cores), med(mixer, &Use::cores),
        "cores playing at 1x, the whole process, vs SDL_mixer streaming the same file; goal 1.5");
  print("audio_play_wakeups", med(at1, &Use::wakeups), med(mixer, &Use::wakeups), "wakeups/s at 1x vs SDL_mixer");
  print("audio_play_fast_cpu", med(fast, &Use::cores), med(mixer, &Use::cores),
        "cores playing at 1.5x vs SDL_mixer at 1x; goal 2.5");
  print("audio_play_fast_wakeups", med(fast, &Use::wakeups), med(mixer, &Use::wakeups),
        "wakeups/s at 1.5x vs SDL_mixer at 1x");

  const std::string memory_seconds = std::to_string(kMemorySeconds);
  std::vector<double> long_mb, short_mb;
  for (int r = 0; r < 3; ++r) {
    long_mb.push_back(run({self.string(), "--play", files->two_hours.string(), "1", memory_seconds, "seeks"}).peak_mb);
    short_mb.push_back(run({self.string(), "--play", files->one_minute.string(), "1", memory_seconds, "seeks"}).peak_mb);
  }
  print("audio_peak_rss_two_hours", median(long_mb), median(short_mb),
        "MB: peak resident set playing and seeking a 2-hour recitation vs a 1-minute one");
  std::printf("  difference %.3g MB; goal at most 8 MB\n", median(long_mb) - median(short_mb));

  seek_bench(files->two_hours);
  return 0;
}
