// Where the data folder is: the XDG rules, with every way the environment can
// be unset, empty or relative.
#include "app/workdir.h"

#include <gtest/gtest.h>

namespace murattal {
namespace {

TEST(DataFolder, FollowsTheXdgRulesAndNeverTheCurrentDirectory) {
  struct Case {
    const char* xdg_data_home;
    const char* home;
    const char* passwd_home;
    const char* folder;  // nullptr: none, the app says so and exits
  };
  const Case cases[] = {
      {"/data", "/home/u", "/home/p", "/data/murattal"},
      {nullptr, "/home/u", "/home/p", "/home/u/.local/share/murattal"},
      {"", "/home/u", "/home/p", "/home/u/.local/share/murattal"},
      {"rel/data", "/home/u", "/home/p", "/home/u/.local/share/murattal"},  // a relative value is ignored
      {nullptr, nullptr, "/home/p", "/home/p/.local/share/murattal"},      // no HOME: the password database
      {nullptr, "", "/home/p", "/home/p/.local/share/murattal"},
      {nullptr, "relative", "/home/p", "/home/p/.local/share/murattal"},
      {"rel", nullptr, nullptr, nullptr},
      {nullptr, ".", "", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = xdg_data_folder(c.xdg_data_home, c.home, c.passwd_home);
    const std::string what = std::string(c.xdg_data_home ? c.xdg_data_home : "(unset)") + " " +
                             (c.home ? c.home : "(unset)") + " " + (c.passwd_home ? c.passwd_home : "(none)");
    if (c.folder == nullptr) {
      EXPECT_FALSE(got) << what;
    } else {
      EXPECT_EQ(got.value_or("<none>"), std::filesystem::path(c.folder)) << what;
    }
  }
}

}  // namespace
}  // namespace murattal
