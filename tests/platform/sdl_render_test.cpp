// Offscreen rendering through render_png: the pixels of rectangles, the place of
// aligned and scaled text, and art drawn with origin, scale, tint and opacity.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sdl/offscreen.h"
#include "shot.h"
#include "store/notice_sink.h"
#include "text/utf8.h"

namespace murattal {
namespace {

namespace fs = std::filesystem;

class OffscreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "murattal_render_XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ / "assets" / "images");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A plain white square as the art file for name_frame.
  void write_square_svg(const std::string& file_stem) {
    std::ofstream(dir_ / "assets" / "images" / (file_stem + ".svg"))
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
        << R"(<rect x="0" y="0" width="100" height="100" fill="#ffffff"/></svg>)";
  }

  std::unique_ptr<Shot> render(const DrawList& list, const std::vector<std::string>& messages = {}) {
    fs::path png = dir_ / "shot.png";
    EXPECT_TRUE(render_png(list, png.string(), dir_ / "assets", messages));
    auto shot = std::make_unique<Shot>(png);
    EXPECT_TRUE(shot->ok());
    return shot;
  }

  fs::path dir_;
};

void expect_near(Rgb got, Rgb want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

TEST_F(OffscreenTest, RectanglesFillOutlineAndBlend) {
  struct Probe {
    int x, y;
    Rgb want;
  };
  struct Case {
    const char* name;
    DrawItem::Op op;
    bool outline;
    float alpha;
    std::vector<Probe> probes;
  };
  const Rgb c{10, 200, 30}, black{0, 0, 0}, half{5, 100, 15};
  // Every case draws from (100, 100) to (300, 200) over black.
  const std::vector<Case> cases{
      {"filled rect", DrawItem::Op::rect, false, 1, {{200, 150, c}, {101, 101, c}, {298, 198, c}, {98, 150, black}, {200, 203, black}}},
      {"half-opaque rect", DrawItem::Op::rect, false, 0.5f, {{200, 150, half}}},
      {"outlined rect", DrawItem::Op::rect, true, 1, {{200, 150, black}, {200, 100, c}, {100, 150, c}, {299, 150, c}}},
      {"rounded rect", DrawItem::Op::roundrect, false, 1, {{200, 150, c}, {101, 150, c}, {200, 101, c}, {101, 101, black}, {298, 198, black}}},
      {"outlined rounded rect", DrawItem::Op::roundrect, true, 1, {{200, 150, black}, {100, 150, c}, {200, 100, c}, {101, 101, black}}},
  };
  for (const Case& k : cases) {
    DrawList list;
    if (k.op == DrawItem::Op::rect) {
      list.rect(100, 100, 300, 200, Color{10, 200, 30}, k.alpha, k.outline);
    } else {
      list.roundrect(100, 100, 300, 200, Color{10, 200, 30}, k.alpha, k.outline);
    }
    auto shot = render(list);
    for (const Probe& p : k.probes)
      expect_near(shot->at(p.x, p.y), p.want, 3, std::string(k.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
}

TEST_F(OffscreenTest, TextInkSitsWhereItsAlignmentPutsIt) {
  // Shaped "الفاتحة" in visual order, and a Latin word: both font roles.
  const std::string arabic = utf8_encode(U"\uFE94\uFEA4\uFE97\uFE8E\uFED4\uFEDF\uFE8D");
  struct Case {
    std::string text;
    HAlign h;
    VAlign v;
    float x, y;
  };
  const std::vector<Case> cases{
      {arabic, HAlign::right, VAlign::middle, 600, 400},
      {arabic, HAlign::left, VAlign::top, 100, 300},
      {"Hello", HAlign::center, VAlign::bottom, 360, 900},
      {"Hello", HAlign::right, VAlign::middle, 500, 640},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text + " at " + std::to_string(k.x) + "," + std::to_string(k.y));
    DrawList list;
    list.text(k.text, k.x, k.y, k.h, k.v);
    auto box = render(list)->ink();
    ASSERT_GE(box[2], box[0]) << "no ink";
    const float ink_w = static_cast<float>(box[2] - box[0]), ink_h = static_cast<float>(box[3] - box[1]);
    EXPECT_GT(ink_w, 40);
    EXPECT_GT(ink_h, 15);
    EXPECT_LT(ink_h, 80);  // one line at about 40 units
    switch (k.h) {
      case HAlign::left: EXPECT_NEAR(box[0], k.x, 6); break;
      case HAlign::right: EXPECT_NEAR(box[2], k.x, 6); break;
      case HAlign::center: EXPECT_NEAR((box[0] + box[2]) / 2.0, k.x, 6); break;
    }
    switch (k.v) {
      case VAlign::top:
        EXPECT_GE(box[1], k.y);
        EXPECT_LT(box[1], k.y + 40);
        break;
      case VAlign::middle: EXPECT_NEAR((box[1] + box[3]) / 2.0, k.y, 12); break;
      case VAlign::bottom:
        EXPECT_LE(box[3], k.y);
        EXPECT_GT(box[3], k.y - 40);
        break;
    }
  }
}

TEST_F(OffscreenTest, TextScalesPerAxisAboutItsAnchor) {
  auto ink_of = [&](float xs, float ys) {
    DrawList list;
    list.text("Hello", 600, 640, HAlign::right, VAlign::middle, xs, ys);
    return render(list)->ink();
  };
  auto one = ink_of(1, 1), wide = ink_of(2, 1), tall = ink_of(1, 2);
  const double w1 = one[2] - one[0], h1 = one[3] - one[1];
  EXPECT_NEAR(wide[2], 600, 8);  // the right end stays at the anchor
  EXPECT_NEAR((wide[2] - wide[0]) / w1, 2.0, 0.1);
  EXPECT_NEAR((wide[3] - wide[1]) / h1, 1.0, 0.1);
  EXPECT_NEAR((tall[3] - tall[1]) / h1, 2.0, 0.15);
  EXPECT_NEAR((tall[1] + tall[3]) / 2.0, (one[1] + one[3]) / 2.0, 12);  // still centred on y
}

TEST_F(OffscreenTest, CarriageReturnAndUnknownCharactersDrawNothing) {
  DrawList plain, with_cr;
  plain.text("Hello", 100, 640, HAlign::left, VAlign::middle);
  with_cr.text("Hel\rlo", 100, 640, HAlign::left, VAlign::middle);
  EXPECT_EQ(render(plain)->ink(), render(with_cr)->ink());
}

TEST_F(OffscreenTest, ImagesUseOriginScaleTintAndOpacity) {
  // back_spr is 100 x 100 with its origin at its centre.
  write_square_svg("back_spr_0");
  struct Probe {
    int x, y;
    Rgb want;
  };
  struct Case {
    const char* name;
    float xs, ys, alpha;
    Color tint;
    std::vector<Probe> probes;
  };
  const Rgb red{255, 0, 0}, black{0, 0, 0};
  const std::vector<Case> cases{
      {"plain", 1, 1, 1, kWhite, {{360, 640, {255, 255, 255}}, {313, 593, {255, 255, 255}}, {305, 640, black}, {415, 640, black}}},
      {"tinted", 1, 1, 1, kRed, {{360, 640, red}, {400, 680, red}}},
      {"half opaque", 1, 1, 0.5f, Color{0, 255, 0}, {{360, 640, {0, 128, 0}}}},
      {"half opaque untinted", 1, 1, 0.5f, kWhite, {{360, 640, {128, 128, 128}}, {305, 640, black}}},
      {"faded and mirrored", -1, 1, 0.25f, kWhite, {{320, 640, {64, 64, 64}}, {420, 640, black}}},
      {"wide about the origin", 2, 1, 1, kRed, {{265, 640, red}, {455, 640, red}, {360, 700, black}}},
      {"mirrored", -1, 1, 1, kRed, {{320, 640, red}, {400, 640, red}, {420, 640, black}}},
      {"flat", 1, 0, 1, kRed, {{360, 640, black}}},
  };
  for (const Case& k : cases) {
    DrawList list;
    list.image("back_spr", 0, 360, 640, k.xs, k.ys, k.alpha, k.tint);
    auto shot = render(list);
    for (const Probe& p : k.probes)
      expect_near(shot->at(p.x, p.y), p.want, 4, std::string(k.name) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
}

TEST_F(OffscreenTest, MirroredImagesFlipTheirContentAboutTheOrigin) {
  // Art whose left half is white and right half empty, one centred on its origin
  // (next_spr, 100 x 100) and one with its origin at the top-left (search_spr, 120 x 114).
  auto write_left_half = [&](const std::string& stem, int w, int h) {
    std::ofstream(dir_ / "assets" / "images" / (stem + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 "
        << w << " " << h << "\"><rect x=\"0\" y=\"0\" width=\"" << w / 2 << "\" height=\"" << h
        << "\" fill=\"#ffffff\"/></svg>";
  };
  write_left_half("next_spr_0", 100, 100);
  write_left_half("search_spr_0", 120, 114);
  struct Case {
    const char* name;
    float xs, ys;
    std::array<int, 4> ink;  // x0, y0, x1, y1 inclusive
  };
  // next_spr at (360, 640), search_spr at (300, 400).
  const std::vector<Case> cases{
      {"next_spr", 1, 1, {310, 590, 359, 689}},
      {"next_spr", -1, 1, {360, 590, 409, 689}},
      {"next_spr", -1, -1, {360, 590, 409, 689}},
      {"next_spr", -2, 1, {360, 590, 459, 689}},
      {"search_spr", 1, 1, {300, 400, 359, 513}},
      {"search_spr", -1, 1, {240, 400, 299, 513}},
      {"search_spr", 1, -1, {300, 286, 359, 399}},
  };
  for (const Case& k : cases) {
    DrawList list;
    const bool centred = std::string(k.name) == "next_spr";
    list.image(k.name, 0, centred ? 360 : 300, centred ? 640 : 400, k.xs, k.ys);
    auto box = render(list)->ink();
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(box[i], k.ink[i], 1) << k.name << " at scale " << k.xs << ", " << k.ys << ", edge " << i;
  }
}

TEST_F(OffscreenTest, FramesWrapAndMissingArtDrawsNothing) {
  write_square_svg("main_icon_spr_1");  // main_icon_spr has 4 frames, origin at its centre
  DrawList list;
  list.image("main_icon_spr", 5, 200, 300);  // frame 5 is frame 1
  list.image("main_icon_spr", 2, 500, 300);  // no file
  list.image("no_such_art", 0, 360, 900);
  auto shot = render(list);
  expect_near(shot->at(200, 300), {255, 255, 255}, 3, "frame 5");
  auto box = shot->ink();
  EXPECT_LT(box[2], 300) << "only the first image has ink";
  EXPECT_LT(box[3], 400);
}

TEST_F(OffscreenTest, MessageDialogDimsTheFrameAndShowsAPanel) {
  DrawList list;
  list.rect(0, 0, 720, 1280, kWhite);
  auto plain = render(list);
  auto dialog = render(list, {"خطا في التنزيل"});
  expect_near(plain->at(10, 10), {255, 255, 255}, 1, "no dialog");
  const Rgb dimmed = dialog->at(10, 10);
  EXPECT_LT(dimmed.r, 160);
  EXPECT_GT(dimmed.r, 60);
  // The panel at the centre of the canvas is dark, not the dimmed white.
  EXPECT_LT(dialog->at(90, 640).r, 60);
}

// The white ink of a dialog's text, line by line (the OK control's label last):
// for each line, its width and the count of its white pixels.
std::vector<std::array<int, 2>> white_lines(const Shot& shot) {
  std::vector<std::array<int, 2>> lines;
  int x0 = 720, x1 = -1, count = 0;
  for (int y = 0; y < 1280; ++y) {
    int row = 0;
    for (int x = 70; x < 650; ++x) {
      const Rgb c = shot.at(x, y);
      if (std::min({c.r, c.g, c.b}) <= 230) continue;
      ++row;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
    }
    count += row;
    if (row == 0 && count > 0) {
      lines.push_back({x1 - x0 + 1, count});
      x0 = 720, x1 = -1, count = 0;
    }
  }
  return lines;
}

// A notice names its files after an Arabic lead: each name is drawn in letters,
// as it is in a message of its own, not as the Arabic font's empty boxes.
TEST_F(OffscreenTest, MessageDialogDrawsAFilesNameInLetters) {
  DrawList list;
  const std::string name = "/home/u/.local/share/murattal/resume.file.bad";
  const auto alone = white_lines(*render(list, {name}));
  const auto notice = white_lines(*render(list, notice_messages({{NoticeKind::set_aside, name}})));
  ASSERT_GE(alone.size(), 2u);
  ASSERT_GT(notice.size(), alone.size());
  // The name's lines come last before the OK label, as they do alone.
  for (std::size_t k = 2; k <= alone.size(); ++k) {
    const auto& want = alone[alone.size() - k];
    const auto& got = notice[notice.size() - k];
    EXPECT_NEAR(got[0], want[0], 2) << "the width of the name's line " << k - 1 << " from the end";
    EXPECT_NEAR(got[1], want[1], want[1] / 20) << "its white pixels";
  }
}

}  // namespace
}  // namespace murattal
