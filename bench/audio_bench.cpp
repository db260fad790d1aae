// The window's audio path against a bare program streaming the same file through
// SDL_mixer (bench/audio_ref), in the same run, alternating, the median of several
// rounds, on SDL's dummy driver (real time, silent): CPU and wakeups while
// playing at 1x and at 1.5x, peak memory while playing a 2-hour recitation
// against a 1-minute one, and the time from a seek to its first new frame.
//   audio_bench                  the benchmark (tools/bench passes an argument it ignores)
//   audio_bench --play FILE SPEED [seeks]   one player until SIGTERM, measured from outside
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/sdl/playback.h"
#include "process_use.h"

namespace fs = std::filesystem;
using namespace murattal;
using namespace murattal::bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 3;
constexpr double kSettleSeconds = 1.5, kMeasureSeconds = 4;
constexpr double kFastSpeed = 1.5;
constexpr double kRendered = 0.002;  // seconds past a seek's place: rendered, not rounded to a frame

// The recordings, made once by sox and oggenc and kept beside the benchmark.
struct Files {
  fs::path mono, stereo, one_minute, two_hours;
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
  Files f{dir / "mono.ogg", dir / "stereo.ogg", dir / "one_minute.ogg", dir / "two_hours.ogg"};
  // For CPU, five minutes of a voice-like band in the two shapes recitations
  // come in: mono at 22.05 kHz as espeak-ng makes them, which the path resamples,
  // and stereo at 44.1 kHz as the demo content is. For memory, one tone at one
  // minute and at two hours.
  const bool ok = make(f.mono, "-r 22050 -c 1", "300 pinknoise lowpass 4000 gain -12", "3") &&
                  make(f.stereo, "-r 44100 -c 2", "300 pinknoise lowpass 4000 gain -12", "3") &&
                  make(f.one_minute, "-r 22050 -c 1", "60 sine 220 gain -20", "0") &&
                  make(f.two_hours, "-r 22050 -c 1", "7200 sine 220 gain -20", "0");
  if (!ok) return std::nullopt;
  return f;
}

// The child: our player on the file at a speed until it is stopped, seeking
// across the track once a second when asked.
int play(const char* file, double speed, bool seeks) {
  SdlPlayback p;
  p.set_speed(speed);
  if (p.open(file) < 0) return 1;
  p.play();
  for (int k = 0;; ++k) {
    sleep_s(1);
    if (seeks) p.seek((0.2 + 0.7 * (k % 4) / 3) * p.length());
  }
}

// What the program uses once it has settled, and its peak resident set by then.
struct Measure {
  Use use;
  double peak_mb = 0;
};

Measure measure(const std::vector<std::string>& args) {
  const pid_t pid = spawn(args);
  sleep_s(kSettleSeconds);
  Measure m{use_over(pid, kMeasureSeconds), 0};
  m.peak_mb = peak_rss_mb(pid);
  stop(pid);
  return m;
}

double median_of(const std::vector<Measure>& ms, double Use::*field) {
  std::vector<double> v;
  for (const Measure& m : ms) v.push_back(m.use.*field);
  return median(v);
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
  for (unsigned r = 0; r < 3; ++r) {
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
  if (argc >= 4 && std::string(argv[1]) == "--play") return play(argv[2], std::atof(argv[3]), argc > 4);

  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string ref = (self.parent_path() / "audio_ref").string();
  const auto files = make_files(self.parent_path() / "audio-bench-files");
  if (!files || !fs::exists(ref)) {
    std::fprintf(stderr, "audio_bench: needs sox, oggenc and %s\n", ref.c_str());
    return 1;
  }
  for (const auto& [shape, file] : {std::pair{"mono 22.05 kHz", files->mono}, std::pair{"stereo 44.1 kHz", files->stereo}}) {
    std::vector<Measure> at1, fast, mixer;
    for (int r = 0; r < kRounds; ++r) {
      at1.push_back(measure({self.string(), "--play", file.string(), "1"}));
      mixer.push_back(measure({ref, file.string()}));
      fast.push_back(measure({self.string(), "--play", file.string(), std::to_string(kFastSpeed)}));
    }
    const std::string suffix = shape[0] == 'm' ? "_mono" : "_stereo";
    const std::string on = std::string(", ") + shape;
    print("audio_play_cpu" + suffix, median_of(at1, &Use::cores), median_of(mixer, &Use::cores),
          "cores playing at 1x, every thread, vs SDL_mixer streaming the same file" + on + "; goal 1.5");
    print("audio_play_wakeups" + suffix, median_of(at1, &Use::wakeups), median_of(mixer, &Use::wakeups),
          "wakeups/s at 1x vs SDL_mixer" + on);
    print("audio_play_fast_cpu" + suffix, median_of(fast, &Use::cores), median_of(mixer, &Use::cores),
          "cores playing at 1.5x vs SDL_mixer at 1x" + on + "; goal 2.5");
    print("audio_play_fast_wakeups" + suffix, median_of(fast, &Use::wakeups), median_of(mixer, &Use::wakeups),
          "wakeups/s at 1.5x vs SDL_mixer at 1x" + on);
  }

  std::vector<double> long_mb, short_mb;
  for (int r = 0; r < 3; ++r) {
    long_mb.push_back(measure({self.string(), "--play", files->two_hours.string(), "1", "seeks"}).peak_mb);
    short_mb.push_back(measure({self.string(), "--play", files->one_minute.string(), "1", "seeks"}).peak_mb);
  }
  print("audio_peak_rss_two_hours", median(long_mb), median(short_mb),
        "MB: peak resident set playing and seeking a 2-hour recitation vs a 1-minute one");
  std::printf("  difference %.3g MB; goal at most 8 MB\n", median(long_mb) - median(short_mb));

  seek_bench(files->two_hours);
  return 0;
}
