// The real window under a display (bench/window_bench.sh starts a virtual one),
// beside window_ref, an empty SDL loop presenting every frame with vsync, run in
// the same session: CPU idle on the main menu and while its pulse animates, peak
// RSS, process start to the first presented frame, and the window's renderer on
// the main-menu draw list against an empty list (with a third argument of 0, the
// renderer's figures alone).
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
#include "sim_app.h"

namespace fs = std::filesystem;
using namespace murattal;
using Clock = std::chrono::steady_clock;

namespace {

void sleep_s(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char* name, double ours, double ref, const char* unit) {
  std::printf("bench %s ours=%.4g ref=%.4g ratio=%.3f  (%s)\n", name, ours, ref, ref > 0 ? ours / ref : 0.0, unit);
  std::fflush(stdout);
}

pid_t spawn(const std::vector<std::string>& args, const std::string& preload = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!preload.empty()) setenv("LD_PRELOAD", preload.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// CPU time of every thread of the process, in seconds (scheduler clock, ns).
double cpu_seconds(pid_t pid) {
  double total = 0;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    double ns = 0;
    if (in >> ns) total += ns / 1e9;
  }
  return total;
}

// Peak resident set of the process so far, in MB.
double peak_rss_mb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
  return 0;
}

// Cores used by the process over the next `seconds`.
double cores_over(pid_t pid, double seconds) {
  const double c0 = cpu_seconds(pid);
  const auto t0 = Clock::now();
  sleep_s(seconds);
  const double c1 = cpu_seconds(pid);
  const std::chrono::duration<double> wall = Clock::now() - t0;
  return (c1 - c0) / wall.count();
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int k = 0; k < 100; ++k) {
    if (waitpid(pid, &status, WNOHANG) == pid) return;
    sleep_s(0.05);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

void move_pointer(int x, int y) {
  std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)).c_str());
}

// The screen position of canvas point (cx, cy) in the window named title, from
// its geometry; false when the window is not found.
bool canvas_on_screen(const std::string& title, float cx, float cy, int& x, int& y) {
  std::istringstream in(run_output("xdotool search --name '^" + title + "$' getwindowgeometry --shell 2>/dev/null"));
  int wx = -1, wy = -1, ww = 0, wh = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("X=", 0) == 0) wx = std::atoi(line.c_str() + 2);
    if (line.rfind("Y=", 0) == 0) wy = std::atoi(line.c_str() + 2);
    if (line.rfind("WIDTH=", 0) == 0) ww = std::atoi(line.c_str() + 6);
    if (line.rfind("HEIGHT=", 0) == 0) wh = std::atoi(line.c_str() + 7);
  }
  if (wx < 0 || ww <= 0) return false;
  const Letterbox box = fit_canvas(ww, wh);
  x = wx + static_cast<int>(box.offset_x + cx * box.scale);
  y = wy + static_cast<int>(box.offset_y + cy * box.scale);
  return true;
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
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  if (!fs::exists(binary) || !fs::exists(ref)) {
    std::fprintf(stderr, "window_bench: needs %s and %s\n", binary.c_str(), ref.c_str());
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
  std::vector<double> idle, anim, ref_cpu, rss, ref_rss;
  for (int r = 0; r < rounds; ++r) {
    const fs::path work = dir / ("work" + std::to_string(r));
    const pid_t app = spawn({binary, "--workdir", work.string()});
    sleep_s(4);  // the splash, then the main menu
    move_pointer(0, 0);
    sleep_s(0.5);
    idle.push_back(cores_over(app, 4));
    int x = 0, y = 0;
    if (canvas_on_screen("murattal", 350, 435, x, y)) {  // the first list button
      move_pointer(x, y);
      sleep_s(0.5);
      anim.push_back(cores_over(app, 4));
    } else {
      std::fprintf(stderr, "window_bench: the app's window was not found\n");
    }
    move_pointer(0, 0);
    rss.push_back(peak_rss_mb(app));
    stop(app);

    const pid_t loop = spawn({ref});
    sleep_s(1.5);
    ref_cpu.push_back(cores_over(loop, 4));
    ref_rss.push_back(peak_rss_mb(loop));
    stop(loop);
  }
  // The empty window again, drawing in software as the app does: no GL context.
  std::vector<double> soft_rss;
  for (int r = 0; r < rounds; ++r) {
    const pid_t loop = spawn({ref, "0", "software"});
    sleep_s(1.5);
    soft_rss.push_back(peak_rss_mb(loop));
    stop(loop);
  }
  print("window_idle_cpu", median(idle), median(ref_cpu), "cores: main menu, pointer away vs empty vsync loop");
  print("window_anim_cpu", median(anim), median(ref_cpu), "cores: pulse under the pointer vs empty vsync loop");
  print("window_peak_rss", median(rss), median(ref_rss), "MB: peak resident set vs empty SDL window");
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
