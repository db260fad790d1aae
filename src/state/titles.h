// The interface titles, shaped once when the main scene is created and then only
// drawn: the texts the main object holds. The shaping lives with the engine.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "state/fields.h"

namespace murattal {

// The reciter's display name shown in every header.
inline constexpr std::string_view kAppTitleText = "المصحف المرتل";

struct Titles {
  std::string appTitle, all_title, fav_title, download_title, history_title, freq_title,
      my_list_title, alpha_title, setting_title, about_title, clean_download_title, downloadTitle,
      downloadTitle2, unpackTitle, cancel_title, select_songer_title, clean_data_title, selectplaylist_title,
      clean_artist_song_title, download_artist_song_title, select_artist_song_title,
      select_delete_Artitsi_title;
  std::array<std::string, 5> playlist_todelete;
  std::string about_app, about_text, about_about;
  // the player's listening row
  std::string sleep_title, end_of_sura_title, continuous_title;
};

// Every field under its own name, for the dump.
inline constexpr auto kTitlesFields = std::make_tuple(
    field("appTitle", &Titles::appTitle),
    field("all_title", &Titles::all_title),
    field("fav_title", &Titles::fav_title),
    field("download_title", &Titles::download_title),
    field("history_title", &Titles::history_title),
    field("freq_title", &Titles::freq_title),
    field("my_list_title", &Titles::my_list_title),
    field("alpha_title", &Titles::alpha_title),
    field("setting_title", &Titles::setting_title),
    field("about_title", &Titles::about_title),
    field("clean_download_title", &Titles::clean_download_title),
    field("downloadTitle", &Titles::downloadTitle),
    field("downloadTitle2", &Titles::downloadTitle2),
    field("unpackTitle", &Titles::unpackTitle),
    field("cancel_title", &Titles::cancel_title),
    field("select_songer_title", &Titles::select_songer_title),
    field("clean_data_title", &Titles::clean_data_title),
    field("selectplaylist_title", &Titles::selectplaylist_title),
    field("clean_artist_song_title", &Titles::clean_artist_song_title),
    field("download_artist_song_title", &Titles::download_artist_song_title),
    field("select_artist_song_title", &Titles::select_artist_song_title),
    field("select_delete_Artitsi_title", &Titles::select_delete_Artitsi_title),
    field("playlist_todelete", &Titles::playlist_todelete),
    field("about_app", &Titles::about_app),
    field("about_text", &Titles::about_text),
    field("about_about", &Titles::about_about),
    field("sleep_title", &Titles::sleep_title),
    field("end_of_sura_title", &Titles::end_of_sura_title),
    field("continuous_title", &Titles::continuous_title));
static_assert(lists_every_member<Titles>(kTitlesFields));

}  // namespace murattal
