#include "app/app.h"

#include <algorithm>
#include <utility>

#include "catalogue/catalogue.h"
#include "download/download.h"
#include "download/import.h"
#include "input/scroller.h"
#include "screens/screen_table.h"
#include "state/screen_states.h"
#include "store/notice_sink.h"
#include "text/shaper.h"

namespace murattal {

namespace {

// A progress report replaces the newest report of the same worker still waiting,
// if that one is progress too: true when it did.
template <class E>
bool replace_progress(std::deque<Event>& events, Event& e) {
  const auto* fresh = std::get_if<E>(&e);
  if (fresh == nullptr || fresh->status != E::kInProgress) return false;
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    auto* waiting = std::get_if<E>(&*it);
    if (waiting == nullptr || waiting->id != fresh->id) continue;
    if (waiting->status != E::kInProgress) return false;
    *waiting = std::move(*std::get_if<E>(&e));
    return true;
  }
  return false;
}

}  // namespace

void Inbox::post(Event e) {
  {
    std::lock_guard lock(mutex_);
    queue(std::move(e));
  }
  if (wake_) wake_();
}

void Inbox::queue(Event e) {
  if (replace_progress<HttpEvent>(events_, e) || replace_progress<UnzipEvent>(events_, e)) return;
  events_.push_back(std::move(e));
}

std::deque<Event> Inbox::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

App::App(Platform& platform, const std::filesystem::path& workdir, StoreWriter* writer,
         AppSettings settings)
    : platform_(platform),
      folder_(workdir, StoreIo{writer, &notices.pending}),
      settings_(std::move(settings)),
      inbox_(std::make_shared<Inbox>(platform.wake_hook())) {
  if (settings_.server.empty() || settings_.server.back() != '/') settings_.server += '/';
  platform_.http().attach(inbox_);
  platform_.unzipper().attach(inbox_);
}

void App::start_application() {
  g = Globals{};
  main.reset();
  scene = Scene::splash;
  start_op = StartOp{};
  start_op_create(*this);
}

void App::run_frame() {
  take_write_failures();
  if (!started_) {
    started_ = true;
    splash_title_ = utf8_support(kAppTitleText);
    start_application();
    remove_download_leftovers(g, folder_);  // no download is live before the first frame
  }
  ++frame;
  // Events posted while these are delivered wait for the next frame.
  for (const Event& e : inbox_->take()) deliver(e);
  media_.take_requests(platform_);
  take_imports();
  if (scene == Scene::splash)
    waiting_promo(*this);
  else
    main_app_update(*this, *main);
  run_timers();
  draw_.clear();
  quiet_since_draw_ = 0;
  if (scene == Scene::splash)
    draw_splash(*this, splash_title_);
  else
    main_app_draw(*this, *main);
  update_window_title();
  publish_media();
  apply_requests();
  show_notices();
}

// Each file dropped on the window is imported in turn; while one unpacks, the
// next is refused with its message. The splash keeps them for the main scene,
// and a frame that ends in a new one (a download's end) for that one.
void App::take_imports() {
  for (std::filesystem::path& file : platform_.take_dropped_files()) imports_.push_back(std::move(file));
  if (scene != Scene::main || request_ != Request::none) return;
  for (const std::filesystem::path& file : std::exchange(imports_, {})) {
    DownloadScope d = download_scope(*main);
    if (!import_archive(d, file)) continue;
    Ui shown = ui(*main);
    show_all_songs(shown);
  }
}

void App::publish_media() {
  MainApp* m = scene == Scene::main && main ? &*main : nullptr;
  const double position = m != nullptr && m->state == Screen::songShow ? playback_position(playback(*m)) : 0;
  media_.publish(platform_, g, m, position);
}

// While a song is on the player the title names its sura, in logical order so
// the desktop shapes it; the platform hears only of changes.
void App::update_window_title() {
  std::string title = "murattal";
  if (scene == Scene::main && main->state == Screen::songShow) {
    if (const std::string sura = sura_name_text(g, main->selected_song_i); !sura.empty())
      title += " — " + sura;
  }
  if (title == window_title_) return;
  window_title_ = title;
  platform_.set_window_title(title);
}

long App::frames_until_change() {
  // The splash counts its wait in frames it draws; a scene change draws anew.
  if (!started_ || scene == Scene::splash || request_ != Request::none || !imports_.empty()) return 1;
  long n = draw_.holds_for() == DrawList::kHoldsForever ? DrawList::kHoldsForever
                                                         : draw_.holds_for() - quiet_since_draw_;
  for (const int left : main->timers.left)
    if (left > 0) n = std::min<long>(n, left);  // the frame in which it fires
  n = std::min(n, playback_frames_until_change(playback(*main)));
  if (slide_springing(main->slide)) n = 1;
  return n;
}

bool App::run_quiet_frame() {
  if (frames_until_change() <= 1) return false;
  ++frame;
  ++quiet_since_draw_;
  main_app_update(*this, *main);
  run_timers();
  return true;
}

void App::take_write_failures() {
  if (folder_.writer == nullptr) return;
  for (const auto& file : folder_.writer->take_failures())
    record_notice(folder_, NoticeKind::cannot_save, file);
}

void App::flush_files() {
  if (folder_.writer == nullptr) return;
  folder_.writer->flush();
  take_write_failures();
  show_notices();
}

void App::close() {
  if (scene == Scene::main) playback_stop(playback(*main));
  flush_files();
}

// Each file's trouble is shown once per run, however often it happens; the
// files of one kind that come together share one message.
void App::show_notices() {
  const std::vector<Notice> fresh = take_new_notices(notices);
  for (const std::string& message : notice_messages(fresh)) platform_.show_message(message);
  for (const Notice& n : fresh) notices.log_lines.push_back(notice_log_line(n));
}

void App::deliver(const Event& e) {
  if (const auto* sdk = std::get_if<SdkEvent>(&e)) {
    // Reports reach the consent flow in either scene, so a consent form that
    // closes after the splash still settles it.
    Consent_social(g, platform_, sdk->report);
  } else if (std::holds_alternative<ResumeEvent>(e)) {
    if (scene == Scene::main && main->state == Screen::songShow) show_OpenAd_resume(g, platform_);
  } else if (const auto* http = std::get_if<HttpEvent>(&e)) {
    if (scene == Scene::main) {
      DownloadScope d = download_scope(*main);
      download_http_event(d, *http);
    }
  } else if (const auto* unzip = std::get_if<UnzipEvent>(&e)) {
    if (scene == Scene::main) {
      DownloadScope d = download_scope(*main);
      download_unpacked(d, *unzip);
    }
  }
}

void App::run_timers() {
  if (scene != Scene::main) return;
  for (int t = 0; t < static_cast<int>(main->timers.left.size()); ++t) {
    int& left = main->timers.left[t];
    if (left > 0 && --left == 0) {
      left = -1;
      main_app_timer(*this, *main, t);
    }
  }
}

void App::apply_requests() {
  // A creation may itself ask for a restart (no SDK while online), so settle
  // requests until none is left; each kind can follow another at most once.
  for (int round = 0; round < 4 && request_ != Request::none; ++round) {
    const Request r = request_;
    request_ = Request::none;
    // A restart ends the download under way as a cancel does, so nothing of it
    // reaches the new scene.
    if (main) cancel_download(*main, platform_);
    switch (r) {
      case Request::goto_main:
      case Request::restart_main:
        if (r == Request::restart_main) ++scene_restarts;
        scene = Scene::main;
        main_app_create(*this);
        break;
      case Request::restart_app:
        ++app_restarts;
        flush_files();  // the fresh start reads every file from disk
        start_application();
        break;
      case Request::none:
        break;
    }
  }
}

}  // namespace murattal
