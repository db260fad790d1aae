// The changed region between two draw lists, checked with no renderer at all:
// items stand for the rectangles they name, mapped through the letterbox.

#include "platform/sdl/damage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/draw_list.h"
#include "platform/sdl/canvas_map.h"

namespace murattal {
namespace {

// An item covers its corners' rectangle in output pixels; a transparent one draws nothing.
PixelArea rect_pixels(const Letterbox& box, const DrawItem& d) {
  if (d.alpha <= 0) return {};
  // The corners may come in either order, so the smaller one becomes the left or top edge. Edges
  // stay fractional here; the expected regions show find_damage widening them to whole pixels.
  return {box.offset_x + std::min(d.x, d.x2) * box.scale, box.offset_y + std::min(d.y, d.y2) * box.scale,
          box.offset_x + std::max(d.x, d.x2) * box.scale, box.offset_y + std::max(d.y, d.y2) * box.scale};
}

DrawList list_of(const std::vector<DrawItem>& items) {
  DrawList list;
  // Copies the items as rectangles only, so an item of another kind would lose its meaning here.
  for (const DrawItem& d : items) list.rect(d.x, d.y, d.x2, d.y2, d.color, d.alpha);
  return list;
}

// A rectangle item as the draw list itself makes it.
DrawItem rect(float x1, float y1, float x2, float y2, Color color = kWhite, float alpha = 1) {
  // Going through the list gives the item the same fields that list_of produces later, so equal
  // arguments compare as equal items.
  DrawList list;
  list.rect(x1, y1, x2, y2, color, alpha);
  return list.items().back();
}

TEST(DamageTest, TheRegionCoversTheItemsThatDifferOldAndNew) {
  const DrawItem back = rect(0, 0, 720, 1280, Color{10, 20, 40});
  // The row, icon and bar lie apart, so a region that wrongly takes in an unchanged one shows up
  // as a wrong rectangle.
  const DrawItem row = rect(100, 100, 200, 150);
  const DrawItem icon = rect(300, 400, 350, 480);
  const DrawItem bar = rect(500, 1000, 600, 1100);
  const Letterbox one = fit_canvas(720, 1280);
  const Letterbox half = fit_canvas(401, 640);  // scale 0.5, canvas from x = 20.5, rounded to 21
  // An empty region with whole false means nothing to redraw; with whole true the entire canvas is
  // redrawn and the region stays empty.
  struct Case {
    const char* what;
    std::vector<DrawItem> drawn, next;
    Letterbox box;
    PixelRect region;
    bool whole = false;
  };
  // The region is the union of the old and new bounds between the common start and the common end.
  // A moved row spans 100 to 220 by 100 to 170, hence 120 x 70. With a repeated item dropped, the
  // shared end must not count the row already matched at the start, or the change would vanish. In
  // the half-scale box the row's 100 to 200 maps to 70.5 to 120.5 and widens to 70 to 121, hence a
  // width of 51. Exactly half the canvas still gives a region; only more than half makes it whole.
  const std::vector<Case> cases{
      {"the same list", {back, row, icon}, {back, row, icon}, one, {}},
      {"two empty lists", {}, {}, one, {}},
      {"a first frame of small items", {}, {row}, one, {100, 100, 100, 50}},
      {"an item moves: where it was and where it is", {back, row, icon}, {back, rect(120, 110, 220, 170), icon}, one,
       {100, 100, 120, 70}},
      {"an item added on top", {back, row}, {back, row, icon}, one, {300, 400, 50, 80}},
      {"the last item removed", {back, row, icon}, {back, row}, one, {300, 400, 50, 80}},
      {"a middle item removed", {back, row, icon, bar}, {back, row, bar}, one, {300, 400, 50, 80}},
      {"a repeated item dropped", {back, row, row}, {back, row}, one, {100, 100, 100, 50}},
      {"a repeated item added", {back, row}, {back, row, row}, one, {100, 100, 100, 50}},
      {"two items swap places", {back, row, icon}, {back, icon, row}, one, {100, 100, 250, 380}},
      {"only a colour changes", {back, row}, {back, rect(100, 100, 200, 150, kRed)}, one, {100, 100, 100, 50}},
      {"a change over half the canvas", {back, row}, {rect(0, 0, 720, 1280, kBlack), row}, one, {}, true},
      {"a change of exactly half the canvas", {back}, {back, rect(0, 0, 720, 640)}, one, {0, 0, 720, 640}},
      {"fractional edges widen to whole pixels", {back}, {back, rect(10.2f, 20.7f, 30.5f, 40.1f)}, one,
       {10, 20, 21, 21}},
      {"corners given in any order", {back}, {back, rect(200, 150, 100, 100)}, one, {100, 100, 100, 50}},
      {"a changed item that draws nothing", {back}, {back, rect(100, 100, 200, 150, kWhite, 0)}, one, {}},
      {"cut to the canvas", {back}, {back, rect(-50, 1200, 100, 1400)}, one, {0, 1200, 100, 80}},
      {"wholly off the canvas", {back}, {back, rect(800, 100, 900, 200)}, one, {}},
      {"scaled into a letterbox", {back}, {back, row}, half, {70, 50, 51, 25}},
      {"cut at the letterbox bar", {back}, {back, rect(-100, 100, 100, 200)}, half, {21, 50, 50, 50}},
      {"within the bar only", {back}, {back, rect(-40, 100, -2, 200)}, half, {}},
      {"over half the letterboxed canvas", {back}, {back, rect(0, 0, 720, 700)}, half, {}, true},
      {"under half the letterboxed canvas", {back}, {back, rect(0, 0, 720, 600)}, half, {21, 0, 360, 300}},
  };
  for (const Case& c : cases) {
    // The bounds function closes over the same letterbox that find_damage receives; with different
    // ones the items and the canvas cut would not line up.
    const Damage d = find_damage(list_of(c.drawn), list_of(c.next), c.box,
                                 [&](const DrawItem& item) { return rect_pixels(c.box, item); });
    EXPECT_EQ(d.whole, c.whole) << c.what;
    EXPECT_EQ(d.region, c.region) << c.what << ": got " << d.region.x << "," << d.region.y << " " << d.region.w
                                  << "x" << d.region.h;
  }
}

// The bounds are asked only of items between the common start and end, so an
// unchanged long list costs no layout of its text.
TEST(DamageTest, OnlyTheItemsThatDifferAreMeasured) {
  DrawList drawn, next;
  for (int i = 0; i < 50; ++i) {
    const float y = static_cast<float>(i) * 20;
    drawn.rect(0, y, 100, y + 10, kWhite);
    // Only item 25 differs, by colour alone, so 25 items match at the start and 24 at the end.
    next.rect(0, y, 100, y + 10, i == 25 ? kRed : kWhite);
  }
  const Letterbox box = fit_canvas(720, 1280);
  std::vector<float> measured;
  const Damage d = find_damage(drawn, next, box, [&](const DrawItem& item) {
    // Recording y on each call checks both how many items are measured and which ones; item 25
    // sits at 25 * 20 = 500.
    measured.push_back(item.y);
    return rect_pixels(box, item);
  });
  EXPECT_EQ(measured, (std::vector<float>{500, 500})) << "the old and the new item 25";
  // At scale 1 the item's own 100 x 10 rectangle is the whole region, as only its colour changed.
  EXPECT_EQ(d.region, (PixelRect{0, 500, 100, 10}));
}

}  // namespace
}  // namespace murattal
