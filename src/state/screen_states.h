// The screen states: the values of Main_app_obj's `state`, compared exactly.
#pragma once

#include <string_view>

namespace murattal {

inline constexpr std::string_view kStateMain = "main";
inline constexpr std::string_view kStateAllSong = "all_song";
inline constexpr std::string_view kStateHistory = "history_latest";
inline constexpr std::string_view kStateMorePlay = "moreplay_playlist";
inline constexpr std::string_view kStateMyList = "mylist_playlist";
inline constexpr std::string_view kStateSongShow = "songShow";
inline constexpr std::string_view kStateSelectArtist = "select_artist";
inline constexpr std::string_view kStateSetting = "setting";
inline constexpr std::string_view kStateAbout = "about";
inline constexpr std::string_view kStateDownloadClean = "download_clean";

}  // namespace murattal
