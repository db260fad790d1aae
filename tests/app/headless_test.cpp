// The headless mode's contract: exit codes, messages, timing of commands and the
// dump object.
#include "app/headless.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "app/headless_commands.h"
#include "download/zip_maker.h"
#include "platform/net/zip_unpacker.h"
#include "app/harness.h"
#include "test_util.h"

namespace murattal {
namespace {

using testing::run_script;
using testing::ScriptRun;

// Each call gets fresh default options apart from the system, so no state passes from one script
// to the next.
ScriptRun run(const std::string& script, OsType os = OsType::linux) {
  HeadlessOptions o;
  o.os = os;
  return run_script(script, o);
}

TEST(Headless, ExitStatusAndMessages) {
  struct Case {
    std::string script;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"# nothing\n\nframes 2  # two frames\nexpect frame 2\n", 0, ""},
      {"frames 1\nexpect scene \"main\"\n", 1, "line 2: scene is \"splash\", expected \"main\"\n"},
      {"frames 1\nexpect globals.songer_i_end.1 58.0000001\n", 0, ""},
      {"frames 1\nexpect globals.nothing 1\n", 1, "line 2: globals.nothing is absent, expected 1\n"},
      {"frames 1\n\nfly away\n", 2, "line 3: unknown command: fly\n"},
      {"frames x\n", 2, "line 1: not a number: x\n"},
      {"tap 1\n", 2, "line 1: tap takes 2 argument(s)\n"},
      {"sdk bogus\n", 2, "line 1: unknown sdk report: bogus\n"},
      {"frames 1\nexpect main.state {\n", 2, "line 2: expected value is not JSON: {\n"},
      {"http-event 1 2 - -\n", 2, "line 1: http-event status is 0, 1 or -1\n"},
      {"http-event 1 0 x -\n", 2, "line 1: not a number: x\n"},
      {"http-finish 1 /etc/hostname\n", 2, "line 1: no request 1 or cannot copy /etc/hostname\n"},
      {"wait scene \"main\"\n", 2, "line 1: wait takes a path, a JSON value and seconds\n"},
      {"frames 1\nwait scene \"never\" 0\n", 1, "line 2: scene is \"splash\" after 0 s, expected \"never\"\n"},
      {"frames 3\nwait frame 3 5\nexpect frame 3\n", 0, ""},
  };
  for (const Case& c : cases) {
    const ScriptRun r = run(c.script);
    EXPECT_EQ(r.status, c.status) << c.script;
    EXPECT_EQ(r.err, c.err) << c.script;
    // No script here has a dump command, so output stays empty even when a line fails; messages go
    // to the error stream alone.
    EXPECT_EQ(r.out, "");
  }
}

// The rows of docs/headless.md's command table.
std::string command_rows_in_docs() {
  std::istringstream doc(test::slurp(std::filesystem::path(MURATTAL_TEST_DIR) / ".." / "docs" / "headless.md"));
  std::string rows;
  bool in_table = false;
  for (std::string line; std::getline(doc, line);) {
    // The header has to match to the letter. If it is reworded, no row is collected and the
    // comparison with the code's rows fails.
    if (line == "| command | meaning |") {
      in_table = true;
    } else if (in_table && !line.starts_with("|---")) {
      // The first line that is not a table row ends the table, so later tables in the document are
      // not read.
      if (!line.starts_with("|")) break;
      rows += line + "\n";
    }
  }
  return rows;
}

// The same rows as the code's command table writes them: a command without a
// meaning of its own joins the row above.
std::string command_rows_in_code() {
  // A bare bar would end the cell in a markdown table, so each one is written with a backslash:
  // a|b becomes a\|b.
  auto markdown = [](std::string_view text) {
    std::string out;
    for (const char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
  };
  // names and meaning hold the row still being built. It is written out only once the next command
  // with a meaning of its own shows that no more names will join it.
  std::string rows, names, meaning;
  // The check on names keeps the first command from writing an empty row ahead of itself.
  auto end_row = [&] {
    if (!names.empty()) rows += "| " + names + " | " + markdown(meaning) + " |\n";
  };
  for (const ScriptCommand& c : script_commands()) {
    const std::string name = "`" + markdown(c.name) + (c.args.empty() ? "" : " " + markdown(c.args)) + "`";
    // For example, a command a with the meaning x followed by b with none gives the single row |
    // `a` / `b` | x |.
    if (c.doc.empty()) {
      names += " / " + name;
    } else {
      end_row();
      names = name;
      meaning = c.doc;
    }
  }
  // No command follows the last row to write it out, so it is done here.
  end_row();
  return rows;
}

TEST(Headless, TheDocsCommandTableIsTheCodes) {
  // The texts are compared whole, so the order of the rows and the spacing inside them must agree
  // as well. A new command needs its row at the same place in the document.
  EXPECT_EQ(command_rows_in_docs(), command_rows_in_code());
}

// Words a command does not take are a script error for every command but type
// and drop, whose words are their text or path; none runs with them.
TEST(Headless, EveryCommandRefusesStrayWords) {
  for (const ScriptCommand& c : script_commands()) {
    const bool text = c.name == "type" || c.name == "drop";
    const ScriptRun r = run("frames 1\n" + std::string(c.name) + " 1 2 3 4 x\nexpect frame 1\n");
    EXPECT_EQ(r.status, text ? 0 : 2) << c.name << ": " << r.err;
    if (!text) {
      EXPECT_TRUE(r.err.starts_with("line 2: ")) << c.name << ": " << r.err;
    }
  }
}

TEST(Headless, CommandsBeforeTheFirstFrameApplyToStartUp) {
  // The first three commands come ahead of any frame, so the start-up code must already see their
  // effect when frames 1 runs it.
  const ScriptRun r = run(
      "online 1\nsdk-set tracking_available 1\nsdk init_finished\nframes 1\n"
      "expect globals.PROMO_Initialized 1\nexpect platform.online true\n"
      "expect start_op.time_promo_wait 1\ndump\n",
      OsType::ios);
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dump = nlohmann::json::parse(r.out);
  const std::vector<std::string> calls = dump["sdk"]["calls"];
  const std::vector<std::string> expected{"tracking_available", "tracking_status", "tracking_request",
                                          "child_directed 0", "under_age 0", "max_rating 3", "init",
                                          "consent_update 3"};
  // The whole list is compared, so a call added, dropped or moved in the start-up order fails
  // here.
  EXPECT_EQ(calls, expected);
  // After one frame the scene is still the splash, so there is no main object to dump. The key is
  // present all the same, with null as its value, and the loop below counts it as there.
  EXPECT_EQ(dump["main"], nullptr);
  EXPECT_EQ(dump["timers"], nlohmann::json::array({-1, -1}));
  for (const char* key : {"frame", "scene", "app_restarts", "scene_restarts", "globals", "start_op",
                          "main", "timers", "platform", "audio", "sdk", "draw"})
    EXPECT_TRUE(dump.contains(key)) << key;
}

TEST(Headless, DumpCarriesTheSystemsNames) {
  const ScriptRun r = run("frames 162\ndump\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dump = nlohmann::json::parse(r.out);
  // Scripts reach values through these names, as in expect globals.songer_i_end.1, so renaming a
  // key in the dump breaks them.
  for (const char* key : {"server", "artist_selected", "previous_state", "max_song", "max_artist",
                          "songer_i_start", "songer_i_end", "artist_selected_name", "fileSize",
                          "foldername", "song_audio_path", "song_audio_name_for_search",
                          "song_audio_name", "fav", "play_list_history", "play_list_moreplaying",
                          "play_list_mylist", "history_list_size", "PROMO_Initialized",
                          "can_load_ads", "banner_is_bottom", "is_landScape"})
    EXPECT_TRUE(dump["globals"].contains(key)) << key;
  for (const char* key : {"state", "MainSC", "ysli", "_y_slide", "limite_abajo", "verifica", "all_title",
                          "appTitle", "playlist_todelete", "app_alpha", "themevar", "length"})
    EXPECT_TRUE(dump["main"].contains(key)) << key;
  // Nothing has been played, yet the first history row already names a song, with -1 in both of
  // its number slots.
  EXPECT_EQ(dump["globals"]["play_list_history"][0], nlohmann::json::array({"part1/001.ogg", -1, -1}));
  EXPECT_EQ(dump["draw"][0]["op"], "image");
  EXPECT_EQ(dump["draw"][0]["name"], "theme_bcr");
  EXPECT_EQ(dump["audio"]["backend"], "stream");
}

// A grey row tapped, the simulated request answered from a real archive, unpacked
// for real: the requests and the working directory's files in the dump.
TEST(Headless, SimulatedHttpAndTheWorkingDirectoryFiles) {
  test::TempDir host;
  const std::string song = test::slurp(test::fixture("two_seconds.ogg"));
  // Every song of the group; stored padding, which is no song, brings the
  // archive to the group's expected size.
  const Globals g = test::with_catalogue();
  // The second item's name leads out of the folder it is unpacked to; the loop at the end checks
  // that no such name turns up among the files.
  std::vector<test::ZipItem> items{{"part1/pad.bin", std::string(31312523, 'z')}, {"../evil", "x"}};
  for (int k = g.songer_i_start[0]; k < g.songer_i_end[0]; ++k) items.push_back({song_path(g, k), song});
  test::make_zip(host / "part1.zip", items);
  // The taps open the song list and choose a song that is not on disk, and the 120 frames leave
  // room for the delay before the request. Progress 100 of 400 gives the ratio 0.25; the next
  // event has no total, so the ratio stays at 0.25 although 150 are done. Once the request
  // finishes, one frame starts the unpacking and the next ends it and restarts the scene.
  const std::string script =
      "online 1\nframes 161\ntap 300 400\nframes 60\ntap 360 396\n"
      "expect main.download_artist 0\nframes 120\n"
      "expect platform.http [{\"id\": 1, \"url\": \"http://example.test/m/part1.zip\", \"file\": \"part1.zip\", "
      "\"from\": 0, \"cancelled\": false}]\n"
      "http-event 1 1 100 400\nframes 1\nexpect main.ratio_download 0.25\n"
      "http-event 1 1 150 -\nframes 1\nexpect main.ratio_download 0.25\n"
      "http-finish 1 " + (host / "part1.zip").string() + "\nframes 1\nexpect main.unpacking 1\n"
      "frames 1\nexpect main.state \"main\"\nexpect scene_restarts 1\n"
      "expect workdir_files.part1/001.ogg " + std::to_string(song.size()) + "\ndump\n";
  std::istringstream in(script);
  std::ostringstream out, err;
  HeadlessOptions o;
  // Given without a closing slash; the dump must show one added, and the request's address has
  // exactly one before the file name.
  o.server = "http://example.test/m";
  // The script allows the unpacking a single frame, so it must not depend on how fast another
  // thread runs.
  o.net.unzipper = [](bool) { return std::unique_ptr<Unzipper>(std::make_unique<ZipUnpacker>(ZipUnpacker::Mode::in_call)); };
  ASSERT_EQ(run_headless_script(in, o, nullptr, out, err), 0) << err.str();
  const auto dump = nlohmann::json::parse(out.str());
  EXPECT_EQ(dump["globals"]["server"], "http://example.test/m/");
  const auto& files = dump["workdir_files"];
  EXPECT_FALSE(files.contains("part1/pad.bin"));  // only the group's songs are unpacked
  // The archive is gone from the working directory once its songs are out.
  EXPECT_FALSE(files.contains("part1.zip"));
  // Neither a name leading upwards nor a leftover of the unpacking's own working files may remain.
  for (const auto& [name, size] : files.items()) {
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(name.find(".unpack"), std::string::npos) << name;
  }
}

TEST(Headless, KeyboardInputIsIgnoredWhileTheKeyboardIsDown) {
  // Nothing has raised the keyboard, so the text is dropped. That is no script error: the status
  // stays 0.
  const ScriptRun r = run("frames 1\ntype abc\nframes 1\nexpect platform.typed_text \"\"\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace murattal
