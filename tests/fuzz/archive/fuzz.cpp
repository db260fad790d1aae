// The archive entry checks on an archive the input describes, unpacked into a
// fresh temporary folder: names, types, the size and CRC check, and what the
// unpack loop leaves on disk. Input layout (bytes; a short input ends early):
//   flags     bits 0-1 subfolder: 0 none, 1 "sub", 2 "link" (a planted link),
//             3 from the input (length byte, bytes); bit 2 plants links in the
//             working folder (work/link -> the outside folder, work/song -> a file
//             there); bit 3 asks `stop` to end the run after a count of calls;
//             bit 4 asks only for the files named by the entries at even places
//   stop      one byte, the count of calls `stop` answers false (only with bit 3)
//   entries   up to kMaxEntries, each:
//     name    length byte, bytes; a leading '|' stands for the temporary root
//             folder's absolute path plus "/", so an absolute name points where a
//             write would show
//     kind    bits 0-2 mode: 0 not recorded, 1 file, 2 folder, 3 link, 4 pipe,
//             5 char device, 6 socket, 7 block device; bit 3 entry() fails;
//             bit 4 open() fails; bit 5 the read fails after the bytes; bit 6 the
//             declared CRC is off by one; bit 7 a size byte follows
//     size    signed byte (only with kind bit 7): declared size = bytes + it,
//             at least 0; -128 declares the largest size
//     bytes   length byte, bytes
//     chunk   at most this many bytes a read (0: as many as asked)
// The root holds work (the unpack folder) and outside, which must stay empty.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "store/archive.h"
#include "fuzz.h"

using namespace murattal;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxEntries = 12;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string text() {
    const std::size_t n = std::min<std::size_t>(byte(), size_ - at_);
    std::string s(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

struct Item {
  ArchiveEntry entry;
  std::string bytes;
  bool entry_fails = false, open_fails = false, read_fails = false;
  std::size_t chunk = 0;
};

class MemoryReader final : public ArchiveReader {
 public:
  // With `asks` (the count of stop calls), each read must follow a call.
  MemoryReader(const std::vector<Item>& items, const int* asks) : items_(items), asks_(asks) {}
  std::size_t count() override { return items_.size(); }
  std::optional<ArchiveEntry> entry(std::size_t i) override {
    fuzz::check(i < items_.size(), "entry index in range");
    if (items_[i].entry_fails) return std::nullopt;
    return items_[i].entry;
  }
  bool open(std::size_t i) override {
    fuzz::check(i < items_.size() && open_ < 0, "one entry open at a time");
    // An entry that does not open leaves none open, so no close is owed.
    if (items_[i].open_fails) return false;
    open_ = static_cast<long>(i);
    at_ = 0;
    return true;
  }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    fuzz::check(open_ >= 0, "reads only from an open entry");
    if (asks_ != nullptr) {
      fuzz::check(*asks_ > asked_, "stop is asked before each chunk");
      asked_ = *asks_;
    }
    const Item& it = items_[static_cast<std::size_t>(open_)];
    if (at_ == it.bytes.size()) return it.read_fails ? -1 : 0;
    std::size_t n = std::min(size, it.bytes.size() - at_);
    if (it.chunk != 0) n = std::min(n, it.chunk);
    it.bytes.copy(buffer, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  void close() override { open_ = -1; }

 private:
  const std::vector<Item>& items_;
  const int* asks_;
  int asked_ = 0;
  long open_ = -1;
  std::size_t at_ = 0;
};

// A byte at a time, as a check on the eight-byte steps of crc32_update.
std::uint32_t crc32_slow(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

std::vector<std::string> split(std::string_view s) {
  std::vector<std::string> parts;
  for (std::size_t at = 0;;) {
    const std::size_t end = s.find('/', at);
    parts.emplace_back(s.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

// What the header promises for a name: the target is the name itself (a trailing
// "/" dropped), plain parts only, inside the subfolder.
void check_target(const std::string& name, std::string_view subfolder) {
  const std::optional<fs::path> t = entry_target(name, subfolder);
  std::string_view bare = name;
  const bool folder = entry_is_folder(bare);
  if (folder) bare.remove_suffix(1);
  bool plain = !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos &&
               name.find('\0') == std::string::npos;
  const std::vector<std::string> parts = split(bare);
  for (const std::string& p : parts) plain = plain && !p.empty() && p != "." && p != "..";
  if (!subfolder.empty()) plain = plain && parts[0] == subfolder && (parts.size() >= 2 || folder);
  fuzz::check(t.has_value() == plain, "entry_target refuses exactly the unsafe names");
  if (!t) return;
  fuzz::check(t->is_relative() && !t->has_root_path(), "a target is relative");
  fuzz::check(t->generic_string() == bare, "a target is the entry's own name");
  std::size_t n = 0;
  for (const fs::path& p : *t) {
    fuzz::check(p != "." && p != ".." && !p.empty(), "a target has plain parts only");
    if (n++ == 0 && !subfolder.empty()) fuzz::check(p == subfolder, "a target lies in the subfolder");
  }
}

void check_entry_check(const Item& it) {
  EntryCheck check(it.entry);
  const std::size_t step = it.chunk == 0 ? it.bytes.size() + 1 : it.chunk;
  std::uint64_t fed = 0;
  bool over = false;
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < it.bytes.size(); at += step) {
    const std::string_view chunk = std::string_view(it.bytes).substr(at, step);
    crc = crc32_update(crc, chunk);
    fed += chunk.size();
    over = over || fed > it.entry.size;
    fuzz::check(check.feed(chunk) == !over, "feed is false exactly once too many bytes came");
  }
  fuzz::check(crc == crc32(it.bytes) && crc == crc32_slow(it.bytes), "crc32 in chunks is the crc32 of the whole");
  const bool whole = it.bytes.size() == it.entry.size && crc32(it.bytes) == it.entry.crc;
  fuzz::check(check.passed() == whole, "passed exactly for the declared size and CRC");
}

bool is_prefix(const fs::path& a, const fs::path& b) {  // by parts, equal included
  auto ai = a.begin(), bi = b.begin();
  for (; ai != a.end(); ++ai, ++bi)
    if (bi == b.end() || *ai != *bi) return false;
  return true;
}

// Whether writing one path can meet another: the same path, a folder of it, or
// either one's temporary name.
bool paths_meet(const fs::path& a, const fs::path& b) {
  for (const fs::path& x : {a, unpack_temp_path(a)})
    for (const fs::path& y : {b, unpack_temp_path(b)})
      if (is_prefix(x, y) || is_prefix(y, x)) return true;
  return false;
}

std::string slurp(const fs::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  fuzz::check(f != nullptr, "a written file can be read");
  std::string s;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
  std::fclose(f);
  return s;
}

fs::path make_root() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/murattal-fuzz-archive-XXXXXX";
  fuzz::check(mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
  return fs::path(pattern);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  const std::uint8_t flags = in.byte();
  const bool links = flags & 4, stopping = flags & 8;
  const std::uint8_t stop_after = stopping ? in.byte() : 0;
  std::string subfolder;
  switch (flags & 3) {
    case 1: subfolder = "sub"; break;
    case 2: subfolder = "link"; break;
    case 3: subfolder = in.text(); break;
    default: break;
  }

  const fs::path root = make_root();
  const fs::path work = root / "work", outside = root / "outside";
  fs::create_directory(work);
  fs::create_directory(outside);
  if (links) {
    fs::create_directory_symlink(outside, work / "link");
    fs::create_symlink(outside / "song", work / "song");
  }

  std::vector<Item> items;
  constexpr std::uint32_t kModes[] = {0,           S_IFREG | 0644, S_IFDIR | 0755, S_IFLNK | 0777,
                                      S_IFIFO | 0644, S_IFCHR | 0644, S_IFSOCK | 0644, S_IFBLK | 0644};
  while (!in.done() && items.size() < kMaxEntries) {
    Item it;
    it.entry.name = in.text();
    if (!it.entry.name.empty() && it.entry.name[0] == '|') it.entry.name = root.string() + "/" + it.entry.name.substr(1);
    const std::uint8_t kind = in.byte();
    it.entry.unix_mode = kModes[kind & 7];
    it.entry_fails = kind & 8;
    it.open_fails = kind & 16;
    it.read_fails = kind & 32;
    const int delta = (kind & 128) ? static_cast<std::int8_t>(in.byte()) : 0;
    it.bytes = in.text();
    it.chunk = in.byte();
    it.entry.size = delta == -128 ? UINT64_MAX
                                  : static_cast<std::uint64_t>(std::max<long>(0, static_cast<long>(it.bytes.size()) + delta));
    it.entry.crc = crc32(it.bytes) ^ ((kind & 64) ? 1u : 0u);
    items.push_back(std::move(it));
  }

  // The files asked for: with bit 4, the safe names at even places.
  UnpackPlan plan{subfolder, {}, 0};
  if (flags & 16)
    for (std::size_t i = 0; i < items.size(); i += 2)
      if (const auto t = entry_target(items[i].entry.name, subfolder)) plan.files.push_back(t->generic_string());
  auto asked = [&](const fs::path& target) {
    return plan.files.empty() ||
           std::find(plan.files.begin(), plan.files.end(), target.generic_string()) != plan.files.end();
  };

  // Per entry: where it goes (when safe), whether it is wanted (a file asked
  // for), and whether its bytes pass its check and so may be written.
  struct Plan {
    std::optional<fs::path> target;
    bool safe = false, wanted = false, good = false;
  };
  std::vector<Plan> plans;
  int refused = 0, must_fail = 0, good = 0, skipped = 0;
  for (const Item& it : items) {
    check_target(it.entry.name, subfolder);
    check_target(it.entry.name, "");
    check_entry_check(it);
    const std::uint32_t type = it.entry.unix_mode & S_IFMT;
    fuzz::check(entry_type_allowed(it.entry.unix_mode) == (type == 0 || type == S_IFREG || type == S_IFDIR),
                "only files and folders are allowed");
    Plan p;
    p.target = entry_target(it.entry.name, subfolder);
    p.safe = !it.entry_fails && p.target && entry_type_allowed(it.entry.unix_mode);
    const bool folder = entry_is_folder(it.entry.name) || type == S_IFDIR;
    p.wanted = p.safe && !folder && asked(*p.target);
    p.good = p.wanted && !it.open_fails && !it.read_fails && it.bytes.size() == it.entry.size &&
             crc32(it.bytes) == it.entry.crc;
    if (it.entry_fails) ++must_fail;
    else if (!p.safe) ++refused;
    else if (!p.wanted) ++skipped;
    else if (p.good) ++good;
    else ++must_fail;
    plans.push_back(p);
  }

  int calls = 0;
  MemoryReader reader(items, stopping ? &calls : nullptr);
  UnpackHooks hooks;
  if (stopping)
    hooks.stop = [&] {
      fuzz::check(calls <= stop_after, "a stop ends the run: it is not asked again");
      return calls++ >= stop_after;
    };
  const UnpackReport report = unpack_archive(reader, work, plan, hooks);
  const bool stopped = stopping && calls > stop_after;

  // Nothing beside the working folder, nothing through the planted links.
  for (const auto& e : fs::directory_iterator(root))
    fuzz::check(e.path() == work || e.path() == outside, "nothing written beside the working folder");
  fuzz::check(fs::is_empty(outside), "nothing written through a link");

  // What is left: folders, planted links as they were, and whole files that some
  // good entry of that path holds.
  std::vector<fs::path> left;
  for (auto it = fs::recursive_directory_iterator(work); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = it->path().lexically_relative(work);
    const fs::file_status st = it->symlink_status();
    if (st.type() == fs::file_type::directory) continue;
    if (st.type() == fs::file_type::symlink) {
      const bool planted = links && ((rel == "link" && fs::read_symlink(it->path()) == outside) ||
                                     (rel == "song" && fs::read_symlink(it->path()) == outside / "song"));
      fuzz::check(planted, "no link is made");
      continue;
    }
    fuzz::check(st.type() == fs::file_type::regular, "only files, folders and the planted links are left");
    const std::string bytes = slurp(it->path());
    bool held = false;
    for (std::size_t i = 0; i < items.size(); ++i)
      held = held || (plans[i].good && plans[i].target == rel && items[i].bytes == bytes);
    fuzz::check(held, "a file left is whole, asked for: a good entry's size, CRC and bytes");
    left.push_back(rel);
  }

  // Each report count covers entries of its kind; without a stop every entry is
  // counted once.
  fuzz::check(report.extracted >= 0 && report.refused >= 0 && report.failed >= 0 && report.skipped >= 0,
              "counts are not negative");
  fuzz::check(report.extracted <= good, "only good files are extracted");
  fuzz::check(report.refused == refused, "every unsafe entry is refused");
  fuzz::check(report.skipped == skipped, "every entry not asked for is skipped");
  fuzz::check(left.size() <= static_cast<std::size_t>(report.extracted), "every file left was extracted");
  if (!stopped) {
    fuzz::check(report.failed >= must_fail, "every entry that cannot pass fails");
    fuzz::check(report.extracted + report.failed == must_fail + good, "every wanted file is extracted or failed");
    // A good file that nothing else in the archive (nor a planted link) gets in
    // the way of is there, with its bytes.
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (!plans[i].good) continue;
      const fs::path& p = *plans[i].target;
      // A name too long for its temporary name beside it cannot be written.
      bool clear = !(links && (paths_meet(p, "link") || paths_meet(p, "song"))) &&
                   unpack_temp_path(p.filename()).native().size() <= NAME_MAX;
      for (std::size_t j = 0; j < items.size() && clear; ++j) {
        if (j == i || !plans[j].wanted) continue;
        const bool same_file = *plans[j].target == p;
        if (same_file && j > i && plans[j].good) clear = false;  // a later good copy is the one kept
        if (!same_file && paths_meet(p, *plans[j].target)) clear = false;
      }
      if (!clear) continue;
      fuzz::check(fs::symlink_status(work / p).type() == fs::file_type::regular && slurp(work / p) == items[i].bytes,
                  "a good file in the clear is written");
    }
  }

  std::error_code ec;
  fs::remove_all(root, ec);
  fuzz::check(!ec, "the temporary folder can be removed");
  return 0;
}
