// The settings, group-selection and favourites files: their names, keys and
// defaults, and every read and write of them. Called by start-up, the main scene
// and the screens; a hand-edited value never escapes its range.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "state/globals.h"
#include "store/data_folder.h"

namespace murattal {

// Files, in the working directory.
inline constexpr std::string_view kSettingFile = "setting.ini";
inline constexpr std::string_view kThemeFile = "theme";
inline constexpr std::string_view kArtistFile = "artist";
inline constexpr std::string_view kFavFile = "favfile";

// Sections. Every value but the favourites sits under key kValueKey.
inline constexpr std::string_view kRepeatSection = "repeat";    // setting.ini
inline constexpr std::string_view kScreenSection = "screen";    // setting.ini
inline constexpr std::string_view kMylistSection = "mylist";    // setting.ini
inline constexpr std::string_view kSpeedSection = "speed";      // setting.ini
inline constexpr std::string_view kContinuousSection = "continuous";  // setting.ini
inline constexpr std::string_view kThemeSection = "theme";      // theme
inline constexpr std::string_view kAppAlphaSection = "app_alpha";  // theme
inline constexpr std::string_view kArtistSection = "artist_i";  // artist
inline constexpr std::string_view kFavSection = "fav";          // favfile
inline constexpr std::string_view kValueKey = "value";
inline constexpr std::string_view kFavKeyPrefix = "keyy";

// What an absent file or key reads as.
inline constexpr int kDefaultRepeat = 0;
inline constexpr int kDefaultScreenKeep = 1;
inline constexpr int kDefaultTheme = 0;
inline constexpr double kDefaultAppAlpha = 0.5;
inline constexpr int kDefaultArtistSelected = -1;
inline constexpr int kDefaultFav = 0;
inline constexpr double kDefaultSpeed = 1;
inline constexpr int kDefaultContinuous = 0;
// The transparency bar's range; a hand-edited value outside it is clamped.
inline constexpr double kAppAlphaMin = 0, kAppAlphaMax = 1.01;
// Playback speeds: from 0.5 to 2 in steps of 0.05.
inline constexpr double kSpeedMin = 0.5, kSpeedMax = 2;
inline constexpr double kSpeedStepsPerOne = 20;
inline constexpr double kSpeedStep = 1 / kSpeedStepsPerOne;

// "keyy" and the song index in decimal: "keyy0", "keyy79".
std::string fav_key(int song);

// Sets fav to max_song + 1 flags from "favfile": 1 for a key holding any nonzero
// number, 0 for a missing key, 0 or a value that is not a number. Keys for other
// indices are ignored.
void readfav(Globals& g, const DataFolder& dir);
// Writes fav[selected_song_i] under its key, only that key; nothing for an index
// outside fav.
void writefav(const Globals& g, const DataFolder& dir, int selected_song_i);
// The song is a favourite (an index outside fav is not).
bool is_favourite(const Globals& g, int song);
// How many songs are favourites.
int favourite_count(const Globals& g);
// Flips the song's favourite flag and writes it; nothing for an index outside fav.
void toggle_favourite(Globals& g, const DataFolder& dir, int song);

// The saved group selection: -1 (all groups) when absent, not a whole number, below
// -1, or at or above kGroupCount, since callers index the group table with it.
int read_artist_selected(const DataFolder& dir);
bool write_artist_selected(const DataFolder& dir, int value);

// The main scene's settings. Reads give the default for an absent file or key and
// bring a hand-edited value into range; writes store one key as ini_write_* do and
// return false when nothing was stored.
// Theme frame from 0 to max_themes - 1 ("theme"/"theme"): a value outside reads
// as the nearest theme, a fraction is cut to its whole part, anything but a
// number (or no themes at all) gives 0.
int read_themevar(const DataFolder& dir, int max_themes);
bool write_themevar(const DataFolder& dir, int value);
// Transparency ("theme"/"app_alpha"), clamped to kAppAlphaMin..kAppAlphaMax; 0.5
// when it is not a number.
double read_app_alpha(const DataFolder& dir);
bool write_app_alpha(const DataFolder& dir, double value);
// Repeat ("setting.ini"/"repeat"): 1 for any nonzero whole number, else 0.
int read_audio_repeat(const DataFolder& dir);
bool write_audio_repeat(const DataFolder& dir, int value);
// Keep the screen awake ("setting.ini"/"screen"): the whole number stored, 1 when
// absent or not a whole number; nonzero means awake.
int read_screen_keep(const DataFolder& dir);
// The player's my-list toggle ("setting.ini"/"mylist"); written, never read back.
bool write_mylist_flag(const DataFolder& dir, int value);
// The speed step nearest to a speed, within kSpeedMin..kSpeedMax; 1 for NaN.
double nearest_speed(double speed);
// Playback speed ("setting.ini"/"speed"): the nearest step, 1 when absent or not
// a number.
double read_speed(const DataFolder& dir);
bool write_speed(const DataFolder& dir, double value);
// Continuous play ("setting.ini"/"continuous"): 1 for any nonzero whole number, else 0.
int read_continuous(const DataFolder& dir);
bool write_continuous(const DataFolder& dir, int value);

}  // namespace murattal
