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

inline constexpr std::array<ArtImage, 9> kArt{{
    {"theme_bcr", 4, 720, 1280, 0, 0},
    {"background_spr", 1, 720, 1280, 0, 0},
    {"header_spr", 1, 720, 150, 0, 0},
    {"back_spr", 1, 100, 100, 50, 50},
    {"main_icon_spr", 4, 110, 110, 55, 55},
    {"data_clean_spr", 2, 150, 150, 0, 0},
    {"about_icon", 2, 150, 150, 0, 0},
    {"setting_icon", 2, 150, 150, 0, 0},
    {"splash_icon", 1, 256, 256, 128, 128},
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
