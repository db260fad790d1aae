// The interface titles, shaped once when the main scene is created and then only
// drawn. The texts are build constants.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace murattal {

// The reciter's display name shown in every header.
inline constexpr std::string_view kAppTitleText = "المصحف المرتل";

struct Titles {
  std::string appTitle, all_title, fav_title, download_title, history_title, freq_title,
      my_list_title, alpha_title, setting_title, about_title, clean_download_title, downloadTitle,
      downloadTitle2, cancel_title, select_songer_title, clean_data_title, selectplaylist_title,
      clean_artist_song_title, download_artist_song_title, select_artist_song_title,
      select_delete_Artitsi_title;
  std::array<std::string, 5> playlist_todelete;
  std::string about_app, about_text, about_about;
};

// The titles without the three about texts, `playlist_todelete` filled from the
// playlist titles; the about texts come later in the main scene's creation.
Titles shape_interface_titles();
void shape_about_texts(Titles& t);

// Each title field with its name, for the dump.
template <typename F>
void for_each_title(const Titles& t, F&& f) {
  f("appTitle", t.appTitle);
  f("all_title", t.all_title);
  f("fav_title", t.fav_title);
  f("download_title", t.download_title);
  f("history_title", t.history_title);
  f("freq_title", t.freq_title);
  f("my_list_title", t.my_list_title);
  f("alpha_title", t.alpha_title);
  f("setting_title", t.setting_title);
  f("about_title", t.about_title);
  f("clean_download_title", t.clean_download_title);
  f("downloadTitle", t.downloadTitle);
  f("downloadTitle2", t.downloadTitle2);
  f("cancel_title", t.cancel_title);
  f("select_songer_title", t.select_songer_title);
  f("clean_data_title", t.clean_data_title);
  f("selectplaylist_title", t.selectplaylist_title);
  f("clean_artist_song_title", t.clean_artist_song_title);
  f("download_artist_song_title", t.download_artist_song_title);
  f("select_artist_song_title", t.select_artist_song_title);
  f("select_delete_Artitsi_title", t.select_delete_Artitsi_title);
  f("about_app", t.about_app);
  f("about_text", t.about_text);
  f("about_about", t.about_about);
}

}  // namespace murattal
