// The resume places over their table file: load with repairs, look up, keep.
#include "store/resume_positions.h"

#include <set>

#include "store/table_file.h"

namespace murattal {
namespace {

// Keeps the resume table in memory and its file in step. Loading passes the table through
// drop_bad_rows, which leaves one usable row per path, so lookups can take the first match.
// resume_keep changes the table in Globals and then saves it whole.
constexpr int kPathColumn = 0, kPositionColumn = 1, kLengthColumn = 2;
constexpr int kResumeWidth = 3;

TableFile resume_file(const DataFolder& dir) {
  return {dir / kResumeFile, kResumeSection, kResumeKey, kResumeWidth};
}

// NaN fails the >= 0 tests too, so such a row is unusable.
bool usable_row(const PlaylistTable& t, int r) {
  return !t.is_number(kPathColumn, r) && !t.text(kPathColumn, r).empty() &&
         t.is_number(kPositionColumn, r) && t.number(kPositionColumn, r) >= 0 &&
         t.is_number(kLengthColumn, r) && t.number(kLengthColumn, r) >= 0;
}

// Keeps the usable rows, each path once (its first row); true when any went.
bool drop_bad_rows(PlaylistTable& t) {
  PlaylistTable kept(kResumeWidth, 0);
  std::set<std::string> seen;
  for (int r = 0; r < t.height(); ++r) {
    // The usable test runs first, so a bad row does not claim its path: after ("a", -5, 60), a
    // later ("a", 12, 60) is still kept.
    if (!usable_row(t, r) || !seen.insert(t.text(kPathColumn, r)).second) continue;
    const int row = kept.add_row();
    for (int c = 0; c < kResumeWidth; ++c) kept.set(c, row, t.get(c, r));
  }
  // Rows are only dropped, never altered, so comparing heights is enough; it must come before the
  // move.
  const bool changed = kept.height() != t.height();
  t = std::move(kept);
  return changed;
}

int row_of(const PlaylistTable& t, std::string_view path) {
  for (int r = 0; r < t.height(); ++r)
    if (!t.is_number(kPathColumn, r) && t.text(kPathColumn, r) == path) return r;
  return -1;
}

}  // namespace

void resume_load(Globals& g, const DataFolder& dir) {
  g.resume_positions = load_table_file(resume_file(dir), PlaylistTable(kResumeWidth, 0), false, drop_bad_rows);
}

std::optional<ResumePlace> resume_place(const Globals& g, std::string_view path) {
  const PlaylistTable& t = g.resume_positions;
  const int r = row_of(t, path);
  if (r < 0) return std::nullopt;
  return ResumePlace{t.number(kPositionColumn, r), t.number(kLengthColumn, r)};
}

void resume_keep(Globals& g, const DataFolder& dir, const std::string& path, ResumePlace place) {
  // A position read before the start, or no length at all, keeps 0.
  if (!(place.position >= 0)) place.position = 0;
  // The negated test also catches NaN, which a plain < 0 would let through and the next load would
  // drop.
  if (!(place.length >= 0)) place.length = 0;
  // Compared after the clamping, so a position of -1 equals a stored 0 and causes no write. An
  // unknown path gives nullopt, which equals no place, so it goes on to get a row.
  if (path.empty() || resume_place(g, path) == place) return;
  PlaylistTable& t = g.resume_positions;
  int r = row_of(t, path);
  if (r < 0) {
    r = t.add_row();
    t.set(kPathColumn, r, path);
  }
  t.set(kPositionColumn, r, place.position);
  t.set(kLengthColumn, r, place.length);
  save_table_file(t, resume_file(dir));
}

}  // namespace murattal
