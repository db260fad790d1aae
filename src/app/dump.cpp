/*
 * Builds one JSON object from the app state and the simulated platform. State structs go through
 * field lists: for_each_field hands over each member with its name, and the member's type picks
 * its JSON form, a nested struct being walked the same way. The platform, audio, media controls,
 * draw list and data folder are read through their accessors and written out key by key. Script
 * checks look up dotted paths in the result, so a renamed key or a changed shape breaks the
 * scripts that name it.
 */
#include "app/dump.h"

#include <array>
#include <string>
#include <string_view>
#include <type_traits>

#include "screens/screen_table.h"

namespace murattal {

using nlohmann::json;

namespace {

json color(Color c) { return json::array({c.r, c.g, c.b}); }

// The list filters' own texts, in the order of ListFilter.
constexpr std::array<std::string_view, 3> kListFilterNames{"all", "fav", "downloaded"};
// list_filter_name indexes the array with the enumerator's value, so a filter inserted before
// downloaded must bring its text here, at the same position; otherwise the build stops.
static_assert(kListFilterNames.size() == static_cast<std::size_t>(ListFilter::downloaded) + 1);

const char* halign_name(HAlign h) {
  return h == HAlign::left ? "left" : h == HAlign::center ? "center" : "right";
}
const char* valign_name(VAlign v) {
  return v == VAlign::top ? "top" : v == VAlign::middle ? "middle" : "bottom";
}

// One value under its name; nested structs of the main object are flattened.
void put(json& j, std::string_view name, const auto& value);

// Works in a loop with put, which is why put is declared first. Fields of nested structs land in
// the same j, so a name used at two levels would leave only the value written last.
template <class S, class Fields>
void put_fields(json& j, const S& s, const Fields& fields) {
  for_each_field(s, fields, [&](std::string_view name, const auto& value) { put(j, name, value); });
}

void put(json& j, std::string_view name, const auto& value) {
  using T = std::decay_t<decltype(value)>;
  const std::string key(name);
  // The branches for nested structs drop the member's own name: a Scroller member adds the entries
  // of kScrollerFields straight to j. Types without a branch reach the last line, which compiles
  // only if the JSON library can convert them; a new struct needs a branch of its own.
  if constexpr (std::is_same_v<T, Color>) j[key] = color(value);
  else if constexpr (std::is_same_v<T, Screen>) j[key] = screen_name(value);
  else if constexpr (std::is_same_v<T, ListFilter>) j[key] = list_filter_name(value);
  else if constexpr (std::is_same_v<T, PlaylistTable>) j[key] = dump_table(value);
  else if constexpr (std::is_same_v<T, FrameTimers>) j[key] = value.left;
  else if constexpr (std::is_same_v<T, Scroller>) put_fields(j, value, kScrollerFields);
  else if constexpr (std::is_same_v<T, AudioHandles>) put_fields(j, value, kAudioHandlesFields);
  else if constexpr (std::is_same_v<T, PlaybackState>) put_fields(j, value, kPlaybackStateFields);
  else if constexpr (std::is_same_v<T, Titles>) put_fields(j, value, kTitlesFields);
  else j[key] = value;
}

template <class S, class Fields>
json fields_json(const S& s, const Fields& fields) {
  // Starting from an object rather than null makes an empty field list give {}.
  json j = json::object();
  put_fields(j, s, fields);
  return j;
}

}  // namespace

std::string_view list_filter_name(ListFilter f) { return kListFilterNames[static_cast<std::size_t>(f)]; }

// What the desktop's media controls were last told, and every jump reported.
json dump_media(const SimMediaControls& media) {
  const MediaStatus& s = media.status();
  // Indexed by the value of s.playback, so the texts must stay in the order of its enumerators.
  constexpr std::array<std::string_view, 3> kPlayback{"Stopped", "Paused", "Playing"};
  return {{"status", kPlayback[static_cast<std::size_t>(s.playback)]},
          {"song", s.song},
          {"title", s.title},
          {"artist", s.artist},
          {"length", s.length},
          {"rate", s.rate},
          {"volume", s.volume},
          {"loop", s.loop_track ? "Track" : "None"},
          {"seeked", media.seeks()}};
}

json dump_table(const PlaylistTable& t) {
  json rows = json::array();
  for (int r = 0; r < t.height(); ++r) {
    json row = json::array();
    // get takes the column first, while the JSON is an array of rows: a table 2 wide and 3 high
    // becomes three arrays of two. The visit stores the cell's held value itself, so numbers stay
    // numbers.
    for (int c = 0; c < t.width(); ++c)
      std::visit([&](const auto& v) { row.push_back(v); }, t.get(c, r));
    rows.push_back(std::move(row));
  }
  return rows;
}

json dump_draw_list(const DrawList& d) {
  json items = json::array();
  for (const DrawItem& it : d.items()) {
    json j;
    switch (it.op) {
      case DrawItem::Op::image:
        j = {{"op", "image"}, {"name", it.name}, {"frame", it.frame}, {"x", it.x}, {"y", it.y},
             {"xscale", it.xscale}, {"yscale", it.yscale}, {"alpha", it.alpha}, {"tint", color(it.color)}};
        break;
      case DrawItem::Op::text:
        j = {{"op", "text"}, {"text", it.text}, {"x", it.x}, {"y", it.y},
             {"halign", halign_name(it.halign)}, {"valign", valign_name(it.valign)},
             {"xscale", it.xscale}, {"yscale", it.yscale}, {"color", color(it.color)},
             {"alpha", it.alpha}, {"font", it.font == FontId::number ? "number" : "text"}};
        break;
      case DrawItem::Op::rect:
      case DrawItem::Op::roundrect:
        // The item's x and y become x1 and y1 here, to pair with the opposite corner.
        j = {{"op", it.op == DrawItem::Op::rect ? "rect" : "roundrect"}, {"x1", it.x}, {"y1", it.y},
             {"x2", it.x2}, {"y2", it.y2}, {"color", color(it.color)}, {"alpha", it.alpha},
             {"outline", it.outline}};
        break;
    }
    items.push_back(std::move(j));
  }
  return items;
}

json dump_sleep(const PlaybackState& pb) {
  const SleepMode mode = sleep_mode(pb);
  const auto left = sleep_seconds_left(pb);
  return {{"mode", mode == SleepMode::off ? "off" : mode == SleepMode::minutes ? "minutes" : "end_of_track"},
          {"seconds_left", left ? json(*left) : json(nullptr)}};
}

json dump_workdir_files(const std::filesystem::path& dir) {
  json files = json::object();
  std::error_code ec;
  // A folder that cannot be opened yields the end iterator, so the result is {} and nothing is
  // thrown.
  auto it = std::filesystem::recursive_directory_iterator(
      dir, std::filesystem::directory_options::skip_permission_denied, ec);
  for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // is_regular_file follows links, so a link to a file would pass the first test; the second one
    // leaves it out.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const auto size = it->file_size(ec);
    // A file that vanishes before its size is read is left out, and the walk goes on because
    // increment sets ec anew.
    if (!ec) files[std::filesystem::relative(it->path(), dir, ec).generic_string()] = size;
  }
  return files;
}

json dump_app(const App& app, SimPlatform& sim) {
  json j;
  j["frame"] = app.frame;
  j["scene"] = app.scene == Scene::splash ? "splash" : "main";
  j["app_restarts"] = app.app_restarts;
  j["scene_restarts"] = app.scene_restarts;
  j["globals"] = fields_json(app.g, kGlobalsFields);
  // StartOp is made of two base structs, each with its own field list; the explicit template
  // arguments select the base, and both lists fill one object.
  json start_op = fields_json<CatalogueCounters>(app.start_op, kCatalogueCountersFields);
  put_fields<SplashWait>(start_op, app.start_op, kSplashWaitFields);
  j["start_op"] = std::move(start_op);
  // During the splash there is no main object: "main" is null, and the timers and the sleep state
  // below fall back to fixed values so that their keys keep their shape.
  j["main"] = app.main ? fields_json(*app.main, kMainAppFields) : json(nullptr);
  j["timers"] = app.main ? json(app.main->timers.left) : json::array({-1, -1});
  json http = json::array();
  for (const SimHttp::Request& r : sim.sim_http().requests())
    http.push_back({{"id", r.id}, {"url", r.url}, {"file", r.file}, {"from", r.from}, {"cancelled", r.cancelled}});
  j["platform"] = {{"os", os_name(sim.os())},
                   {"online", sim.online()},
                   {"keyboard_up", sim.keyboard().is_up()},
                   {"typed_text", sim.keyboard().typed_text()},
                   {"power_saving", sim.power_saving()},
                   {"window_title", sim.window_title()},
                   {"window_raised", sim.window_raised()},
                   {"window_closed", sim.window_closed()},
                   {"media", dump_media(sim.media())},
                   {"messages", sim.messages()},
                   {"message_open", sim.message_open() ? json(*sim.message_open()) : json(nullptr)},
                   {"opened_urls", sim.opened_urls()},
                   {"clock_text", sim.time_of_day_text()},
                   {"http", std::move(http)}};
  const SimAudio& a = sim.audio();
  j["audio"] = {{"backend", sim.os() == OsType::android ? "native" : "stream"},
                {"playing", a.playing()},
                {"paused", a.paused()},
                {"path", a.path()},
                {"position", a.track_position()},
                {"length", a.track_length()},
                {"speed", a.speed()},
                {"volume", a.volume()}};
  j["sleep"] = dump_sleep(app.main ? app.main->playback : PlaybackState{});
  j["sdk"] = {{"calls", sim.sdk().calls}};
  j["draw"] = dump_draw_list(app.draw_list());
  // Walks the whole folder on each dump, and so on each `expect` and each frame of a `wait`.
  j["workdir_files"] = dump_workdir_files(app.workdir());
  return j;
}

}  // namespace murattal
