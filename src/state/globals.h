// The system's global state, under its own names: one struct owned by the
// application object, passed by reference. A restart of the application is a
// fresh Globals; a restart of the main scene keeps it.
#pragma once

#include <string>
#include <vector>

#include "store/playlist_table.h"

namespace murattal {

struct Globals {
  // start-up
  std::string server;
  int artist_selected = -1;
  std::string previous_state;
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

  // adverts
  int PROMO_Initialized = 0;
  int can_load_ads = 0;
  int banner_is_bottom = 1;
  bool is_landScape = false;
};

}  // namespace murattal
