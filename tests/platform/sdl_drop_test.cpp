// A file dropped on the real window, on the dummy video driver: SDL_DROPFILE's
// path reaches the app byte for byte, dropped text is let go, and the whole app
// on the SDL back end imports the dropped archive through its unpacking worker.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "download/import.h"
#include "download/zip_maker.h"
#include "platform/sdl_window_fixture.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

class DropTest : public test::SdlWindowTest {
 protected:
  // SDL owns what an event carries until the one who reads it frees it.
  static void push_drop(Uint32 type, const std::string& text) {
    SDL_Event e{};
    e.type = type;
    e.drop.file = SDL_strdup(text.c_str());
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
};

TEST_F(DropTest, EveryDroppedFileInOrderAndNoDroppedText) {
  const std::string odd = (dir_ / "with spaces \xff\xfe and bytes.zip").string();
  push_drop(SDL_DROPFILE, odd);
  push_drop(SDL_DROPTEXT, "some dragged text");
  push_drop(SDL_DROPFILE, "/dev/zero");
  ASSERT_TRUE(p_->begin_frame());
  EXPECT_EQ(p_->take_dropped_files(), (std::vector<fs::path>{odd, "/dev/zero"}));
  EXPECT_TRUE(p_->take_dropped_files().empty());
}

TEST_F(DropTest, AnArchiveDroppedOnTheWindowIsImported) {
  const fs::path work = dir_ / "work";
  fs::create_directory(work);
  App app(*p_, work);
  auto frame = [&] {
    p_->begin_frame();
    app.run_frame();
  };
  ASSERT_TRUE(test::wait_for([&] {
    frame();
    return app.scene == Scene::main;
  }));
  // The first group, small: its expected size is the archive's own.
  Globals& g = app.g;
  std::vector<test::ZipItem> items;
  for (int song = g.songer_i_start[0]; song < g.songer_i_end[0]; ++song)
    items.push_back({song_path(g, song), test::song_bytes(song)});
  const fs::path archive = dir_ / "part one \xff.zip";
  g.fileSize[0] = static_cast<int>(test::make_zip(archive, items).size());
  push_drop(SDL_DROPFILE, archive.string());
  frame();
  EXPECT_EQ(app.main->importing, 1);
  EXPECT_EQ(app.main->state, Screen::all_song);
  // The worker unpacks; its end restarts the main scene with the message.
  ASSERT_TRUE(test::wait_for([&] {
    frame();
    return app.scene_restarts == 1;
  }, 60));
  ASSERT_TRUE(p_->message_dialog().shown());
  EXPECT_EQ(p_->message_dialog().text(), import_done_message(g, 0));
  for (int song = g.songer_i_start[0]; song < g.songer_i_end[0]; ++song)
    EXPECT_EQ(test::slurp(work / song_path(g, song)), test::song_bytes(song)) << song_path(g, song);
  EXPECT_TRUE(fs::exists(archive));
}

}  // namespace
}  // namespace murattal
