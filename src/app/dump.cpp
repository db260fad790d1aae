#include "app/dump.h"

namespace murattal {

using nlohmann::json;

namespace {

json color(Color c) { return json::array({c.r, c.g, c.b}); }

const char* halign_name(HAlign h) {
  return h == HAlign::left ? "left" : h == HAlign::center ? "center" : "right";
}
const char* valign_name(VAlign v) {
  return v == VAlign::top ? "top" : v == VAlign::middle ? "middle" : "bottom";
}

json dump_globals(const Globals& g) {
#define G(field) j[#field] = g.field
  json j;
  G(server);
  G(artist_selected);
  G(previous_state);
  G(max_song);
  G(max_artist);
  G(songer_i_start);
  G(songer_i_end);
  G(artist_selected_name);
  G(fileSize);
  G(foldername);
  G(song_audio_path);
  G(song_audio_name_for_search);
  G(song_audio_name);
  G(fav);
  G(file_playlist_history);
  G(file_playlist_moreplay);
  G(file_playlist_mylist);
  G(history_list_size);
  G(moreplaying_size);
  G(mylist_size);
  G(PROMO_Initialized);
  G(can_load_ads);
  G(banner_is_bottom);
  G(is_landScape);
#undef G
  j["play_list_history"] = dump_table(g.play_list_history);
  j["play_list_moreplaying"] = dump_table(g.play_list_moreplaying);
  j["play_list_mylist"] = dump_table(g.play_list_mylist);
  return j;
}

json dump_main(const MainApp& m) {
#define F(field) j[#field] = m.field
  json j;
  F(state);
  F(MainSC);
  F(angle);
  F(active);
  F(current_artist);
  F(selected_song_i);
  F(previous_ysli);
  F(list_state);
  F(downloaded_count);
  F(is_search);
  F(count_song_search);
  F(history_length);
  F(moreplay_length);
  F(mylist_length);
  F(downloading);
  F(size_downloaded);
  F(size_of_file);
  F(ratio_download);
  F(tcancel);
  F(download_request);
  F(lc_path);
  F(length);
  F(rate);
  F(pause);
  F(mylist_is_added);
  F(alpha_music);
  F(audio_repeat);
  F(screen_keep);
  F(themevar);
  F(app_alpha);
  F(max_themes);
  F(delete_clean_state);
  F(selected_playlist);
  F(selected_artist_to_delete);
  F(selected_artist_to_download);
  F(url_fb_page);
#undef F
#define C(field) j[#field] = color(m.field)
  C(col);
  C(col2);
  C(col_over_button);
  C(select_songer_color);
  C(songer_text_col);
  C(col_audio);
  C(col_audio2);
  C(col_audio_bac);
#undef C
#define S(field) j[#field] = m.slide.field
  S(ysli);
  S(limite_abajo);
  S(_y_slide);
  S(can_click);
  S(verifica);
  S(drag_x);
  S(start_y);
#undef S
  j["snd"] = m.audio.snd;
  j["a"] = m.audio.a;
  for_each_title(m.titles, [&](const char* name, const std::string& text) { j[name] = text; });
  j["playlist_todelete"] = m.titles.playlist_todelete;
  return j;
}

}  // namespace

json dump_table(const PlaylistTable& t) {
  json rows = json::array();
  for (int r = 0; r < t.height(); ++r) {
    json row = json::array();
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
        j = {{"op", it.op == DrawItem::Op::rect ? "rect" : "roundrect"}, {"x1", it.x}, {"y1", it.y},
             {"x2", it.x2}, {"y2", it.y2}, {"color", color(it.color)}, {"alpha", it.alpha},
             {"outline", it.outline}};
        break;
    }
    items.push_back(std::move(j));
  }
  return items;
}

json dump_app(const App& app, SimPlatform& sim) {
  json j;
  j["frame"] = app.frame;
  j["scene"] = app.scene == Scene::splash ? "splash" : "main";
  j["app_restarts"] = app.app_restarts;
  j["scene_restarts"] = app.scene_restarts;
  j["globals"] = dump_globals(app.g);
  const StartOp& s = app.start_op;
  j["start_op"] = {{"i", s.i}, {"songer", s.songer}, {"time_promo_wait", s.time_promo_wait},
                   {"time_promo_wait_max", s.time_promo_wait_max}, {"ads_shown", s.ads_shown}};
  j["main"] = app.main ? dump_main(*app.main) : json(nullptr);
  j["timers"] = app.main ? json(app.main->timers.left) : json::array({-1, -1});
  j["platform"] = {{"os", os_name(sim.os())},
                   {"online", sim.online()},
                   {"keyboard_up", sim.keyboard().is_up()},
                   {"typed_text", sim.keyboard().typed_text()},
                   {"power_saving", sim.power_saving()},
                   {"messages", sim.messages()},
                   {"opened_urls", sim.opened_urls()},
                   {"clock_text", sim.time_of_day_text()}};
  const SimAudio& a = sim.audio();
  j["audio"] = {{"backend", sim.os() == OsType::android ? "native" : "stream"},
                {"playing", a.playing()},
                {"paused", a.paused()},
                {"path", a.path()},
                {"position", a.track_position()},
                {"length", a.track_length()}};
  j["sdk"] = {{"calls", sim.sdk().calls}};
  j["draw"] = dump_draw_list(app.draw_list());
  return j;
}

}  // namespace murattal
