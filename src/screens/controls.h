// The controls every screen shares: hit boxes, the back control, the overlay and
// header, the main menu's buttons, the clock with the network indicator. Each
// control is rectangle, hit test, draw, act, in that order.
#pragma once

#include <string>

#include "screens/ui.h"

namespace murattal {

struct Box {
  float x1, y1, x2, y2;
};

// The pointer lies strictly inside the box.
bool over(const Ui& ui, const Box& b);
// A released tap inside the box (where the finger lifted counts).
bool tapped(const Ui& ui, const Box& b);
// A released tap inside the box with the list still: for controls on or above a list.
bool list_tapped(const Ui& ui, const Box& b);
// The box reaching half units around (x, y) on every side.
constexpr Box around(float x, float y, float half) { return {x - half, y - half, x + half, y + half}; }

// Where the back control stands in every header.
inline constexpr float kBackX = 67, kBackY = 110;
// The header's controls over a list show only while the list is at or near its top.
inline constexpr double kHeaderControlsShown = 367;

// The back image at (x, y); true on a released tap in the box 50 around it, or
// on this frame's Escape when no control has taken it yet. The screen then acts,
// mostly through go_back (screen_table.h).
bool back_pressed(Ui& ui, float x, float y);

// The interface overlay at opacity app_alpha (+ extra on the player).
void draw_overlay(Ui& ui, float extra_alpha = 0);
// The header image and its two lines: appTitle, and the drawn screen's title
// from its table entry, when it has one.
void draw_header(Ui& ui);
// The header lines alone, for screens that draw the header image earlier.
void draw_header_lines(Ui& ui);
// The fade-in of the player's picture, shared by several screens; the picture
// moves until it is whole.
void fade_in_music(Ui& ui);
// The time of day at (580, 20) in the number font and the network indicator at (500, 10).
void clock_and_network(Ui& ui);

// Row k of a group list: from y 186 + 110 k plus the scroll offset, 105 high,
// across the canvas. A released tap on it with the list still; with the lowest
// tap rule, not while the row stands more than 30 above its resting place.
bool group_row_tapped(const Ui& ui, int k, bool lowest_tap_rule);
// The row's background and icon in their chosen look or not, and its label.
void draw_group_row(Ui& ui, int k, const std::string& label, bool chosen);

// A main-menu list button: a black rounded box with its icon and title; true on
// a released tap inside it.
bool list_button(Ui& ui, const Box& b, int icon, const std::string& title);
// A bottom-bar icon: frame 0, and frame 1 over it under the pointer; true on a
// released tap inside it.
bool bar_icon(Ui& ui, const char* image, const Box& b);

}  // namespace murattal
