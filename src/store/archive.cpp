#include "store/archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

#include "store/safe_write.h"

namespace murattal {

namespace fs = std::filesystem;

namespace {

// Eight tables, so the loop takes eight bytes a step ("slicing by 8"): several
// times faster than a byte a step, which counts when a group is hundreds of MB.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;
constexpr CrcTables make_crc_tables() {
  CrcTables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::uint32_t n = 0; n < 256; ++n) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  return t;
}
constexpr CrcTables kCrc = make_crc_tables();

constexpr std::size_t kChunk = 64 * 1024;

// Makes each folder of `rel` under dir, refusing to pass through anything that
// is not a real folder (a link could lead outside dir).
bool make_folders(const fs::path& dir, const fs::path& rel) {
  fs::path at = dir;
  for (const fs::path& part : rel) {
    at /= part;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (st.type() == fs::file_type::not_found) {
      if (!fs::create_directory(at, ec) && ec) return false;
      if (fs::symlink_status(at, ec).type() != fs::file_type::directory) return false;
    } else if (st.type() != fs::file_type::directory) {
      return false;
    }
  }
  return true;
}

enum class Outcome { written, failed, stopped };

bool asked_to_stop(const UnpackHooks& hooks) { return hooks.stop && hooks.stop(); }

// Puts a checked file in place, unless a stop came first: a folder standing at
// its name goes (a song path is a file), anything else is replaced whole.
Outcome commit(const fs::path& temp, const fs::path& target, const UnpackHooks& hooks) {
  std::unique_lock<std::mutex> lock;
  if (hooks.commit != nullptr) lock = std::unique_lock(*hooks.commit);
  if (asked_to_stop(hooks)) return Outcome::stopped;
  std::error_code ec;
  if (fs::symlink_status(target, ec).type() == fs::file_type::directory) fs::remove_all(target, ec);
  return std::rename(temp.c_str(), target.c_str()) == 0 ? Outcome::written : Outcome::failed;
}

// Streams one open entry into its temporary file and puts it in place on success.
Outcome write_entry(ArchiveReader& reader, const ArchiveEntry& e, const fs::path& target,
                    const UnpackHooks& hooks, std::vector<char>& buffer, std::uint64_t& written,
                    std::uint64_t total) {
  const fs::path temp = unpack_temp_path(target);
  std::error_code ec;
  fs::remove(temp, ec);  // a leftover, or a link someone put there: never written through
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return Outcome::failed;
  EntryCheck check(e);
  Outcome outcome = Outcome::failed;
  bool whole = false;
  for (;;) {
    if (asked_to_stop(hooks)) {
      outcome = Outcome::stopped;
      break;
    }
    const std::ptrdiff_t n = reader.read(buffer.data(), buffer.size());
    if (n < 0) break;
    if (n == 0) {
      whole = check.passed();
      break;
    }
    const auto got = static_cast<std::size_t>(n);
    if (!check.feed({buffer.data(), got}) || !write_all(fd, {buffer.data(), got})) break;
    written += got;
    if (hooks.progress) hooks.progress(written, total);
  }
  if (::close(fd) != 0) whole = false;
  if (whole) outcome = commit(temp, target, hooks);
  if (outcome != Outcome::written) fs::remove(temp, ec);
  return outcome;
}

}  // namespace

std::uint32_t crc32_update(std::uint32_t crc, std::string_view bytes) {
  crc = ~crc;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  for (; n >= 8; p += 8, n -= 8) {
    const std::uint32_t lo = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                    std::uint32_t{p[3]} << 24);
    crc = kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^ kCrc[4][lo >> 24] ^
          kCrc[3][p[4]] ^ kCrc[2][p[5]] ^ kCrc[1][p[6]] ^ kCrc[0][p[7]];
  }
  for (; n > 0; ++p, --n) crc = kCrc[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::optional<fs::path> entry_target(std::string_view name, std::string_view subfolder) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  const bool folder = entry_is_folder(name);
  if (folder) name.remove_suffix(1);
  fs::path rel;
  std::size_t parts = 0;
  for (std::size_t at = 0; at <= name.size();) {
    std::size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    if (parts == 0 && !subfolder.empty() && part != subfolder) return std::nullopt;
    rel /= std::string(part);
    ++parts;
    at = end + 1;
  }
  // A file lies inside the subfolder; the subfolder's own entry is a folder.
  if (!subfolder.empty() && parts < 2 && !folder) return std::nullopt;
  return rel;
}

bool entry_type_allowed(std::uint32_t unix_mode) {
  const std::uint32_t type = unix_mode & S_IFMT;
  return type == 0 || type == S_IFREG || type == S_IFDIR;
}

bool EntryCheck::feed(std::string_view bytes) {
  seen_ += bytes.size();
  if (seen_ > size_) return false;
  crc_seen_ = crc32_update(crc_seen_, bytes);
  return true;
}

fs::path unpack_temp_path(const fs::path& file) {
  fs::path temp = file;
  temp += ".unpack";
  return temp;
}

UnpackReport unpack_archive(ArchiveReader& reader, const fs::path& dir, const UnpackPlan& plan,
                            const UnpackHooks& hooks) {
  UnpackReport report;
  // First the plan: which entries are written, and the bytes they declare.
  struct Wanted {
    std::size_t index;
    ArchiveEntry entry;
    fs::path target;
  };
  std::vector<Wanted> wanted;
  std::uint64_t total = 0;
  const std::size_t n = reader.count();
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<ArchiveEntry> e = reader.entry(i);
    if (!e) {
      ++report.failed;
      continue;
    }
    const std::optional<fs::path> rel = entry_target(e->name, plan.folder);
    if (!rel || !entry_type_allowed(e->unix_mode)) {
      ++report.refused;
      continue;
    }
    const bool folder = entry_is_folder(e->name) || (e->unix_mode & S_IFMT) == S_IFDIR;
    const bool asked = plan.files.empty() ||
                       std::find(plan.files.begin(), plan.files.end(), rel->generic_string()) != plan.files.end();
    if (folder || !asked) {
      ++report.skipped;
      continue;
    }
    if (plan.max_bytes != 0 && e->size > plan.max_bytes - total) {
      ++report.failed;  // past the bound: a bomb, or not this group's archive
      continue;
    }
    total += e->size;
    wanted.push_back({i, std::move(*e), *rel});
  }
  std::vector<char> buffer(kChunk);
  std::uint64_t written = 0;
  for (const Wanted& w : wanted) {
    if (asked_to_stop(hooks)) break;
    if (!make_folders(dir, w.target.parent_path()) || !reader.open(w.index)) {
      ++report.failed;
      continue;
    }
    const Outcome o = write_entry(reader, w.entry, dir / w.target, hooks, buffer, written, total);
    reader.close();
    if (o == Outcome::stopped) break;
    (o == Outcome::written ? report.extracted : report.failed) += 1;
  }
  return report;
}

}  // namespace murattal
