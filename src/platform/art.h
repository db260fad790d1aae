// The art the system draws, by name: frame count, size in canvas units and origin.
// The SDL back end renders assets/images/<name>_<frame>.svg at this size; the
// logic reads frame counts from here (the theme count, for one). No SDL here.
#pragma once

#include <array>
#include <string_view>

namespace murattal {

struct ArtImage {
  std::string_view name;
  int frames;
  int width, height;        // canvas units at scale 1
  int origin_x, origin_y;   // the point drawn at the given position
};

inline constexpr std::array<ArtImage, 36> kArt{{
    // Backgrounds and bars
    {"theme_bcr", 4, 720, 1280, 0, 0},
    {"background_spr", 1, 720, 1280, 0, 0},
    {"header_spr", 2, 720, 150, 0, 0},  // 1: with the clock and network corner clear
    {"splash_icon", 1, 256, 256, 128, 128},
    // Main menu and bottom bar
    {"back_spr", 1, 100, 100, 50, 50},
    {"main_icon_spr", 4, 110, 110, 55, 55},
    {"data_clean_spr", 2, 150, 150, 0, 0},
    {"about_icon", 2, 150, 150, 0, 0},
    {"setting_icon", 2, 150, 150, 0, 0},
    // Song lists: rows, header controls and filter tabs
    {"buttonSPR", 1, 700, 130, 350, 65},
    {"download_mini_spr", 1, 56, 56, 28, 28},
    {"star_spr", 1, 60, 60, 30, 30},
    {"search_spr", 2, 120, 114, 0, 0},
    {"exit_search_spr", 2, 190, 40, 0, 0},
    {"select_artist_spr", 2, 120, 114, 0, 0},
    {"tab_spr", 2, 154, 46, 0, 0},
    // Player
    {"pause_spr", 2, 100, 100, 50, 50},
    {"next_spr", 1, 100, 100, 50, 50},
    {"repeat_spr", 2, 100, 100, 50, 50},
    {"mylist_spr", 2, 100, 100, 50, 50},
    {"fav_spr", 2, 100, 100, 50, 50},
    {"music_spr", 1, 688, 540, 0, 0},
    {"network_spr", 2, 64, 48, 0, 0},
    {"knob_spr", 1, 36, 36, 18, 18},
    // The player's listening row: speed, sleep timer, continuous play; the speed presets
    {"speed_spr", 2, 150, 60, 75, 30},
    {"sleep_spr", 2, 270, 60, 135, 30},
    {"continuous_spr", 2, 230, 60, 115, 30},
    {"preset_spr", 2, 88, 60, 44, 30},
    // Group lists, settings and about
    {"artist_bg_spr", 2, 720, 105, 0, 0},
    {"artist_icon_spr", 2, 100, 105, 0, 0},
    {"check_spr", 1, 100, 100, 50, 50},
    {"slider_knob_spr", 1, 44, 44, 22, 22},
    {"link_spr", 1, 426, 120, 0, 0},
    // Storage and downloads
    {"download_panel_spr", 1, 640, 1080, 320, 500},  // down to 1080: the cancel button ends at 1031
    {"delete_spr", 2, 100, 100, 0, 0},
    {"download_spr", 2, 100, 100, 0, 0},
}};

constexpr const ArtImage* find_art(std::string_view name) {
  for (const auto& a : kArt)
    if (a.name == name) return &a;
  return nullptr;
}

constexpr int art_frames(std::string_view name) {
  const ArtImage* a = find_art(name);
  return a ? a->frames : 0;
}

}  // namespace murattal
