// Importing a group archive from a file: which group an archive's entries name,
// and, through the headless `drop`, every refusal with its message and nothing
// written, the import unpacked as a finished download with its overlay and its
// end, drops while something else runs, and the dropped file only ever read.
#include "download/import.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

#include "app/harness.h"
#include "platform/net/zip_unpacker.h"
#include "recording_sink.h"
#include "zip_maker.h"

namespace murattal::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Problem = ArchiveGroup::Problem;

TEST(ImportGroup, TheOneGroupWhoseFolderHoldsTheEntries) {
  const Globals g = test::with_catalogue();
  constexpr std::uint32_t kFile = S_IFREG | 0644, kLink = S_IFLNK | 0777, kDevice = S_IFCHR | 0644;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    int group;
    Problem problem;
  };
  const std::vector<Case> cases{
      {"a song of the first group", {{"part1/001.ogg", kFile}}, 0, Problem::none},
      {"its folder entry, a song without a recorded type", {{"part2/", S_IFDIR | 0755}, {"part2/052.ogg", 0}}, 1,
       Problem::none},
      {"entries of no group are left out", {{"readme.txt", kFile}, {"other/x", kFile}, {"part3/015.ogg", kFile}},
       2, Problem::none},
      {"two groups", {{"part1/001.ogg", kFile}, {"part2/052.ogg", kFile}}, -1, Problem::several_groups},
      {"no group's folder", {{"part4/001.ogg", kFile}}, -1, Problem::no_group},
      {"a group's folder name spelt otherwise", {{"Part1/001.ogg", kFile}}, -1, Problem::no_group},
      {"a file named as a folder", {{"part1", kFile}}, -1, Problem::no_group},
      {"no entries", {}, -1, Problem::no_group},
      {"a name that climbs out", {{"part1/001.ogg", kFile}, {"part1/../../evil", kFile}}, -1, Problem::unsafe_entry},
      {"an absolute name", {{"/part1/001.ogg", kFile}}, -1, Problem::unsafe_entry},
      {"a backslash", {{"part1\\001.ogg", kFile}}, -1, Problem::unsafe_entry},
      {"a link, even in the group", {{"part1/001.ogg", kFile}, {"part1/002.ogg", kLink}}, -1, Problem::unsafe_entry},
      {"a device", {{"part1/x", kDevice}}, -1, Problem::unsafe_entry},
      {"unsafe outweighs two groups", {{"part1/a", kFile}, {"part2/b", kFile}, {"../c", kFile}}, -1,
       Problem::unsafe_entry},
  };
  for (const Case& c : cases) {
    std::vector<ArchiveEntry> entries;
    for (const auto& [name, mode] : c.entries) entries.push_back({name, 1, 0, mode});
    const ArchiveGroup found = archive_group(g, entries);
    EXPECT_EQ(found.group, c.group) << c.what;
    EXPECT_EQ(found.problem, c.problem) << c.what;
  }
}

// The archives the drops use, made once: the first group whole and padded to
// its expected size, as the server serves it, and what goes wrong with one.
struct Archives {
  Globals g = test::with_catalogue();
  test::TempDir dir;
  fs::path good, damaged, small, not_zip, truncated, bad_directory, part4, two_groups, climbing, link, huge, odd_name,
      link_to_good, folder, fifo, link_to_device, dangling;

  std::string song(int k) const { return song_path(g, g.songer_i_start[0] + k); }
  static std::string song_bytes(int k) { return test::song_bytes(k, 1000 + 10 * static_cast<std::size_t>(k)); }
  int songs() const { return g.songer_i_end[0] - g.songer_i_start[0]; }
  std::vector<test::ZipItem> song_items() const {
    std::vector<test::ZipItem> items;
    for (int k = 0; k < songs(); ++k) items.push_back({song(k), song_bytes(k)});
    return items;
  }

  Archives() {
    std::vector<test::ZipItem> items = song_items();
    const std::vector<test::ZipItem> only_songs = items;
    // Stored padding, which is no song, brings the archive to the expected size.
    items.push_back({"part1/pad.bin", std::string(static_cast<std::size_t>(g.fileSize[0]), 'z')});
    good = dir / "part1.zip";
    const std::string whole = test::make_zip(good, items);
    damaged = dir / "damaged.zip";
    test::put(damaged, test::damage(whole, song_bytes(0)));
    small = dir / "small.zip";
    const std::string small_bytes = test::make_zip(small, only_songs);
    not_zip = dir / "notes.txt";
    test::put(not_zip, "these are no recitations\n");
    truncated = dir / "truncated.zip";
    test::put(truncated, small_bytes.substr(0, small_bytes.size() / 2));
    bad_directory = dir / "bad_directory.zip";
    std::string bad = small_bytes;
    for (std::size_t at = bad.find("PK\x01\x02"); at != std::string::npos; at = bad.find("PK\x01\x02", at + 4))
      bad[at + 2] = 'X';
    test::put(bad_directory, bad);
    part4 = dir / "part4.zip";
    test::make_zip(part4, {{"part4/001.ogg", "song"}});
    two_groups = dir / "two_groups.zip";
    test::make_zip(two_groups, {{song(0), "song"}, {song_path(g, g.songer_i_start[1]), "song"}});
    climbing = dir / "climbing.zip";
    auto with_climb = only_songs;
    with_climb.push_back({"part1/../../evil.ogg", "evil"});
    test::make_zip(climbing, with_climb);
    link = dir / "link.zip";
    auto with_link = only_songs;
    with_link.push_back({"part1/link.ogg", "/etc/passwd", S_IFLNK | 0777});
    test::make_zip(link, with_link);
    // Far past any group's archive, and sparse: a read of it would show.
    huge = dir / "huge.zip";
    test::put(huge, "");
    fs::resize_file(huge, std::uintmax_t{64} << 30);
    // Spaces and bytes that are no UTF-8, on the same file.
    odd_name = dir / "recitations \xff\xfe of part one .zip";
    fs::create_hard_link(good, odd_name);
    link_to_good = dir / "link to part1.zip";
    fs::create_symlink(good, link_to_good);
    folder = dir / "a folder.zip";
    fs::create_directory(folder);
    fifo = dir / "fifo.zip";
    ::mkfifo(fifo.c_str(), 0644);
    link_to_device = dir / "zero.zip";
    fs::create_symlink("/dev/zero", link_to_device);
    dangling = dir / "dangling.zip";
    fs::create_symlink(dir / "nowhere", dangling);
  }
};

const Archives& archives() {
  static const Archives a;
  return a;
}

// A file as the test last saw it: a drop may read it and nothing else.
struct Seen {
  bool exists;
  std::uintmax_t size;
  fs::file_time_type written;
  bool operator==(const Seen&) const = default;
};
Seen seen(const fs::path& p) {
  std::error_code ec;
  const auto status = fs::symlink_status(p, ec);
  if (!fs::exists(status) || fs::is_symlink(status) || !fs::is_regular_file(status)) return {fs::exists(status), 0, {}};
  return {true, fs::file_size(p), fs::last_write_time(p)};
}

// Every regular file under dir, relative, with its bytes.
std::map<std::string, std::string> files_under(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && !e.is_symlink())
      files[fs::relative(e.path(), dir).generic_string()] = test::slurp(e.path());
  return files;
}

// Every entry of a folder as last seen, without reading any.
std::map<fs::path, Seen> seen_under(const fs::path& dir) {
  std::map<fs::path, Seen> entries;
  for (const auto& e : fs::directory_iterator(dir)) entries[e.path()] = seen(e.path());
  return entries;
}

struct DropRun {
  ScriptRun script;
  std::vector<json> dumps;  // every dump the script printed, the last one at its end
  json dump;
};

// Runs the script on the working folder `work`, with the real unpacking inside
// the call, and a dump at its end.
DropRun run_on(const fs::path& work, const std::string& script) {
  HeadlessOptions o;
  o.workdir = work;
  o.net.unzipper = [](bool) {
    return std::unique_ptr<Unzipper>(std::make_unique<ZipUnpacker>(ZipUnpacker::Mode::in_call));
  };
  DropRun r{run_script(script + "dump\n", o), {}, {}};
  std::istringstream lines(r.script.out);
  for (std::string line; std::getline(lines, line);) r.dumps.push_back(json::parse(line));
  if (!r.dumps.empty()) r.dump = r.dumps.back();
  return r;
}

const std::string kDone = "تم استيراد مجموعة السور الاولى";
const std::string kFailed = "تعذّر استيراد مجموعة السور الاولى: الملف ناقص أو تالف";

TEST(ImportDrop, EachFileEndsWithItsMessageAndWritesOnlyTheGroupsSongs) {
  const Archives& a = archives();
  const std::string old_song = "an old whole recitation";
  struct Case {
    const char* what;
    fs::path file;
    std::string message;
    bool imported;  // every song of the group written from the archive
    int restarts;
  };
  const std::vector<Case> cases{
      {"the group's archive", a.good, kDone, true, 1},
      {"its name with spaces and bytes that are no UTF-8", a.odd_name, kDone, true, 1},
      {"a link to it", a.link_to_good, kDone, true, 1},
      {"a song whose bytes fail their CRC", a.damaged, kFailed, false, 1},
      {"fewer bytes than the group's archive", a.small, kFailed, false, 1},
      {"no archive", a.not_zip, std::string(kImportNotArchiveMessage), false, 0},
      {"half an archive", a.truncated, std::string(kImportNotArchiveMessage), false, 0},
      {"a damaged directory", a.bad_directory, std::string(kImportNotArchiveMessage), false, 0},
      {"64 GiB of nothing", a.huge, std::string(kImportNotArchiveMessage), false, 0},
      {"a folder no group has", a.part4, std::string(kImportNoGroupMessage), false, 0},
      {"two groups", a.two_groups, std::string(kImportNoGroupMessage), false, 0},
      {"an entry that climbs out", a.climbing, std::string(kImportUnsafeMessage), false, 0},
      {"a link entry", a.link, std::string(kImportUnsafeMessage), false, 0},
      {"a folder", a.folder, std::string(kImportNoFileMessage), false, 0},
      {"a pipe nobody writes", a.fifo, std::string(kImportNoFileMessage), false, 0},
      {"a link to /dev/zero", a.link_to_device, std::string(kImportNoFileMessage), false, 0},
      {"/dev/zero", "/dev/zero", std::string(kImportNoFileMessage), false, 0},
      {"a dangling link", a.dangling, std::string(kImportNoFileMessage), false, 0},
      {"nothing there", a.dir / "absent.zip", std::string(kImportNoFileMessage), false, 0},
  };
  const auto host_before = seen_under(a.dir.path());
  std::map<std::string, std::string> data_files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir parent;
    const fs::path work = parent / "work";
    fs::create_directories(work / "part1");
    // The first song is already whole: only a checked one may replace it.
    test::put(work / a.song(0), old_song);
    const Seen before = seen(c.file);
    // Dropped during the splash: it waits for the main scene.
    const DropRun r = run_on(work, "drop " + c.file.string() + "\nframes 163\n");
    ASSERT_EQ(r.script.status, 0) << r.script.err;
    EXPECT_EQ(r.dump["platform"]["messages"], json::array({c.message}));
    EXPECT_EQ(r.dump["scene_restarts"], c.restarts);
    EXPECT_EQ(r.dump["main"]["downloading"], 0);
    EXPECT_EQ(seen(c.file), before) << "the dropped file changed";
    EXPECT_EQ(r.script.err.find("murattal: ") != std::string::npos, !c.imported)
        << "a refusal or failure writes its line: " << r.script.err;
    auto files = files_under(parent.path());
    // Nothing beside the working folder, and in it only the group's songs.
    for (const auto& [name, bytes] : files)
      EXPECT_TRUE(name.starts_with("work/")) << name << " written outside the working folder";
    std::map<std::string, std::string> songs;
    for (const auto& [name, bytes] : files)
      if (name.starts_with("work/part")) songs[name.substr(5)] = bytes;
    std::map<std::string, std::string> expected{{a.song(0), old_song}};
    // A failed CRC leaves the old song, while the songs that passed are in place.
    if (c.imported || c.file == a.damaged)
      for (int k = c.imported ? 0 : 1; k < a.songs(); ++k) expected[a.song(k)] = Archives::song_bytes(k);
    EXPECT_EQ(songs, expected);
    // The same data files as any other run.
    std::map<std::string, std::string> data;
    for (const auto& [name, bytes] : files)
      if (!name.starts_with("work/part")) data[name] = bytes;
    if (data_files.empty()) data_files = data;
    EXPECT_EQ(data, data_files);
  }
  EXPECT_EQ(seen_under(a.dir.path()), host_before);
}

const std::string kBusy(kImportBusyMessage);

// A drop while the download waits for its request, and one while its archive
// unpacks: each is refused, and the download ends as it would have alone. One
// in the frame that ends it waits for the fresh scene.
TEST(ImportDrop, WhileADownloadRunsTheDropIsRefusedAndTheDownloadGoesOn) {
  const Archives& a = archives();
  test::TempDir work;
  const Seen before = seen(a.good);
  const std::string drop = "drop " + a.good.string() + "\n";
  const DropRun r = run_on(work.path(),
                           "online 1\nframes 161\ntap 300 400\nframes 60\ntap 360 396\n" + drop +
                               "frames 1\nexpect main.downloading 1\nexpect main.importing 0\n"
                               "expect platform.messages [\"" + kBusy + "\"]\n"
                               "frames 119\nexpect platform.http.0.id 1\n"
                               "http-finish 1 " + a.good.string() + "\n" + drop +
                               "frames 1\nexpect main.unpacking 1\nexpect main.importing 0\n" + drop +
                               "frames 1\nexpect scene_restarts 1\nexpect platform.messages [\"" + kBusy + "\", \"" +
                               kBusy + "\"]\nframes 1\nexpect main.importing 1\nframes 1\nexpect scene_restarts 2\n");
  ASSERT_EQ(r.script.status, 0) << r.script.err;
  EXPECT_EQ(r.dump["platform"]["messages"], json::array({kBusy, kBusy, kDone}));
  for (int k = 0; k < a.songs(); ++k) EXPECT_TRUE(fs::is_regular_file(work / a.song(k))) << a.song(k);
  EXPECT_EQ(seen(a.good), before);
}

// Dropped on the player: the player is left as its back control leaves it, for
// the all-songs screen whose overlay shows the unpacking; a second drop of the
// same frame is refused while the first unpacks; the end restarts the scene.
TEST(ImportDrop, OnThePlayerTheOverlayShowsTheUnpackingThenTheGroupIsNamed) {
  const Archives& a = archives();
  test::TempDir work;
  fs::create_directories(work / "part1");
  fs::copy_file(test::fixture("two_seconds.ogg"), work / a.song(0));
  const DropRun r = run_on(work.path(),
                           "frames 161\ntap 300 400\nframes 60\ntap 360 396\nexpect main.state \"songShow\"\n"
                           "expect audio.playing true\n"
                           "drop " + a.good.string() + "\ndrop " + a.not_zip.string() + "\nframes 1\n"
                           "expect main.state \"all_song\"\nexpect main.importing 1\nexpect main.download_artist 0\n"
                           "expect audio.playing false\ndump\nframes 1\n"
                           "expect main.state \"main\"\nexpect globals.previous_state \"all_song\"\n");
  ASSERT_EQ(r.script.status, 0) << r.script.err;
  ASSERT_EQ(r.dumps.size(), 2u);
  const json& unpacking = r.dumps[0];
  EXPECT_EQ(unpacking["main"]["unpacking"], 1);
  const std::string title = unpacking["main"].value("unpackTitle", "?");
  bool overlay = false;
  for (const json& item : unpacking["draw"]) overlay = overlay || (item.value("op", "") == "text" && item["text"] == title);
  EXPECT_TRUE(overlay) << "the overlay does not show the unpacking";
  EXPECT_EQ(r.dump["platform"]["messages"], json::array({kBusy, kDone}));
  EXPECT_EQ(r.dump["scene_restarts"], 1);
  EXPECT_EQ(test::slurp(work / a.song(0)), Archives::song_bytes(0));
}

// The unpacker's side of an import: the entries listed without unpacking, a
// kept archive left after its unpacking, and what is not a regular file never
// waited on, by the listing or by an unpacking on either mode.
TEST(ImportUnpacker, ListsEntriesKeepsTheUsersFileAndNeverWaitsOnAPipe) {
  test::TempDir dir;
  const fs::path archive = dir / "a.zip";
  test::make_zip(archive, {{"part1/001.ogg", "song"}, {"part1/link", "/etc/passwd", S_IFLNK | 0777}});
  ZipUnpacker in_call(ZipUnpacker::Mode::in_call), worker(ZipUnpacker::Mode::worker);
  const auto entries = in_call.list(archive);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "part1/001.ogg");
  EXPECT_EQ((*entries)[0].size, 4u);
  EXPECT_EQ((*entries)[1].unix_mode & S_IFMT, static_cast<std::uint32_t>(S_IFLNK));

  const auto in_call_sink = std::make_shared<test::RecordingSink>();
  const auto worker_sink = std::make_shared<test::RecordingSink>();
  in_call.attach(in_call_sink);
  worker.attach(worker_sink);
  fs::create_directory(dir / "work");
  const int kept = in_call.unzip({archive, dir / "work", "part1", {"part1/001.ogg"}, 0, true});
  EXPECT_EQ(in_call_sink->unzip_end(kept, std::chrono::seconds(1))->extracted, 1);
  EXPECT_TRUE(fs::exists(archive));

  const fs::path fifo = dir / "fifo.zip";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const fs::path& odd : {fifo, fs::path("/dev/zero"), dir.path()}) {
    EXPECT_FALSE(in_call.list(odd)) << odd;
    for (const auto& [u, sink] : {std::pair(&in_call, in_call_sink), std::pair(&worker, worker_sink)}) {
      const int id = u->unzip({odd, dir / "work", "part1", {}, 0, true});
      const auto end = sink->unzip_end(id, std::chrono::seconds(60));
      ASSERT_TRUE(end) << odd << " never ended";
      EXPECT_EQ(end->failed, 1) << odd;
    }
  }
}

}  // namespace
}  // namespace murattal::testing
