// Where each sura was left: one row per song path with its position and length in
// seconds, kept in "resume.file" and loaded at start-up. Called by start-up and the
// playback controller; a damaged file is kept aside as "resume.file.bad".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "state/globals.h"
#include "store/data_folder.h"

namespace murattal {

inline constexpr std::string_view kResumeFile = "resume.file";
inline constexpr std::string_view kResumeSection = "resume";
inline constexpr std::string_view kResumeKey = "value";

struct ResumePlace {
  double position = 0;  // seconds into the recording
  double length = 0;    // the recording's length in seconds, 0 when unknown
  friend bool operator==(const ResumePlace&, const ResumePlace&) = default;
};

// Loads resume_positions. An absent file gives no rows and writes nothing. Rows
// that are not a song path with two numbers of 0 or more, and later rows of a
// path already seen, are dropped (the file kept aside and rewritten); a file
// holding no table of three columns is kept aside and starts empty.
void resume_load(Globals& g, const DataFolder& dir);

// The place kept for a song path; nullopt when none is.
std::optional<ResumePlace> resume_place(const Globals& g, std::string_view path);

// Keeps the song's place, adding its row when it has none, and saves the file
// when anything changed.
void resume_keep(Globals& g, const DataFolder& dir, const std::string& path, ResumePlace place);

}  // namespace murattal
