// A whole app on the simulated platform, driven frame by frame from a test.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/dump.h"
#include "app/headless.h"
#include "platform/sim/sim_platform.h"
#include "screens/screen_table.h"
#include "test_util.h"

namespace murattal {
// Screen states and list filters print as the dump shows them.
inline std::ostream& operator<<(std::ostream& os, Screen s) { return os << '"' << screen_name(s) << '"'; }
inline std::ostream& operator<<(std::ostream& os, ListFilter f) { return os << '"' << list_filter_name(f) << '"'; }
}  // namespace murattal

namespace murattal::testing {

using test::fixture;
using TempFolder = test::TempDir;

// A headless script run through the binary's own runner: exit status and output.
struct ScriptRun {
  int status;
  std::string out, err;
};

inline ScriptRun run_script(const std::string& script, const HeadlessOptions& options = {}) {
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = run_headless_script(in, options, nullptr, out, err);
  return {status, out.str(), err.str()};
}

struct Harness {
  explicit Harness(OsType os = OsType::linux, bool online = false, const std::filesystem::path* dir = nullptr)
      : sim(os, online, 1700000000), app(sim, dir ? *dir : folder.path()) {}

  void frames(int n) {
    for (int k = 0; k < n; ++k) {
      sim.begin_frame();
      app.run_frame();
      sim.end_frame();
    }
  }
  void tap(float x, float y) {
    sim.touch_down(x, y);
    frames(1);
    sim.touch_up();
    frames(1);
  }
  // A touch that goes down at (x, y_from), moves to (x, y_to) in the next frame
  // and is released there in the frame after: three frames.
  void drag(float x, float y_from, float y_to) {
    sim.touch_down(x, y_from);
    frames(1);
    sim.touch_move(x, y_to);
    frames(1);
    sim.touch_up();
    frames(1);
  }
  // Runs the splash wait of the desktop build to the main scene.
  void to_main_menu() {
    frames(161);
    ASSERT_EQ(app.scene, Scene::main);
  }
  MainApp& m() { return *app.main; }
  int count_calls(const std::string& call) {
    int n = 0;
    for (const auto& c : sim.sdk().calls) n += c == call;
    return n;
  }
  const std::filesystem::path& dir() const { return app.workdir(); }

  TempFolder folder;
  SimPlatform sim;
  App app;
};

// What a frame drew: the first item pred accepts, or null.
template <class Pred>
const DrawItem* find_drawn(const DrawList& d, Pred pred) {
  for (const DrawItem& it : d.items())
    if (pred(it)) return &it;
  return nullptr;
}
inline const DrawItem* find_text(const DrawList& d, const std::string& text) {
  return find_drawn(d, [&](const DrawItem& it) { return it.op == DrawItem::Op::text && it.text == text; });
}
inline const DrawItem* text_at(const DrawList& d, float x, float y) {
  return find_drawn(d, [&](const DrawItem& it) { return it.op == DrawItem::Op::text && it.x == x && it.y == y; });
}
inline const DrawItem* image_at(const DrawList& d, const std::string& name, float x) {
  return find_drawn(d, [&](const DrawItem& it) { return it.op == DrawItem::Op::image && it.name == name && it.x == x; });
}

}  // namespace murattal::testing
