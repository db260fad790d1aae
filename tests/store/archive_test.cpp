// Safe unpacking: entry names and types, the streaming size and CRC check, and
// the unpack loop, over an in-memory reader and over real zip bytes (libzip).
#include "store/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "platform/net/zip_unpacker.h"
#include "download/recording_sink.h"
#include "test_util.h"
#include "download/zip_maker.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;
using test::put;
using test::slurp;
using test::TempDir;

TEST(EntryTarget, OnlyPlainRelativeNamesInsideTheGroupFolder) {
  struct Case {
    std::string name;
    const char* subfolder;
    const char* target;  // nullptr: never written
  };
  const Case cases[] = {
      {"part1/001.ogg", "part1", "part1/001.ogg"},
      {"part1/sub/001.ogg", "part1", "part1/sub/001.ogg"},
      {"part1/", "part1", "part1"},                 // the group's own folder entry
      {"part1", "part1", nullptr},                  // a file where the folder belongs
      {"part2/001.ogg", "part1", nullptr},          // another group's folder
      {"001.ogg", "part1", nullptr},                // the top of the working directory
      {"setting.ini", "", "setting.ini"},           // no folder asked for
      {"/etc/passwd", "", nullptr},
      {"/part1/001.ogg", "part1", nullptr},
      {"../evil.ogg", "", nullptr},
      {"part1/../../evil.ogg", "part1", nullptr},
      {"part1/..", "part1", nullptr},
      {"part1/./001.ogg", "part1", nullptr},
      {"part1//001.ogg", "part1", nullptr},
      {"part1\\..\\..\\evil.ogg", "part1", nullptr},
      {std::string("part1/a\0b.ogg", 13), "part1", nullptr},
      {"", "", nullptr},
      {"part1/...", "part1", "part1/..."},          // three dots is a plain name
  };
  for (const Case& c : cases) {
    const auto t = entry_target(c.name, c.subfolder);
    if (c.target == nullptr) {
      EXPECT_FALSE(t) << c.name << " -> " << t.value_or("");
    } else {
      EXPECT_EQ(t.value_or("<refused>"), fs::path(c.target)) << c.name;
    }
  }
}

TEST(EntryType, OnlyFilesAndFoldersAreWritten) {
  EXPECT_TRUE(entry_type_allowed(0));  // not recorded (archives made on other systems)
  EXPECT_TRUE(entry_type_allowed(S_IFREG | 0644));
  EXPECT_TRUE(entry_type_allowed(S_IFDIR | 0755));
  EXPECT_FALSE(entry_type_allowed(S_IFLNK | 0777));
  EXPECT_FALSE(entry_type_allowed(S_IFIFO | 0644));
  EXPECT_FALSE(entry_type_allowed(S_IFCHR | 0644));
  EXPECT_FALSE(entry_type_allowed(S_IFBLK | 0644));
  EXPECT_FALSE(entry_type_allowed(S_IFSOCK | 0644));
}

TEST(EntryCheck, SizeAndCrcOfTheStreamedBytes) {
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);  // the standard check value
  EXPECT_EQ(crc32_update(crc32("1234"), "56789"), 0xCBF43926u);
  // Eight bytes a step: any split of a longer run, across those steps or not, gives its CRC.
  std::string run(1000, '\0');
  for (std::size_t i = 0; i < run.size(); ++i) run[i] = static_cast<char>(i * 31 + 7);
  for (const std::size_t at : {0, 1, 7, 8, 9, 15, 501, 999, 1000}) {
    const std::string_view v = run;
    EXPECT_EQ(crc32_update(crc32(v.substr(0, at)), v.substr(at)), 0x8902161Eu) << "split at " << at;
  }
  const ArchiveEntry e{"a", 9, 0xCBF43926u, 0};
  struct Case {
    std::vector<std::string> chunks;
    bool fed, passed;
  };
  const Case cases[] = {
      {{"123456789"}, true, true},
      {{"123", "456", "789"}, true, true},
      {{"12345678"}, true, false},            // truncated
      {{"123456780"}, true, false},           // corrupt
      {{"123456789", "0"}, false, false},     // longer than declared
      {{}, true, false},
  };
  for (const Case& c : cases) {
    EntryCheck check(e);
    bool fed = true;
    for (const std::string& chunk : c.chunks) fed = check.feed(chunk) && fed;
    EXPECT_EQ(fed, c.fed) << ::testing::PrintToString(c.chunks);
    EXPECT_EQ(check.passed(), c.passed) << ::testing::PrintToString(c.chunks);
  }
}

// An archive in memory: each entry's declared size and CRC may differ from its bytes.
class FakeReader final : public ArchiveReader {
 public:
  struct Item {
    ArchiveEntry entry;
    std::string bytes;
    bool error_at_end = false;  // the read fails after the bytes
    bool openable = true;
  };
  void add(const std::string& name, const std::string& bytes, unsigned mode = 0) {
    items_.push_back({{name, bytes.size(), crc32(bytes), mode}, bytes});
  }
  Item& last() { return items_.back(); }

  std::size_t count() override { return items_.size(); }
  std::optional<ArchiveEntry> entry(std::size_t i) override { return items_[i].entry; }
  bool open(std::size_t i) override {
    open_ = static_cast<int>(i);
    at_ = 0;
    return items_[i].openable;
  }
  std::ptrdiff_t read(char* buffer, std::size_t size) override {
    const Item& it = items_[static_cast<std::size_t>(open_)];
    if (at_ == it.bytes.size()) return it.error_at_end ? -1 : 0;
    const std::size_t n = std::min({size, it.bytes.size() - at_, std::size_t{1000}});
    it.bytes.copy(buffer, n, at_);
    at_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }
  void close() override { open_ = -1; }

 private:
  std::vector<Item> items_;
  int open_ = -1;
  std::size_t at_ = 0;
};

// Every regular file and link under dir, relative path to content.
std::map<std::string, std::string> tree(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
    if (!it->is_directory() || it->is_symlink())
      files[fs::relative(it->path(), dir).generic_string()] = it->is_symlink() ? "<link>" : slurp(it->path());
  return files;
}

// root/work is the working directory, so anything written beside it shows in root.
struct Dirs {
  TempDir root;
  fs::path work = root / "work";
  Dirs() { fs::create_directory(work); }
  bool only_work_in_root() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root.path())) n += e.path() != work ? 100 : 1;
    return n == 1;
  }
};

TEST(Unpack, WritesSafeWholeEntriesAndNothingElse) {
  Dirs d;
  FakeReader r;
  const std::string a = test::song_bytes(1), b = test::song_bytes(2, 70000), bad = test::song_bytes(3);
  r.add("part1/", "", S_IFDIR | 0755);
  r.add("part1/001.ogg", a);
  r.add("part1/002.ogg", b, S_IFREG | 0644);  // more than one chunk
  r.add("../evil.ogg", bad);
  r.add("part1/../../evil.ogg", bad);
  r.add("/tmp/murattal-evil.ogg", bad);
  r.add("part1/link.ogg", "/etc/passwd", S_IFLNK | 0777);
  r.add("part2/001.ogg", bad);
  r.add("setting.ini", "[screen]\nvalue=0\n");
  r.add("part1/003.ogg", bad);
  r.last().entry.crc ^= 1;  // corrupt
  r.add("part1/004.ogg", bad);
  r.last().entry.size += 10;  // truncated: fewer bytes than declared
  r.add("part1/005.ogg", bad);
  r.last().entry.size -= 10;  // longer than declared
  r.add("part1/006.ogg", bad);
  r.last().error_at_end = true;  // the reader fails at the end
  r.add("part1/007.ogg", bad);
  r.last().openable = false;

  const UnpackReport rep = unpack_archive(r, d.work, {"part1", {}, 0});
  EXPECT_EQ(rep.extracted, 2);
  EXPECT_EQ(rep.refused, 6);
  EXPECT_EQ(rep.failed, 5);
  EXPECT_EQ(rep.skipped, 1);  // the folder entry: folders come only with their files
  const std::map<std::string, std::string> want{{"part1/001.ogg", a}, {"part1/002.ogg", b}};
  EXPECT_EQ(tree(d.work), want);  // no partial song, no temporary file left
  EXPECT_TRUE(d.only_work_in_root());
  EXPECT_FALSE(fs::exists("/tmp/murattal-evil.ogg"));
}

TEST(Unpack, ABadEntryLeavesTheOldWholeFileAndAGoodOneReplacesIt) {
  Dirs d;
  fs::create_directories(d.work / "part1");
  put(d.work / "part1/001.ogg", "old song");
  put(d.work / "part1/002.ogg", "old song");
  FakeReader r;
  r.add("part1/001.ogg", test::song_bytes(1));
  r.last().entry.crc ^= 1;
  r.add("part1/002.ogg", test::song_bytes(2));
  EXPECT_EQ(unpack_archive(r, d.work, {"part1", {}, 0}).extracted, 1);
  EXPECT_EQ(slurp(d.work / "part1/001.ogg"), "old song");
  EXPECT_EQ(slurp(d.work / "part1/002.ogg"), test::song_bytes(2));
}

TEST(Unpack, NeverWritesThroughALinkAlreadyInTheWorkingDirectory) {
  Dirs d;
  const fs::path outside = d.root / "outside";
  fs::create_directory(outside);
  fs::create_directory_symlink(outside, d.work / "part1");  // the group folder leads out
  fs::create_directories(d.work / "part2");
  fs::create_symlink(outside / "target", d.work / "part2/001.ogg.unpack");  // a planted temporary name
  FakeReader r;
  r.add("part1/001.ogg", test::song_bytes(1));
  r.add("part2/001.ogg", test::song_bytes(2));
  const UnpackReport rep = unpack_archive(r, d.work, {});
  EXPECT_EQ(rep.extracted, 1);
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_EQ(slurp(d.work / "part2/001.ogg"), test::song_bytes(2));
}

TEST(Unpack, StopEndsBetweenChunksWithoutAPartialFile) {
  Dirs d;
  FakeReader r;
  r.add("part1/001.ogg", test::song_bytes(1, 50000));
  int asked = 0;
  UnpackHooks hooks;
  hooks.stop = [&] { return ++asked > 3; };
  const UnpackReport rep = unpack_archive(r, d.work, {"part1", {}, 0}, hooks);
  EXPECT_EQ(rep.extracted, 0);
  EXPECT_TRUE(fs::is_empty(d.work / "part1"));
}

// A hostile or careless archive: only the group's song files are written, a
// folder entry never makes a folder at a song path, a folder already standing at
// one gives way to the whole song, and the declared bytes have a bound.
TEST(Unpack, OnlyTheSongsAskedForWithinTheBound) {
  Dirs d;
  fs::create_directories(d.work / "part1/002.ogg/inner");
  put(d.work / "part1/002.ogg/inner/x", "blocks the song");
  const std::string a = test::song_bytes(1), b = test::song_bytes(2), c = test::song_bytes(3);
  FakeReader r;
  r.add("part1/001.ogg/", "", S_IFDIR | 0755);  // a folder at a song path, before the song
  r.add("part1/001.ogg", a);
  r.add("part1/002.ogg", b);
  r.add("part1/huge.bin", std::string(100000, 'x'));  // an honest entry that is no song
  for (int k = 0; k < 2000; ++k) r.add("part1/stray/" + std::to_string(k), "s");
  r.add("part1/003.ogg", c);
  r.last().entry.size = std::uint64_t{4} << 30;  // declares 4 GB: past the bound, never read
  const UnpackPlan plan{"part1", {"part1/001.ogg", "part1/002.ogg", "part1/003.ogg"}, 3 * a.size()};
  std::uint64_t last_written = 0, last_total = 0;
  UnpackHooks hooks;
  hooks.progress = [&](std::uint64_t written, std::uint64_t total) {
    EXPECT_GE(written, last_written);
    last_written = written;
    last_total = total;
  };
  const UnpackReport rep = unpack_archive(r, d.work, plan, hooks);
  EXPECT_EQ(rep.extracted, 2);
  EXPECT_EQ(rep.failed, 1);
  EXPECT_EQ(rep.skipped, 2002);
  EXPECT_EQ(tree(d.work), (std::map<std::string, std::string>{{"part1/001.ogg", a}, {"part1/002.ogg", b}}));
  EXPECT_EQ(last_written, a.size() + b.size());
  EXPECT_EQ(last_total, a.size() + b.size());  // the bytes of the files that will be written
}

// A stop set under the commit lock is final: no file is put in place after it,
// though the file being written had passed its check.
TEST(Unpack, AStopUnderTheCommitLockLetsNoFileInAfterIt) {
  Dirs d;
  FakeReader r;
  for (int k = 1; k <= 3; ++k) r.add("part1/00" + std::to_string(k) + ".ogg", test::song_bytes(k, 3000));
  std::mutex commit;
  bool stop = false;
  UnpackHooks hooks;
  hooks.commit = &commit;
  hooks.stop = [&] { return stop; };
  // The second file's last chunk: the cancel comes from another side, under the lock.
  hooks.progress = [&](std::uint64_t written, std::uint64_t) {
    if (written == 6000) {
      std::lock_guard lock(commit);
      stop = true;
    }
  };
  const UnpackReport rep = unpack_archive(r, d.work, {"part1", {}, 0}, hooks);
  EXPECT_EQ(rep.extracted, 1);
  EXPECT_EQ(tree(d.work), (std::map<std::string, std::string>{{"part1/001.ogg", test::song_bytes(1, 3000)}}));
}

TEST(UnpackZip, RealArchiveBytesThroughLibzip) {
  Dirs d;
  const std::string a = test::song_bytes(1), b = test::song_bytes(2), c = test::song_bytes(3);
  const std::string bytes = test::make_zip(d.root / "a.zip", {
                                               {"part1/001.ogg", a},
                                               {"../evil.ogg", c},
                                               {"part1/../../evil.ogg", c},
                                               {"/tmp/murattal-evil.ogg", c},
                                               {"part1/link.ogg", "/etc/passwd", S_IFLNK | 0777},
                                               {"part1/002.ogg", b},
                                               {"part1/003.ogg", c},
                                           });
  fs::remove(d.root / "a.zip");
  ASSERT_NE(bytes.find(c), std::string::npos);
  // Damages 003, the last copy of c; the names above refer to the earlier copies.
  std::string damaged = bytes;
  const std::size_t at = damaged.rfind(c);
  damaged[at + 100] ^= 0x5A;
  const auto reader = open_zip_bytes(damaged);
  ASSERT_TRUE(reader);
  const UnpackReport rep = unpack_archive(*reader, d.work, {"part1", {}, 0});
  EXPECT_EQ(rep.extracted, 2);
  EXPECT_EQ(rep.refused, 4);
  EXPECT_EQ(rep.failed, 1);
  const std::map<std::string, std::string> want{{"part1/001.ogg", a}, {"part1/002.ogg", b}};
  EXPECT_EQ(tree(d.work), want);
  EXPECT_TRUE(d.only_work_in_root());
}

TEST(UnpackZip, TruncatedOrForeignBytesOpenAsNothing) {
  TempDir dir;
  const std::string bytes = test::make_zip(dir / "a.zip", {{"part1/001.ogg", test::song_bytes(1)}});
  for (const std::string& broken : {bytes.substr(0, bytes.size() / 2), bytes.substr(0, bytes.size() - 10),
                                    std::string("not an archive"), std::string()}) {
    const auto reader = open_zip_bytes(broken);
    if (reader) {
      EXPECT_EQ(unpack_archive(*reader, dir.path(), {"part1", {}, 0}).extracted, 0);
    }
  }
}

using test::RecordingSink;

// The archive forms that common tools write, each made here by the tool itself:
// every one unpacks, through the same checks.
TEST(UnpackZip, EveryCommonArchiveFormUnpacks) {
  struct Form {
    const char* what;
    const char* command;  // run in a folder holding part1/, writing out.zip
  };
  const Form forms[] = {
      {"Info-ZIP", "zip -q -r out.zip part1"},
      {"Info-ZIP stored", "zip -q -0 -r out.zip part1"},
      {"Info-ZIP zip64 (-fz)", "zip -q -fz -r out.zip part1"},
      {"Info-ZIP to a pipe, with data descriptors", "zip -q -r - part1 | cat > out.zip"},
      {"libarchive (bsdtar)", "bsdtar -a -cf out.zip part1"},
      {"7-Zip", "7z a -tzip -bso0 -bsp0 out.zip part1"},
      {"jar (fastjar)", "fastjar -cf out.zip part1"},
      {"Python zipfile",
       "python3 -c \"import zipfile; z = zipfile.ZipFile('out.zip', 'w', zipfile.ZIP_DEFLATED); "
       "[z.write(f) for f in ('part1/001.ogg', 'part1/002.ogg')]; z.close()\""},
      {"Python zipfile to a pipe",
       "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.stdout.buffer, 'w', zipfile.ZIP_DEFLATED); "
       "[z.write(f) for f in ('part1/001.ogg', 'part1/002.ogg')]; z.close()\" | cat > out.zip"},
  };
  const std::string a = test::song_bytes(1, 90000), b = test::song_bytes(2, 120000);
  for (const Form& f : forms) {
    Dirs d;
    fs::create_directories(d.root / "src/part1");
    put(d.root / "src/part1/001.ogg", a);
    put(d.root / "src/part1/002.ogg", b);
    const std::string cmd = "cd '" + (d.root / "src").string() + "' && " + f.command;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << f.what << ": the tool failed (tools/install-deps installs it)";
    const auto reader = open_zip_file(d.root / "src/out.zip");
    ASSERT_TRUE(reader) << f.what;
    const UnpackReport rep = unpack_archive(*reader, d.work, {"part1", {"part1/001.ogg", "part1/002.ogg"}, 0});
    EXPECT_EQ(rep.extracted, 2) << f.what;
    EXPECT_EQ(rep.failed, 0) << f.what;
    EXPECT_EQ(tree(d.work), (std::map<std::string, std::string>{{"part1/001.ogg", a}, {"part1/002.ogg", b}}))
        << f.what;
  }
}

using test::RecordingSink;

TEST(ZipUnpacker, InTheCallReportsBeforeReturningAndRemovesTheArchive) {
  Dirs d;
  test::make_zip(d.root / "a.zip", {{"part1/001.ogg", "x"}, {"part1/002.ogg", "y"}, {"../e", "z"}, {"part1/n", "n"}});
  auto sink = std::make_shared<RecordingSink>();
  ZipUnpacker u(ZipUnpacker::Mode::in_call);
  u.attach(sink);
  EXPECT_EQ(u.unzip({d.root / "a.zip", d.work, "part1", {"part1/001.ogg", "part1/002.ogg"}, 0}), 1);
  EXPECT_EQ(u.unzip({d.root / "missing.zip", d.work, "part1", {}, 0}), 2);
  ASSERT_EQ(sink->unzip.size(), 2u);
  const UnzipEvent& e = sink->unzip[0];
  EXPECT_EQ(e.id, 1);
  EXPECT_EQ(e.status, UnzipEvent::kFinished);
  EXPECT_EQ(std::tuple(e.extracted, e.failed, e.refused, e.skipped), std::tuple(2, 0, 1, 1));
  EXPECT_FALSE(fs::exists(d.root / "a.zip"));  // the unpacker owns the archive's end
  EXPECT_EQ(sink->unzip[1].extracted, 0);
  EXPECT_EQ(sink->unzip[1].failed, 1);  // no archive is a failure, never an empty success
}

// A cancel on the worker: whatever it had written whole stays, nothing partial
// or temporary does, the archive stays for a later try, and the end still comes.
TEST(ZipUnpacker, ACancelledWorkerKeepsWholeFilesAndTheArchive) {
  Dirs d;
  std::vector<test::ZipItem> items;
  std::vector<std::string> files;
  for (int k = 0; k < 40; ++k) {
    files.push_back("part1/" + std::to_string(100 + k) + ".ogg");
    items.push_back({files.back(), test::song_bytes(k, 400000)});
  }
  test::make_zip(d.root / "a.zip", items);
  auto sink = std::make_shared<RecordingSink>();
  ZipUnpacker u(ZipUnpacker::Mode::worker, 0);
  u.attach(sink);
  const int id = u.unzip({d.root / "a.zip", d.work, "part1", files, 0});
  u.cancel(id);
  // The songs in place when the cancel returned; the worker may still be ending.
  std::set<std::string> in_place;
  std::error_code ec;
  for (fs::directory_iterator it(d.work / "part1", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".ogg") in_place.insert("part1/" + it->path().filename().string());
  const auto end = sink->unzip_end(id, std::chrono::seconds(30));
  ASSERT_TRUE(end);
  const auto left = fs::exists(d.work / "part1") ? tree(d.work) : std::map<std::string, std::string>{};
  for (const auto& [name, bytes] : left) {
    EXPECT_FALSE(name.ends_with(".unpack")) << name;
    EXPECT_TRUE(in_place.count(name)) << name << " appeared after the cancel returned";
    const auto k = std::stoi(name.substr(6, 3)) - 100;
    EXPECT_EQ(bytes, test::song_bytes(k, 400000)) << name;
  }
  EXPECT_TRUE(fs::exists(d.root / "a.zip"));
}

}  // namespace
}  // namespace murattal
