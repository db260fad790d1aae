// A table kept whole as one value of an INI file: the playlist tables and the
// resume places. Loading keeps a damaged file aside as "<name>.bad" before it is
// replaced, and never replaces anything that is not a regular file.
#pragma once

#include <functional>
#include <string_view>

#include "state/playlist_table.h"
#include "store/data_folder.h"

namespace murattal {

// Where a table sits in its file and how wide it must be.
struct TableFile {
  DataFile file;
  std::string_view section, key;
  int width;
};

// Mends the rows of a loaded table in place; true when it changed any.
using RepairRows = std::function<bool(PlaylistTable&)>;

// The table of `where`. An absent file gives `fresh`, stored at once as the file's
// only content when store_absent. A file that holds no table of the right width
// is kept aside and replaced by `fresh`. A usable table in a damaged file, or one
// `repair` changed, is kept, the original set aside and the file rewritten.
// Anything but a regular file gives `fresh` and is left alone.
PlaylistTable load_table_file(const TableFile& where, PlaylistTable fresh, bool store_absent,
                              const RepairRows& repair);

// Saves the table under its key, other keys of the file untouched.
bool save_table_file(const PlaylistTable& table, const TableFile& where);

}  // namespace murattal
