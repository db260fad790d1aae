// The input rules as the whole app meets them on the twin: a message dialog
// over the main menu, the wheel through the shared scroller, and the headless
// commands that drive them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "../app/harness.h"
#include "app/dump.h"
#include "app/headless.h"

namespace murattal::testing {
namespace {

TEST(AppInput, MessageOnScreenTakesTheTapsUntilOk) {
  Harness h;
  h.to_main_menu();
  h.sim.show_message("first");
  h.sim.show_message("second");
  h.tap(300, 400);  // the all-songs button, under the dialog
  EXPECT_EQ(h.m().state, Screen::main);
  auto platform = dump_app(h.app, h.sim)["platform"];
  EXPECT_EQ(platform["message_open"], "first");

  h.sim.message_ok();
  h.frames(1);
  EXPECT_EQ(dump_app(h.app, h.sim)["platform"]["message_open"], "second");
  h.sim.message_ok();
  h.tap(300, 400);  // down in the closing frame: no touch; the release alone is no tap
  EXPECT_EQ(h.m().state, Screen::main);
  platform = dump_app(h.app, h.sim)["platform"];
  EXPECT_EQ(platform["message_open"], nullptr);
  EXPECT_EQ(platform["messages"], nlohmann::json::array({"first", "second"}));

  h.tap(300, 400);
  EXPECT_EQ(h.m().state, Screen::all_song);
}

TEST(AppInput, HeadlessCommandsForWheelKeysAndTheDialog) {
  struct Case {
    std::string script;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // At rest at the top of the main menu's list: a wheel step of 100 moves it
      // down and the spring takes a fifth back in the same frame.
      {"frames 600\nexpect main.ysli 0\nwheel 100\nframes 1\nexpect main.ysli 80\n"
       "expect main.verifica true\nframes 1\nexpect main.ysli 64\n",
       0, ""},
      {"frames 600\nwheel -40.5\nframes 1\nexpect main.ysli -32.4\n", 0, ""},
      {"frames 1\nkey escape\nkey space\nkey media-play\nkey media-next\nkey media-prev\nkey return\n"
       "key backspace\nmessage-ok\nframes 1\nexpect platform.message_open null\n",
       0, ""},
      {"key tab\n", 2,
       "line 1: key takes one of: escape, space, media-play, media-next, media-prev, return, backspace, "
       "speed-up, speed-down, sleep, continuous, left, right\n"},
      {"key\n", 2,
       "line 1: key takes one of: escape, space, media-play, media-next, media-prev, return, backspace, "
       "speed-up, speed-down, sleep, continuous, left, right\n"},
      {"wheel\n", 2, "line 1: wheel takes 1 argument(s)\n"},
      {"wheel down\n", 2, "line 1: not a number: down\n"},
      {"message-ok now\n", 2, "line 1: message-ok takes 0 argument(s)\n"},
  };
  for (const Case& c : cases) {
    const ScriptRun r = run_script(c.script);
    EXPECT_EQ(r.status, c.status) << c.script << r.err;
    EXPECT_EQ(r.err, c.err) << c.script;
  }
}

TEST(AppInput, SpaceTypesWhileTheKeyboardIsUpAndIsAKeyOtherwise) {
  Harness h;
  h.to_main_menu();
  h.sim.press_key(kKeySpace);
  h.frames(1);
  EXPECT_EQ(h.sim.keyboard().typed_text(), "");
  h.sim.keyboard().raise();
  h.sim.type("ال");
  h.sim.press_key(kKeySpace);
  h.sim.type("ف");
  h.frames(1);
  EXPECT_EQ(h.sim.keyboard().typed_text(), "ال ف");
  EXPECT_FALSE(h.sim.keyboard().pressed(Key::space));
}

}  // namespace
}  // namespace murattal::testing
