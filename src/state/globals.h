// The system's global state, under its own names: one struct owned by the
// application object, passed by reference. A restart of the application is a
// fresh Globals; a restart of the main scene keeps it.
#pragma once

#include <string>
#include <vector>

#include "state/fields.h"
#include "state/playlist_table.h"
#include "state/screen_states.h"

namespace murattal {

struct Globals {
  // start-up
  std::string server;
  int artist_selected = -1;
  Screen previous_state = Screen::none;
  int max_song = -1;

  // catalogue: groups
  int max_artist = 0;
  std::vector<int> songer_i_start, songer_i_end, fileSize;
  std::vector<std::string> artist_selected_name, foldername;
  // catalogue: songs
  std::vector<std::string> song_audio_path, song_audio_name_for_search, song_audio_name;

  // favourites
  std::vector<int> fav;

  // playlist tables
  PlaylistTable play_list_history, play_list_moreplaying, play_list_mylist;
  std::string file_playlist_history, file_playlist_moreplay, file_playlist_mylist;
  int history_list_size = 0, moreplaying_size = 0, mylist_size = 0;
  // where each sura was left: song path, position and length in seconds
  PlaylistTable resume_positions{3, 0};

  // adverts
  int PROMO_Initialized = 0;
  int can_load_ads = 0;
  int banner_is_bottom = 1;
  bool is_landScape = false;
};

// Every global under its own name, for the dump.
inline constexpr auto kGlobalsFields = std::make_tuple(
    field("server", &Globals::server),
    field("artist_selected", &Globals::artist_selected),
    field("previous_state", &Globals::previous_state),
    field("max_song", &Globals::max_song),
    field("max_artist", &Globals::max_artist),
    field("songer_i_start", &Globals::songer_i_start),
    field("songer_i_end", &Globals::songer_i_end),
    field("fileSize", &Globals::fileSize),
    field("artist_selected_name", &Globals::artist_selected_name),
    field("foldername", &Globals::foldername),
    field("song_audio_path", &Globals::song_audio_path),
    field("song_audio_name_for_search", &Globals::song_audio_name_for_search),
    field("song_audio_name", &Globals::song_audio_name),
    field("fav", &Globals::fav),
    field("play_list_history", &Globals::play_list_history),
    field("play_list_moreplaying", &Globals::play_list_moreplaying),
    field("play_list_mylist", &Globals::play_list_mylist),
    field("file_playlist_history", &Globals::file_playlist_history),
    field("file_playlist_moreplay", &Globals::file_playlist_moreplay),
    field("file_playlist_mylist", &Globals::file_playlist_mylist),
    field("history_list_size", &Globals::history_list_size),
    field("moreplaying_size", &Globals::moreplaying_size),
    field("mylist_size", &Globals::mylist_size),
    field("resume_positions", &Globals::resume_positions),
    field("PROMO_Initialized", &Globals::PROMO_Initialized),
    field("can_load_ads", &Globals::can_load_ads),
    field("banner_is_bottom", &Globals::banner_is_bottom),
    field("is_landScape", &Globals::is_landScape));
static_assert(lists_every_member<Globals>(kGlobalsFields));

}  // namespace murattal
