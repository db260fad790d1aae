// Loading and saving a table kept as one INI value, through the store's reads,
// writes and bad copies.
#include "store/table_file.h"

#include "store/ini_file.h"
#include "store/notice_sink.h"
#include "store/safe_write.h"

namespace murattal {
namespace {

// A file holding the table and nothing else, for a file that is absent or held
// no usable table: nothing of the old content is carried over.
void store_table_alone(const PlaylistTable& table, const TableFile& where) {
  IniDocument doc;
  if (doc.set(where.section, where.key, table.serialise())) store_file(where.file, doc.bytes());
}

}  // namespace

PlaylistTable load_table_file(const TableFile& where, PlaylistTable fresh, bool store_absent,
                              const RepairRows& repair) {
  const DataFile& file = where.file;
  if (!path_exists(file)) {
    if (store_absent) store_table_alone(fresh, where);
    return fresh;
  }
  const auto bytes = read_file_bytes(file);
  if (!bytes) {
    // Present but unreadable (a folder or a pipe in the way, no permission):
    // nothing to keep aside, and no save will replace it either.
    record_notice(file, NoticeKind::unreadable, file);
    return fresh;
  }
  const IniDocument doc(*bytes);
  auto loaded = PlaylistTable::parse(doc.text(where.section, where.key).value_or(""));
  if (loaded && loaded->width() == where.width) {
    // Damage around a usable table, or rows repaired: the original is kept aside
    // and the file rewritten at once.
    const bool repaired = repair(*loaded);
    if ((repaired || !doc.well_formed()) && keep_bad_copy(file, *bytes)) save_table_file(*loaded, where);
    return std::move(*loaded);
  }
  // No usable table: keep what the user had before the new table replaces it.
  if (keep_bad_copy(file, *bytes)) store_table_alone(fresh, where);
  return fresh;
}

bool save_table_file(const PlaylistTable& table, const TableFile& where) {
  return ini_write_text(where.file, where.section, where.key, table.serialise());
}

}  // namespace murattal
