// The screens of the main scene, immediate mode: each draws its controls and
// acts on released taps in the same frame draw.
#pragma once

#include <string>

namespace murattal {

class App;
struct MainApp;

// Shared pieces of every screen but the player.
void draw_overlay(App& app, const MainApp& m, float extra_alpha = 0);
void draw_header(App& app, const MainApp& m, const std::string& title, float title_y = 100,
                 float title_scale = 1);
void fade_in_music(MainApp& m);

// "main": the main menu.
void menu_scr_screen(App& app, MainApp& m);
// A state whose screen is not built yet: overlay, header, title and back control.
void unbuilt_screen(App& app, MainApp& m);

}  // namespace murattal
