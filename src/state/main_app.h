// Main_app_obj, the one object of the main scene: the screen state, the player's
// and the download's state, the scroller, the appearance settings and the shaped
// titles. Created afresh at every start of the main scene.
#pragma once

#include <string>

#include "platform/types.h"
#include "state/fields.h"
#include "state/frame_timers.h"
#include "state/playback.h"
#include "state/screen_states.h"
#include "state/scroller.h"
#include "state/titles.h"

namespace murattal {

// The maker's page, opened by the about screen: a build setting.
inline constexpr std::string_view kMakerPageUrl = MURATTAL_MAKER_PAGE_URL;

// The number of the track opened last, as the stream and its playing instance
// (off Android only; -1 for none).
struct AudioHandles {
  int snd = -1;
  int a = -1;
};

// The audio handles under their own names, for the dump.
inline constexpr auto kAudioHandlesFields = std::make_tuple(
    field("snd", &AudioHandles::snd),
    field("a", &AudioHandles::a));
static_assert(lists_every_member<AudioHandles>(kAudioHandlesFields));

struct MainApp {
  Screen state = Screen::main;
  double MainSC = 0;   // grow-in factor of song rows, +0.05 per frame draw up to 1
  double angle = 0;    // pulse, between 0 and 1 in steps of 0.008
  bool active = false; // pulse direction: rising
  int current_artist = -1;
  int selected_song_i = 0;
  double previous_ysli = 0;
  ListFilter list_state = ListFilter::all;
  int downloaded_count = 0;
  bool is_search = false;
  int count_song_search = 0;
  int history_length = 0, moreplay_length = 0, mylist_length = 0;

  // download
  int downloading = 0;
  double size_downloaded = 0, size_of_file = 0, ratio_download = 0;
  int tcancel = 0;
  int http_return = 0;       // identifier of the last HTTP request sent
  std::string lc_path;
  int download_artist = -1;  // the group the download was started for
  int unpacking = 0;         // 1 while the finished archive is being unpacked
  int unzip_request = 0;     // identifier of that unpacking
  double ratio_unpack = 0;   // unpacked fraction, from 0 to 1: bytes written of the songs' total
  int download_retries = 0;  // requests sent again after a cut body
  int importing = 0;         // 1 while the archive is a file the user gave (lc_path), only read

  // player
  double length = -1;  // seconds; -1 until read after the start of a song
  double rate = 0;
  int pause = 0;
  int mylist_is_added = 0;
  int speed_presets = 0;  // 1 while the speed presets are open
  double alpha_music = 0;
  AudioHandles audio;  // snd and a
  FrameTimers timers;
  PlaybackState playback;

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

// Every field of Main_app_obj, for the dump; nested structs are flattened into it.
inline constexpr auto kMainAppFields = std::make_tuple(
    field("state", &MainApp::state),
    field("MainSC", &MainApp::MainSC),
    field("angle", &MainApp::angle),
    field("active", &MainApp::active),
    field("current_artist", &MainApp::current_artist),
    field("selected_song_i", &MainApp::selected_song_i),
    field("previous_ysli", &MainApp::previous_ysli),
    field("list_state", &MainApp::list_state),
    field("downloaded_count", &MainApp::downloaded_count),
    field("is_search", &MainApp::is_search),
    field("count_song_search", &MainApp::count_song_search),
    field("history_length", &MainApp::history_length),
    field("moreplay_length", &MainApp::moreplay_length),
    field("mylist_length", &MainApp::mylist_length),
    field("downloading", &MainApp::downloading),
    field("size_downloaded", &MainApp::size_downloaded),
    field("size_of_file", &MainApp::size_of_file),
    field("ratio_download", &MainApp::ratio_download),
    field("tcancel", &MainApp::tcancel),
    field("http_return", &MainApp::http_return),
    field("lc_path", &MainApp::lc_path),
    field("download_artist", &MainApp::download_artist),
    field("unpacking", &MainApp::unpacking),
    field("unzip_request", &MainApp::unzip_request),
    field("ratio_unpack", &MainApp::ratio_unpack),
    field("download_retries", &MainApp::download_retries),
    field("importing", &MainApp::importing),
    field("length", &MainApp::length),
    field("rate", &MainApp::rate),
    field("pause", &MainApp::pause),
    field("mylist_is_added", &MainApp::mylist_is_added),
    field("speed_presets", &MainApp::speed_presets),
    field("alpha_music", &MainApp::alpha_music),
    field("audio", &MainApp::audio),
    field("timers", &MainApp::timers),
    field("playback", &MainApp::playback),
    field("audio_repeat", &MainApp::audio_repeat),
    field("screen_keep", &MainApp::screen_keep),
    field("themevar", &MainApp::themevar),
    field("app_alpha", &MainApp::app_alpha),
    field("max_themes", &MainApp::max_themes),
    field("delete_clean_state", &MainApp::delete_clean_state),
    field("selected_playlist", &MainApp::selected_playlist),
    field("selected_artist_to_delete", &MainApp::selected_artist_to_delete),
    field("selected_artist_to_download", &MainApp::selected_artist_to_download),
    field("url_fb_page", &MainApp::url_fb_page),
    field("col", &MainApp::col),
    field("col2", &MainApp::col2),
    field("col_over_button", &MainApp::col_over_button),
    field("select_songer_color", &MainApp::select_songer_color),
    field("songer_text_col", &MainApp::songer_text_col),
    field("col_audio", &MainApp::col_audio),
    field("col_audio2", &MainApp::col_audio2),
    field("col_audio_bac", &MainApp::col_audio_bac),
    field("titles", &MainApp::titles),
    field("slide", &MainApp::slide));
static_assert(lists_every_member<MainApp>(kMainAppFields));

}  // namespace murattal
