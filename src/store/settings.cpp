// Settings, group-selection and favourites reads and writes over the INI helpers.
// Called by start-up, the main scene and the screens; writes one key at a time.
#include "store/settings.h"

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue.h"
#include "store/ini_file.h"

namespace murattal {

namespace {

// A flag of "setting.ini": 1 for any nonzero whole number, else 0.
int read_setting_flag(const DataFolder& dir, std::string_view section, int fallback) {
  return ini_read_int(dir / kSettingFile, section, kValueKey, fallback) != 0 ? 1 : 0;
}

bool write_setting(const DataFolder& dir, std::string_view section, double value) {
  return ini_write_number(dir / kSettingFile, section, kValueKey, value);
}

}  // namespace

std::string fav_key(int song) { return std::string(kFavKeyPrefix) + std::to_string(song); }

void readfav(Globals& g, const DataFolder& dir) {
  const int songs = g.max_song + 1;
  g.fav.assign(static_cast<size_t>(songs > 0 ? songs : 0), kDefaultFav);
  // One parse for all the keys.
  const IniDocument doc = ini_load(dir / kFavFile);
  for (int i = 0; i < songs; ++i) {
    const auto value = doc.number(kFavSection, fav_key(i));
    // Flags are kept as 0 or 1 so every reader and the star's flip agree.
    g.fav[i] = value && *value != 0 ? 1 : 0;
  }
}

void writefav(const Globals& g, const DataFolder& dir, int selected_song_i) {
  if (selected_song_i < 0 || selected_song_i >= static_cast<int>(g.fav.size())) return;
  ini_write_number(dir / kFavFile, kFavSection, fav_key(selected_song_i),
                   g.fav[selected_song_i]);
}

bool is_favourite(const Globals& g, int song) {
  return song >= 0 && song < static_cast<int>(g.fav.size()) && g.fav[song] != 0;
}

int favourite_count(const Globals& g) {
  return static_cast<int>(std::count_if(g.fav.begin(), g.fav.end(), [](int f) { return f != 0; }));
}

void toggle_favourite(Globals& g, const DataFolder& dir, int song) {
  if (song < 0 || song >= static_cast<int>(g.fav.size())) return;
  g.fav[song] = g.fav[song] != 0 ? 0 : 1;
  writefav(g, dir, song);
}

int read_artist_selected(const DataFolder& dir) {
  const int value =
      ini_read_int(dir / kArtistFile, kArtistSection, kValueKey, kDefaultArtistSelected);
  return value >= -1 && value < kGroupCount ? value : kDefaultArtistSelected;
}

bool write_artist_selected(const DataFolder& dir, int value) {
  return ini_write_number(dir / kArtistFile, kArtistSection, kValueKey, value);
}

int read_themevar(const DataFolder& dir, int max_themes) {
  const double value = ini_read_number(dir / kThemeFile, kThemeSection, kValueKey, kDefaultTheme);
  if (std::isnan(value) || max_themes <= 0) return kDefaultTheme;
  return static_cast<int>(std::clamp(value, 0.0, max_themes - 1.0));  // the nearest theme there is
}

bool write_themevar(const DataFolder& dir, int value) {
  return ini_write_number(dir / kThemeFile, kThemeSection, kValueKey, value);
}

double read_app_alpha(const DataFolder& dir) {
  const double value =
      ini_read_number(dir / kThemeFile, kAppAlphaSection, kValueKey, kDefaultAppAlpha);
  return std::isnan(value) ? kDefaultAppAlpha : std::clamp(value, kAppAlphaMin, kAppAlphaMax);
}

bool write_app_alpha(const DataFolder& dir, double value) {
  return ini_write_number(dir / kThemeFile, kAppAlphaSection, kValueKey, value);
}

int read_audio_repeat(const DataFolder& dir) { return read_setting_flag(dir, kRepeatSection, kDefaultRepeat); }

bool write_audio_repeat(const DataFolder& dir, int value) { return write_setting(dir, kRepeatSection, value); }

int read_screen_keep(const DataFolder& dir) {
  return ini_read_int(dir / kSettingFile, kScreenSection, kValueKey, kDefaultScreenKeep);
}

bool write_mylist_flag(const DataFolder& dir, int value) { return write_setting(dir, kMylistSection, value); }

double nearest_speed(double speed) {
  if (std::isnan(speed)) return kDefaultSpeed;
  // Whole steps divided by their count per 1x, so that speeds reached by keys and
  // by presets are the same doubles (12 / 20 is 0.6, where 12 * 0.05 is not).
  return std::round(std::clamp(speed, kSpeedMin, kSpeedMax) * kSpeedStepsPerOne) / kSpeedStepsPerOne;
}

double read_speed(const DataFolder& dir) {
  return nearest_speed(ini_read_number(dir / kSettingFile, kSpeedSection, kValueKey, kDefaultSpeed));
}

bool write_speed(const DataFolder& dir, double value) { return write_setting(dir, kSpeedSection, value); }

int read_continuous(const DataFolder& dir) {
  return read_setting_flag(dir, kContinuousSection, kDefaultContinuous);
}

bool write_continuous(const DataFolder& dir, int value) { return write_setting(dir, kContinuousSection, value); }

}  // namespace murattal
