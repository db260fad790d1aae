// The real window under a display (bench/window_bench.sh starts a virtual one),
// beside two references run in the same session: window_ref presenting every
// frame with vsync, and window_ref waiting for events as a native toolkit's idle
// window does. CPU and wakeups (context switches over all threads) on each idle
// screen (main menu, settings, all songs at rest, the player paused; the pointer
// in the window away from every control), and for context with the pulse under
// the pointer, a track playing and a download running; a playing track also
// against audio_ref streaming it through SDL_mixer alone; then peak RSS, process
// start to the first presented frame, and the window's renderer on the main-menu
// draw list against an empty list (with a third argument of 0, the renderer's
// figures alone).
#include <SDL.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/app.h"
#include "catalogue/catalogue.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/canvas_map.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/sdl_libs.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sim/sim_platform.h"
#include "process_use.h"
#include "sim_app.h"

namespace fs = std::filesystem;
using namespace murattal;
using namespace murattal::bench;
using Clock = std::chrono::steady_clock;

namespace {

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

void xdotool(const std::string& args) { std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()); }

// The app's window as the pointer reaches it: where a canvas point lies on the
// screen, from the window's geometry once it shows.
class AppWindow {
 public:
  // Waits up to 10 s for the process's visible window.
  static std::optional<AppWindow> of(pid_t pid) {
    for (int k = 0; k < 100; ++k) {
      std::istringstream ids(run_output("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null"));
      std::string id;
      if (std::getline(ids, id) && !id.empty()) {
        std::istringstream in(run_output("xdotool getwindowgeometry --shell " + id + " 2>/dev/null"));
        AppWindow w;
        std::string line;
        int ww = 0, wh = 0;
        while (std::getline(in, line)) {
          if (line.rfind("X=", 0) == 0) w.x_ = std::atoi(line.c_str() + 2);
          if (line.rfind("Y=", 0) == 0) w.y_ = std::atoi(line.c_str() + 2);
          if (line.rfind("WIDTH=", 0) == 0) ww = std::atoi(line.c_str() + 6);
          if (line.rfind("HEIGHT=", 0) == 0) wh = std::atoi(line.c_str() + 7);
        }
        if (ww > 0 && wh > 0) {
          w.box_ = fit_canvas(ww, wh);
          return w;
        }
      }
      sleep_s(0.1);
    }
    return std::nullopt;
  }
  void move(float cx, float cy) const { xdotool("mousemove " + at(cx, cy)); }
  void tap(float cx, float cy) const { xdotool("mousemove " + at(cx, cy) + " click 1"); }
  static void key(const char* name) { xdotool(std::string("key ") + name); }

 private:
  std::string at(float cx, float cy) const {
    return std::to_string(x_ + static_cast<int>(box_.offset_x + cx * box_.scale)) + " " +
           std::to_string(y_ + static_cast<int>(box_.offset_y + cy * box_.scale));
  }
  int x_ = 0, y_ = 0;
  Letterbox box_{};
};

// A download server on 127.0.0.1 that answers every request with a 40 MB body
// (under every group's size, which a longer body would run past) sent at about
// 3 MB/s, so a download runs longer than the benchmark watches it. It stops with
// the benchmark, and every answer within a minute.
class SlowServer {
 public:
  SlowServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 4) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~SlowServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 100) != 1) continue;
      const int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      answer(c);
      ::close(c);
    }
  }
  void answer(int c) {
    char request[4096];
    pollfd p{c, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1 || ::recv(c, request, sizeof request, 0) <= 0) return;
    const std::string head =
        "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nContent-Length: 40000000\r\nConnection: close\r\n\r\n";
    if (::send(c, head.data(), head.size(), MSG_NOSIGNAL) < 0) return;
    const std::vector<char> chunk(64 * 1024, 0);
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (!stop_ && Clock::now() < until) {
      pollfd out{c, POLLOUT, 0};
      if (::poll(&out, 1, 100) == 1 && ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
          errno != EAGAIN)
        return;
      sleep_s(0.02);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A five-minute recording, as long as a middling sura: a quiet tone from sox,
// encoded by oggenc. False when either is missing.
bool make_track(const fs::path& ogg) {
  const fs::path wav = ogg.parent_path() / "track.wav";
  const std::string make = "sox -n -r 22050 -c 1 -b 16 '" + wav.string() + "' synth 300 sine 220 gain -20 2>/dev/null && oggenc -Q -q 0 -o '" +
                           ogg.string() + "' '" + wav.string() + "' 2>/dev/null";
  const bool ok = std::system(make.c_str()) == 0;
  fs::remove(wav);
  return ok && fs::exists(ogg);
}

// Seconds from fork to the first presented frame, where the preloaded shim ends the process.
double start_to_present(const std::vector<std::string>& args, const std::string& shim) {
  const auto t0 = Clock::now();
  const pid_t pid = spawn(args, shim);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::chrono::duration<double> d = Clock::now() - t0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "window_bench: %s failed\n", args[0].c_str());
  return d.count();
}

// The app's states in the order one round walks through them: how each is
// reached from the one before, and how long it settles before it is measured.
struct Phase {
  const char* name;  // printed as window_<name>_cpu, window_<name>_wakeups
  const char* label;
  bool idle;  // an idle screen: held to the goal
  void (*enter)(const AppWindow& w);
  double settle;  // seconds
  double mixer_goal = 0;  // a track plays: at most this many times audio_ref's CPU
};

constexpr double kMeasureSeconds = 3;
constexpr double kIdleWakeups = 2;   // per second, over all threads
constexpr double kIdleShare = 0.01;  // of the vsync loop's CPU

// The pointer rests in the window, on no control of any screen.
void away(const AppWindow& w) { w.move(10, 1250); }

constexpr Phase kPhases[] = {
    {"idle_main", "main menu", true, [](const AppWindow& w) { away(w); }, 1},
    {"pulse", "main menu, the pointer on a list button, whose icon pulses", false,
     [](const AppWindow& w) { w.move(350, 435); }, 0.5},
    {"idle_settings", "settings", true,
     [](const AppWindow& w) {
       w.tap(575, 1200);
       away(w);
     },
     1},
    {"idle_all_songs", "all songs at rest", true,
     [](const AppWindow& w) {
       AppWindow::key("Escape");
       sleep_s(0.5);
       w.tap(300, 400);
       away(w);
     },
     1.5},
    {"playing", "the player, a five-minute track playing", false,
     [](const AppWindow& w) {
       w.tap(360, 396);
       away(w);
     },
     1, 1.5},
    {"playing_fast", "the player, the track playing at 1.5x", false,
     [](const AppWindow& w) {
       xdotool("key --repeat 10 --delay 30 bracketright");  // ten steps of 0.05
       away(w);
     },
     1, 2.5},
    {"idle_player_paused", "the player, paused", true,
     [](const AppWindow& w) {
       w.tap(352, 1060);
       away(w);
     },
     1},
    // Back on the list, the second (grey) row's group; its request follows in 2 s.
    {"download", "the all-songs list with a download running at 3 MB/s", false,
     [](const AppWindow& w) {
       AppWindow::key("Escape");
       sleep_s(0.5);
       w.tap(360, 536);
       away(w);
     },
     3},
};


using bench::frames;

// The busiest list frame: all songs of all groups, the search open with a typed
// text, seven present rows in the band.
DrawList all_songs_search_frame(const fs::path& workdir) {
  fs::create_directories(workdir);
  SimPlatform sim(OsType::linux, false, 1700000000);
  App app(sim, workdir);
  bench::open_all_songs(sim, app);
  bench::open_search(sim, app);
  return app.draw_list();
}

// The window's renderer, as the app makes it, on the main-menu draw list and on
// the busiest list frame, each against an empty list: one frame each,
// alternating, in a window of the app's first size without vsync.
void render_bench(const fs::path& workdir) {
  fs::create_directories(workdir / "menu");
  SimPlatform sim(OsType::linux, false, 1700000000);
  App app(sim, workdir / "menu");
  frames(sim, app, 200);  // past the splash, on the main menu
  const DrawList menu = app.draw_list();
  const DrawList songs = all_songs_search_frame(workdir / "songs");
  const DrawList nothing;

  SdlLibraries libs;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
  SDL_Rect usable{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const WindowSize size = initial_window_size(usable.w, usable.h);
  SDL_Window* window = SDL_CreateWindow("window_bench", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                        size.height, SDL_WINDOW_ALLOW_HIGHDPI);
  bool vsynced = false;
  SDL_Renderer* sdl = window ? create_window_renderer(window, false, &vsynced) : nullptr;
  if (sdl) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    {
      Renderer renderer(sdl, find_assets_dir());
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(sdl, &w, &h);
      renderer.set_output_size(w, h);
      auto frame = [&](const DrawList& list) {
        const auto t0 = Clock::now();
        renderer.begin_frame();
        renderer.draw(list);
        SDL_RenderPresent(sdl);
        SDL_PumpEvents();
        const std::chrono::duration<double> d = Clock::now() - t0;
        return d.count();
      };
      struct Case {
        const char* name;
        const DrawList& list;
        const char* what;
      };
      for (const Case& c : {Case{"window_render", menu, "main menu"},
                            Case{"window_render_all_songs_search", songs, "all songs with a search open"}}) {
        // Art and glyphs rasterised, and the backdrop made, as in the second frame of any screen.
        frame(c.list);
        frame(c.list);
        std::vector<double> ours, ref;
        for (int k = 0; k < 200; ++k) {
          ours.push_back(frame(c.list));
          ref.push_back(frame(nothing));
        }
        const std::string label = std::string("ms per frame: ") + c.what + " vs empty list";
        print(c.name, median(ours) * 1e3, median(ref) * 1e3, label.c_str());
        std::printf("  renderer %s, %dx%d output, %zu items\n", info.name, w, h, c.list.items().size());
      }
    }
    SDL_DestroyRenderer(sdl);
  }
  if (window) SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::printf("window_bench: no display; run bench/window_bench.sh to start a virtual one\n");
    return 0;
  }
  const std::string binary = argc > 1 ? argv[1] : "build/bench/murattal";
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string ref = argc > 2 ? argv[2] : (self.parent_path() / "window_ref").string();
  const std::string mixer = (self.parent_path() / "audio_ref").string();
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  if (!fs::exists(binary) || !fs::exists(ref) || !fs::exists(mixer)) {
    std::fprintf(stderr, "window_bench: needs %s, %s and %s\n", binary.c_str(), ref.c_str(), mixer.c_str());
    return 1;
  }
  std::string pattern = (fs::temp_directory_path() / "murattal-window-bench-XXXXXX").string();
  const fs::path dir = mkdtemp(pattern.data());
  // The app's rasterised-art cache lives in the run's folder, not the user's.
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);

  if (rounds <= 0) {  // the renderer's figures alone
    render_bench(dir / "render");
    fs::remove_all(dir);
    return 0;
  }
  const fs::path track = dir / "track.ogg";
  if (!make_track(track)) {
    std::fprintf(stderr, "window_bench: sox and oggenc could not make the track the player plays\n");
    return 1;
  }
  const SlowServer server;
  std::vector<std::vector<Use>> phases(std::size(kPhases));
  std::vector<Use> vsync_loop, waiting_loop, mixer_alone;
  std::vector<double> rss, ref_rss;
  for (int r = 0; r < rounds; ++r) {
    const fs::path work = dir / ("work" + std::to_string(r));
    fs::create_directories(work / "part1");
    fs::copy_file(track, work / "part1" / "001.ogg");  // the first song of the list
    const pid_t app = spawn({binary, "--workdir", work.string(), "--server", server.url()});
    const std::optional<AppWindow> window = AppWindow::of(app);
    if (!window) {
      std::fprintf(stderr, "window_bench: the app's window did not show\n");
      stop(app);
      return 1;
    }
    sleep_s(4);  // the splash, then the main menu
    for (std::size_t k = 0; k < std::size(kPhases); ++k) {
      kPhases[k].enter(*window);
      sleep_s(kPhases[k].settle);
      phases[k].push_back(use_over(app, kMeasureSeconds));
      if (kPhases[k].name == std::string_view("pulse")) rss.push_back(peak_rss_mb(app));
    }
    stop(app);

    const pid_t loop = spawn({ref});
    sleep_s(1.5);
    vsync_loop.push_back(use_over(loop, kMeasureSeconds));
    ref_rss.push_back(peak_rss_mb(loop));
    stop(loop);
    const pid_t waiting = spawn({ref, "0", "wait"});
    sleep_s(1.5);
    waiting_loop.push_back(use_over(waiting, kMeasureSeconds));
    stop(waiting);
    const pid_t streaming = spawn({mixer, track.string()});
    sleep_s(1.5);
    mixer_alone.push_back(use_over(streaming, kMeasureSeconds));
    stop(streaming);
  }
  const Use vsync = median_use(vsync_loop), wait = median_use(waiting_loop), alone = median_use(mixer_alone);
  std::string met, missed;
  for (std::size_t k = 0; k < std::size(kPhases); ++k) {
    const Phase& p = kPhases[k];
    const Use u = median_use(phases[k]);
    const std::string name = std::string("window_") + p.name;
    print(name + "_cpu", u.cores, vsync.cores, std::string("cores: ") + p.label + " vs the vsync loop");
    print(name + "_wakeups", u.wakeups, vsync.wakeups,
          std::string("wakeups/s over all threads: ") + p.label + " vs the vsync loop");
    print(name + "_cpu_vs_waiting", u.cores, wait.cores, "cores vs an SDL loop waiting for events");
    print(name + "_wakeups_vs_waiting", u.wakeups, wait.wakeups, "wakeups/s vs an SDL loop waiting for events");
    if (p.mixer_goal > 0) {
      char goal[96];
      std::snprintf(goal, sizeof goal, "cores vs SDL_mixer alone streaming the track at 1x; goal %g", p.mixer_goal);
      print(name + "_cpu_vs_mixer", u.cores, alone.cores, goal);
      print(name + "_wakeups_vs_mixer", u.wakeups, alone.wakeups, "wakeups/s vs SDL_mixer alone streaming the track");
    }
    if (!p.idle) continue;
    const bool ok = u.wakeups <= kIdleWakeups && u.cores <= kIdleShare * vsync.cores;
    (ok ? met : missed) += std::string(" ") + p.name;
  }
  std::printf("  idle goal, at most %g wakeups/s and %gx the vsync loop's CPU: met by%s; missed by%s\n", kIdleWakeups,
              kIdleShare, met.empty() ? " none" : met.c_str(), missed.empty() ? " none" : missed.c_str());
  // The empty window again, drawing in software as the app does: no GL context.
  std::vector<double> soft_rss;
  for (int r = 0; r < rounds; ++r) {
    const pid_t loop = spawn({ref, "0", "software"});
    sleep_s(1.5);
    soft_rss.push_back(peak_rss_mb(loop));
    stop(loop);
  }
  print("window_peak_rss", median(rss), median(ref_rss), "MB: peak resident set on the main menu vs empty SDL window");
  std::printf("  against an empty window on the software renderer: %.4g MB, ratio %.3f\n", median(soft_rss),
              median(soft_rss) > 0 ? median(rss) / median(soft_rss) : 0.0);

  // Start to the first presented frame, the two sides in alternating pairs (the
  // first pair also fills the art cache, as any earlier run would have).
  const std::string shim = (self.parent_path() / "libfirst_present.so").string();
  std::vector<double> ours_start, ref_start, ratios;
  for (int k = 0; k < 21; ++k) {
    const fs::path work = dir / ("start" + std::to_string(k));
    const double a = start_to_present({binary, "--workdir", work.string()}, shim);
    const double b = start_to_present({ref}, shim);
    ours_start.push_back(a);
    ref_start.push_back(b);
    ratios.push_back(a / b);
  }
  std::printf("bench window_startup ours=%.4g ref=%.4g ratio=%.3f  (ms: start to first frame; median of %zu pair "
              "ratios)\n",
              median(ours_start) * 1e3, median(ref_start) * 1e3, median(ratios), ratios.size());
  std::fflush(stdout);
  // The same with an empty art cache each time: the first start after an install.
  std::vector<double> cold;
  for (int k = 0; k < 7; ++k) {
    setenv("XDG_CACHE_HOME", (dir / ("cold" + std::to_string(k))).c_str(), 1);
    const double a = start_to_present({binary, "--workdir", (dir / ("coldwork" + std::to_string(k))).string()}, shim);
    const double b = start_to_present({ref}, shim);
    cold.push_back(a / b);
  }
  std::printf("  first start with an empty art cache: median ratio %.3f of %zu pairs\n", median(cold), cold.size());
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  std::vector<double> soft;
  for (int k = 0; k < 7; ++k) {
    const double a = start_to_present({binary, "--workdir", (dir / ("start" + std::to_string(k))).string()}, shim);
    soft.push_back(a / start_to_present({ref, "0", "software"}, shim));
  }
  std::printf("  against an empty window on the software renderer: median ratio %.3f of %zu pairs\n", median(soft),
              soft.size());
  std::fflush(stdout);

  render_bench(dir / "render");
  fs::remove_all(dir);
  return 0;
}
