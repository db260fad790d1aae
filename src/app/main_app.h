// Main_app_obj, the one object of the main scene: the screen state, the player's
// and the download's state, the scroller, the appearance settings and the shaped
// titles. Created afresh at every start of the main scene.
#pragma once

#include <string>

#include "state/frame_timers.h"
#include "app/titles.h"
#include "input/scroller.h"
#include "platform/types.h"
#include "playback/audio_adapter.h"

namespace murattal {

// The maker's social-media page, opened by the about screen.
inline constexpr std::string_view kMakerPageUrl = "https://www.facebook.com/murattal.app";

struct MainApp {
  std::string state = "main";
  double MainSC = 0;   // grow-in factor of song rows, +0.05 per frame draw up to 1
  double angle = 0;    // pulse, between 0 and 1 in steps of 0.008
  bool active = false; // pulse direction: rising
  int current_artist = -1;
  int selected_song_i = 0;
  double previous_ysli = 0;
  std::string list_state = "all";
  int downloaded_count = 0;
  bool is_search = false;
  int count_song_search = 0;
  int history_length = 0, moreplay_length = 0, mylist_length = 0;

  // download
  int downloading = 0;
  double size_downloaded = 0, size_of_file = 0, ratio_download = 0;
  int tcancel = 0;
  int download_request = 0;
  std::string lc_path;

  // player
  double length = -1;  // seconds; -1 until read after the start of a song
  double rate = 0;
  int pause = 0;
  int mylist_is_added = 0;
  double alpha_music = 0;
  AudioHandles audio;  // snd and a
  FrameTimers timers;

  // settings
  int audio_repeat = 0;
  int screen_keep = 1;
  int themevar = 0;
  double app_alpha = 0.5;
  int max_themes = 0;

  // storage screen
  std::string delete_clean_state = "main";
  int selected_playlist = 0;
  int selected_artist_to_delete = -1, selected_artist_to_download = -1;

  std::string url_fb_page;
  Color col = kWhite, col2 = kWhite;
  Color col_over_button{170, 205, 237};
  Color select_songer_color{221, 234, 245};
  Color songer_text_col{202, 229, 255};
  Color col_audio{73, 94, 117}, col_audio2{201, 220, 244};
  Color col_audio_bac = kBlack;

  Titles titles;
  Scroller slide;
};

}  // namespace murattal
