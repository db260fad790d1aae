// Finding the art folder from the executable's place: installed first, then the
// nearest folder upwards holding assets/images; the current directory never counts.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/sdl/assets.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "murattal_assets_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = fs::path(tmpl).lexically_normal();
  }
  void TearDown() override { fs::remove_all(root_); }
  void make(const fs::path& rel) { fs::create_directories(root_ / rel); }
  fs::path root_;
};

TEST_F(AssetsTest, LayoutsFindTheRightFolder) {
  struct Case {
    const char* name;
    std::vector<const char*> dirs;
    const char* exe;
    const char* want;  // relative to the root, "" for none
  };
  const std::vector<Case> cases{
      {"build tree", {"repo/assets/images", "repo/build/sdl"}, "repo/build/sdl/murattal", "repo/assets"},
      {"next to the executable", {"app/assets/images"}, "app/murattal", "app/assets"},
      {"installed wins over a tree above",
       {"prefix/share/murattal/images", "prefix/bin", "assets/images"}, "prefix/bin/murattal", "prefix/share/murattal"},
      {"nearest tree wins", {"a/assets/images", "a/b/assets/images", "a/b/c"}, "a/b/c/murattal", "a/b/assets"},
      {"assets without images", {"x/assets", "x/bin"}, "x/bin/murattal", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fs::path case_root = root_ / k.name;
    for (const char* d : k.dirs) fs::create_directories(case_root / d);
    fs::path got = find_assets_dir_from(case_root / k.exe);
    if (*k.want == 0) {
      // A stray assets/images in a parent of the temporary folder would be found; none is expected there.
      EXPECT_TRUE(got.empty() || !got.string().starts_with(case_root.string())) << got;
    } else {
      EXPECT_EQ(got, (case_root / k.want).lexically_normal());
    }
  }
}

TEST_F(AssetsTest, CurrentDirectoryIsNotLookedAt) {
  make("cwd/assets/images");
  make("elsewhere/bin");
  fs::path before = fs::current_path();
  fs::current_path(root_ / "cwd");
  fs::path got = find_assets_dir_from(root_ / "elsewhere/bin/murattal");
  fs::current_path(before);
  EXPECT_NE(got, root_ / "cwd/assets");
}

}  // namespace
}  // namespace murattal
