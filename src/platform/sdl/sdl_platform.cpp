// The window back end: window and renderer set-up, event handling, frame pacing
// and the Platform services that need the desktop (clock, network, URL).

#include "platform/sdl/sdl_platform.h"

#include <SDL_image.h>

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "platform/sdl/art_cache.h"
#include "platform/sdl/assets.h"

namespace murattal {

namespace {

// A file path as a file:// URL: every byte outside the unreserved set escaped.
std::string file_url(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// The player's picture as a PNG in the cache folder, for the desktop's media
// panel; "" when it cannot be made.
std::string cover_url(const std::filesystem::path& assets_dir) {
  const std::filesystem::path dir = ArtCache::default_dir();
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  SDL_Surface* picture = ArtCache(dir).load(assets_dir / "images" / "music_spr_0.svg", 688, 540);
  if (picture == nullptr) return {};
  const std::filesystem::path png = dir / "cover.png", part = dir / "cover.png.part";
  const bool saved = IMG_SavePNG(picture, part.c_str()) == 0;
  SDL_FreeSurface(picture);
  if (saved) std::filesystem::rename(part, png, ec);
  if (!saved || ec) {
    std::filesystem::remove(part, ec);
    return {};
  }
  return file_url(png);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::create(OsType os, AdSdk& sdk, Tracking& tracking,
                                                 const SdlOptions& options, std::string* error) {
  std::unique_ptr<SdlPlatform> p(new SdlPlatform(os, sdk, tracking, options));
  std::string why;
  if (!p->open_window(options, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  if (p->mpris_.on()) {
    p->mpris_.set_art_url(cover_url(p->assets_dir_));
    // The bus wakes a sleeping window; what it brought is served on the frame thread.
    p->watch(p->mpris_.fd(), [mpris = &p->mpris_] { mpris->process(); });
    p->mpris_.process();
  }
  return p;
}

SdlPlatform::SdlPlatform(OsType os, AdSdk& sdk, Tracking& tracking, const SdlOptions& options)
    : os_(os),
      sdk_(sdk),
      tracking_(tracking),
      assets_dir_(options.assets_dir.empty() ? find_assets_dir() : options.assets_dir),
      playback_(options.audio),
      mpris_(&mpris_error_),
      http_(options.http),
      server_on_loopback_(is_loopback_url(options.download_server)) {
  if (!mpris_.on()) std::fprintf(stderr, "murattal: no media controls on the desktop (%s)\n", mpris_error_.c_str());
  std::setlocale(LC_TIME, "");
  // Xlib spells the window's title in the character type's encoding: without a
  // UTF-8 one the sura's name in the title is lost, so fall back to C.UTF-8.
  const char* ctype = std::setlocale(LC_CTYPE, "");
  if (ctype == nullptr || std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  if (const Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) waker_->type = type;
  input_.set_text_input_switch([](bool up) {
    if (up) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  });
}

SdlPlatform::~SdlPlatform() {
  dialog_.drop_textures();
  renderer_.reset();
  if (sdl_renderer_) SDL_DestroyRenderer(sdl_renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlPlatform::open_window(const SdlOptions& options, std::string* error) {
  if (!libs_.ok()) {
    *error = std::string("cannot start the font library: ") + SDL_GetError();
    return false;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display available (") + SDL_GetError() +
             "); use --headless to run without a window";
    return false;
  }
  video_ = true;
  // With no display SDL falls back to its offscreen driver: nobody would see the
  // window, so say so unless that driver was asked for.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) {
    *error = "no display available (set DISPLAY, or use --headless to run without a window)";
    return false;
  }

  SDL_Rect usable{0, 0, 1280, 800};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  WindowSize size = initial_window_size(usable.w, usable.h);
  if (options.window_height > 0) size = {options.window_height * kCanvasWidth / kCanvasHeight, options.window_height};
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("murattal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                             flags);
  if (!window_) {
    *error = std::string("cannot open a window (") + SDL_GetError() + "); use --headless to run without a window";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kCanvasWidth / 4, kCanvasHeight / 4);
  if (assets_dir_.empty()) std::fprintf(stderr, "murattal: art folder not found next to the executable\n");

  sdl_renderer_ = create_window_renderer(window_, options.vsync, &vsync_);
  if (!sdl_renderer_) {
    *error = std::string("cannot draw in the window (") + SDL_GetError() + ")";
    return false;
  }
  // SDL starts with text input on; the keyboard is down until the app raises it.
  SDL_StopTextInput();
  renderer_ = std::make_unique<Renderer>(sdl_renderer_, assets_dir_, ArtCache::default_dir());
  update_output_size();
  // Art the cache lacks is rasterised behind the frames, not in them.
  renderer_->fill_art_cache_in_background();
  watch_.add(network_changes_.fd(), [this] {
    network_changes_.take_changes();
    online_known_ = false;
  });
  if (!options.data_folder.empty()) {
    folder_watch_ = std::make_unique<FolderWatch>(options.data_folder);
    watch_.add(folder_watch_->fd(), [this] { folder_watch_->take_changes(); });
  }
  // Creating the renderer may hide and show the window again; that is no return
  // from the background.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_WINDOWEVENT);
  return true;
}

SDL_Renderer* create_window_renderer(SDL_Window* window, bool vsync, bool* vsynced) {
  *vsynced = false;
  // The software renderer draws into the window's own pixels, which stay from
  // frame to frame: a changed region is drawn and sent to the screen alone, and no
  // GL context is made (tens of MB and of ms at start). SDL_RENDER_DRIVER picks another.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!SDL_getenv("SDL_RENDER_DRIVER")) {
    const int drivers = SDL_GetNumRenderDrivers();
    for (int i = 0; i < drivers; ++i) {
      SDL_RendererInfo info{};
      if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::string_view(info.name) == "software")
        if (SDL_Renderer* r = SDL_CreateRenderer(window, i, 0)) return r;
    }
  }
  // Vsync only on a 60 Hz display: elsewhere it would set a different frame rate.
  SDL_DisplayMode mode{};
  const bool sixty = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate >= 59 && mode.refresh_rate <= 61;
  *vsynced = vsync && sixty;
  const Uint32 flags = SDL_RENDERER_ACCELERATED | (*vsynced ? SDL_RENDERER_PRESENTVSYNC : 0);
  if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags)) return r;
  *vsynced = false;
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void SdlPlatform::update_output_size() {
  int ow = 0, oh = 0, ww = 0, wh = 0;
  SDL_GetRendererOutputSize(sdl_renderer_, &ow, &oh);
  SDL_GetWindowSize(window_, &ww, &wh);
  renderer_->set_output_size(ow, oh);
  pixel_ratio_x_ = ww > 0 ? static_cast<float>(ow) / static_cast<float>(ww) : 1;
  pixel_ratio_y_ = wh > 0 ? static_cast<float>(oh) / static_cast<float>(wh) : 1;
}

long SdlPlatform::wait_frames(long frames) {
  // Without our user event no worker could wake a sleep: a frame every tick.
  frames = waker_->type == 0 ? 1 : std::clamp(frames, 1L, kMaxSleepFrames);
  const Uint64 freq = SDL_GetPerformanceFrequency();
  const Uint64 period = freq / kFrameRate;
  Uint64 now = SDL_GetPerformanceCounter();
  if (next_frame_ == 0) {
    next_frame_ = now + period;
    return 1;
  }
  // With working vsync a presented frame has already waited for its tick; a
  // frame ahead by more than a fifth of a period means it did not, or nothing
  // was presented.
  if (!(vsync_ && frames == 1 && now + period / 5 >= next_frame_)) {
    Uint64 until = next_frame_ + static_cast<Uint64>(frames - 1) * period;
    while (now < until) {
      const Uint64 ms = ((until - now) * 1000 + freq - 1) / freq;
      SDL_Event e;
      if (until == next_frame_) {
        // Up to the next tick in any case: a plain sleep, which no event cuts
        // short; they wait for begin_frame().
        SDL_Delay(static_cast<Uint32>(ms));
      } else if (SDL_WaitEventTimeout(&e, static_cast<int>(ms))) {
        woken_.push_back(e);
        until = next_frame_;  // an event: at the next tick
      }
      now = SDL_GetPerformanceCounter();
    }
  }
  const Uint64 last = next_frame_ + static_cast<Uint64>(frames - 1) * period;
  if (now > last + 2 * period) {
    next_frame_ = now + period;  // too far behind to catch up
    return frames;
  }
  const long due = std::min(frames, 1 + static_cast<long>(now > next_frame_ ? (now - next_frame_) / period : 0));
  next_frame_ += static_cast<Uint64>(due) * period;
  return due;
}

void SdlPlatform::begin_quiet_frame() {
  input_.begin_frame();
  input_.latch();
}

bool SdlPlatform::begin_frame() {
  input_.begin_frame();
  took_events_ = !woken_.empty();
  for (const SDL_Event& e : woken_) handle(e);
  woken_.clear();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    handle(e);
    took_events_ = true;
  }
  watch_.run_ready();
  input_.latch();
  return !quit_;
}

WakeHook SdlPlatform::wake_hook() {
  return [waker = waker_] {
    if (waker->type == 0 || waker->pushed.exchange(true)) return;
    SDL_Event e{};
    e.type = waker->type;
    if (SDL_PushEvent(&e) != 1) waker->pushed = false;
  };
}

bool SdlPlatform::take_resume_notice() {
  bool r = resumed_;
  resumed_ = false;
  return r;
}

void SdlPlatform::present(const DrawList& list) {
  update_output_size();
  // The same picture is not drawn again: the last one stays on screen.
  if (!redraw_ && list == renderer_->drawn()) return;
  const SDL_Rect changed = renderer_->draw_frame(list, redraw_ || dialog_.shown(), [this] { dialog_.draw(*renderer_); });
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_renderer_, &w, &h);
  if (renderer_->keeps_output() && (changed.w < w || changed.h < h)) {
    // Drawn into the window's pixels: only the changed part goes to the screen.
    SDL_RenderFlush(sdl_renderer_);
    if (changed.w > 0 && changed.h > 0) SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
  } else {
    SDL_RenderPresent(sdl_renderer_);
  }
  redraw_ = false;
  if (presents_++ == 0) set_icon();  // once the first frame shows, which it does not delay
}

void SdlPlatform::set_icon() {
  if (assets_dir_.empty()) return;
  if (SDL_Surface* icon = IMG_Load((assets_dir_ / "icons" / "murattal.png").c_str())) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
}

void SdlPlatform::pointer(Uint32 type, float window_x, float window_y) {
  CanvasPoint p = window_to_canvas(renderer_->letterbox(), window_x, window_y, pixel_ratio_x_, pixel_ratio_y_);
  // The dialog takes the pointer while a message is on screen; OK closes it.
  if (dialog_.shown()) {
    dialog_.hover(p);
    if (type == SDL_MOUSEBUTTONUP) dialog_.release(p);
    redraw_ = true;
    return;
  }
  if (type == SDL_MOUSEBUTTONDOWN) {
    input_.pointer_down(p.x, p.y, window_y);
  } else if (type == SDL_MOUSEBUTTONUP) {
    input_.pointer_up(p.x, p.y, window_y);
  } else {
    input_.pointer_move(p.x, p.y, window_y);
  }
}

void SdlPlatform::handle(const SDL_Event& e) {
  if (e.type == waker_->type) {
    waker_->pushed = false;  // the next wake pushes again
    return;
  }
  switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: quit_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          update_output_size();
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: redraw_ = true; break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST: away_ = true; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED) redraw_ = true;
          if (away_) resumed_ = true;
          away_ = false;
          break;
        default: break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: away_ = true; break;
    case SDL_APP_DIDENTERFOREGROUND:
      resumed_ = true;
      away_ = false;
      break;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
      // SDL hands over the dropped text; a file's path is its bytes, whatever they are.
      if (e.drop.file != nullptr) {
        if (e.type == SDL_DROPFILE) dropped_.emplace_back(e.drop.file);
        SDL_free(e.drop.file);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      dialog_.drop_textures();
      renderer_->drop_textures();
      redraw_ = true;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        pointer(SDL_MOUSEMOTION, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        pointer(e.type, static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The first finger down is the primary touch until it lifts; others are ignored.
      if (e.type == SDL_FINGERDOWN && !finger_down_) {
        finger_down_ = true;
        finger_ = e.tfinger.fingerId;
      } else if (!finger_down_ || e.tfinger.fingerId != finger_) {
        break;
      }
      int ww = 0, wh = 0;
      SDL_GetWindowSize(window_, &ww, &wh);
      Uint32 kind = e.type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN
                    : e.type == SDL_FINGERUP ? SDL_MOUSEBUTTONUP
                                             : SDL_MOUSEMOTION;
      if (e.type == SDL_FINGERUP) finger_down_ = false;
      pointer(kind, e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
      break;
    }
    default:
      if (e.type == playback_.end_event()) {
        playback_.track_ended();
      } else {
        feed_input(input_, e);
      }
      break;
  }
}

double SdlPlatform::now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string SdlPlatform::time_of_day_text() {
  std::time_t t = static_cast<std::time_t>(now());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  // Hours and minutes: with seconds the text would run past the canvas edge at x 580.
  std::size_t n = std::strftime(buf, sizeof buf, "%H:%M", &local);
  return std::string(buf, n);
}

bool SdlPlatform::online() {
  auto t = std::chrono::steady_clock::now();
  if (!online_known_ || t - online_checked_ >= std::chrono::seconds(1)) {
    // The download server on this machine is reachable without a network.
    online_ = server_on_loopback_ || has_network_interface();
    online_checked_ = t;
    online_known_ = true;
  }
  return online_;
}

void SdlPlatform::set_window_title(const std::string& title) {
  if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlPlatform::raise_window() {
  if (window_ == nullptr) return;
  SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

void SdlPlatform::set_power_saving(bool on) {
  if (on) {
    SDL_EnableScreenSaver();
  } else {
    SDL_DisableScreenSaver();
  }
}

void SdlPlatform::show_message(const std::string& text) {
  input_.messages().show(text);
  redraw_ = true;
}

void SdlPlatform::open_url(const std::string& url) {
  if (SDL_OpenURL(url.c_str()) != 0) std::fprintf(stderr, "murattal: cannot open %s: %s\n", url.c_str(), SDL_GetError());
}

}  // namespace murattal
