// The window mode on the SDL back end, and the headless mode's screenshots.
#include "window.h"

#include <iostream>
#include <utility>

#include "app/app.h"
#include "app/workdir.h"
#include "platform/ad_preview.h"
#include "platform/file_writer.h"
#include "platform/net/curl_http.h"
#include "platform/net/zip_unpacker.h"
#include "platform/recording_ad_sdk.h"
#include "platform/sdl/assets.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_platform.h"
#include "store/data_folder_lock.h"

namespace murattal {

int run_window(const WindowOptions& options) {
  if (const std::string problem = prepare_data_folder(options.workdir); !problem.empty()) {
    std::cerr << "murattal: " << problem << '\n';
    return 1;
  }
  const DataFolderLock lock(options.workdir);
  if (!lock.may_run(std::cerr)) return 1;
  // The desktop build has no advertising SDK: its calls are recorded, nothing shows.
  RecordingAdSdk sdk;
  RecordingTracking tracking(sdk);
  AppSettings settings;
  if (options.server) settings.server = *options.server;
  SdlOptions sdl;
  sdl.download_server = settings.server;
  std::string error;
  const auto platform = SdlPlatform::create(options.os, sdk, tracking, sdl, &error);
  if (!platform) {
    std::cerr << "murattal: " << error << '\n';
    return 1;
  }
  // Files are stored behind the frames. The end of the loop flushes them and says
  // what failed; the writer, which outlives the app, stores what is left on any
  // other way out.
  FileWriter writer;
  App app(*platform, options.workdir, &writer, settings);
  std::optional<AdPreview> preview;
  if (options.ads_preview) preview.emplace(sdk);
  for (long frame = 0; !options.frames || frame < *options.frames; ++frame) {
    if (!platform->begin_frame()) break;
    if (platform->take_resume_notice()) app.post(ResumeEvent{});
    app.run_frame();
    for (const auto& line : std::exchange(app.notices.log_lines, {})) std::cerr << line << '\n';
    if (preview) {
      DrawList shown = app.draw_list();
      preview->frame(shown, platform->touch());
      platform->present(shown);
    } else {
      platform->present(app.draw_list());
    }
  }
  app.flush_files();
  for (const auto& line : std::exchange(app.notices.log_lines, {})) std::cerr << line << '\n';
  return 0;
}

NetBackEnds real_net_back_ends() {
  return {[] { return std::unique_ptr<Http>(std::make_unique<CurlHttp>()); },
          [](bool worker) {
            return std::unique_ptr<Unzipper>(std::make_unique<ZipUnpacker>(
                worker ? ZipUnpacker::Mode::worker : ZipUnpacker::Mode::in_call));
          }};
}

Screenshots::Screenshots() = default;
Screenshots::~Screenshots() = default;

bool Screenshots::operator()(const DrawList& list, const std::vector<std::string>& messages,
                             const std::string& png_path) {
  if (!canvas_) canvas_ = std::make_unique<OffscreenCanvas>(find_assets_dir());
  canvas_->render(list, messages);
  return canvas_->save_png(png_path);
}

}  // namespace murattal
