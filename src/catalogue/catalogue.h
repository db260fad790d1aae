// The recitation catalogue: three groups of songs fixed at build time, registered
// into the global arrays at start-up, and the lookups from a song index to its
// group. Pure logic over Globals.
#pragma once

#include <string>
#include <string_view>

#include "state/fields.h"
#include "state/globals.h"

namespace murattal {

// Number of songs and groups the build's catalogue registers.
inline constexpr int kSongCount = 80;
inline constexpr int kGroupCount = 3;

// Counters the start-up object holds while the catalogue is built: songs and
// groups registered so far.
struct CatalogueCounters {
  int i = 0;
  int songer = 0;
};

void define_all_songs(Globals& g, CatalogueCounters& c);
void artist_add(Globals& g, CatalogueCounters& c, int group, int file_size,
                std::string display_name, std::string folder);
void define_song(Globals& g, CatalogueCounters& c, int song, std::string_view file_name);

// Sura name for a file stem "001".."114"; "" for any other stem.
std::string_view get_sura_name(std::string_view stem);

// Group number of a song, -1 outside every group.
int get_current_artist(const Globals& g, int song);
// The group is one of the catalogue's, with every table of it filled.
bool valid_group(const Globals& g, int group);
// Folder and shaped display name of a song's group, "" outside every group.
std::string artist_get_folder(const Globals& g, int song);
std::string get_artist_name(const Globals& g, int song);

// A song's sura name and its group's name as the catalogue holds them: plain
// UTF-8 in logical order, for text that leaves the app. "" outside every group.
std::string sura_name_text(const Globals& g, int song);
std::string group_name_text(const Globals& g, int song);

// The song path: folder, "/", file name ("part1/001.ogg"); "" outside every group.
std::string song_path(const Globals& g, int song);

// Every field under its own name, for the dump.
inline constexpr auto kCatalogueCountersFields = std::make_tuple(
    field("i", &CatalogueCounters::i),
    field("songer", &CatalogueCounters::songer));
static_assert(lists_every_member<CatalogueCounters>(kCatalogueCountersFields));

}  // namespace murattal
