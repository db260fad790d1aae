// The dump object of the headless mode: the whole app state as JSON, the
// system's names as keys. Read by scripts and tests.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

#include "app/app.h"
#include "platform/sim/sim_platform.h"

namespace murattal {

nlohmann::json dump_app(const App& app, SimPlatform& sim);
nlohmann::json dump_table(const PlaylistTable& t);
nlohmann::json dump_draw_list(const DrawList& d);
// The sleep timer: {"mode": "off" | "minutes" | "end_of_track", "seconds_left": N or null}.
nlohmann::json dump_sleep(const PlaybackState& pb);
// Every regular file under dir: its path relative to dir ("part1/001.ogg") to its size in bytes.
nlohmann::json dump_workdir_files(const std::filesystem::path& dir);
// A list filter's own text: "all", "fav" or "downloaded".
std::string_view list_filter_name(ListFilter f);

}  // namespace murattal
