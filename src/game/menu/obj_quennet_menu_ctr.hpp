// The animal menu's controller: the menu picture, the sixteen previews built at every entry, and the cycle
// that brings one animal at a time to life (5 seconds plus the rest of its loop, the next one a second later).
// Not here: dressing and rendering a preview, its tap (obj_quennet_preview_animal); the scene's creation step
// (menu_scene.hpp).
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/menu/obj_quennet_preview_animal.hpp"

namespace game {

class obj_quennet_menu_ctr : public engine::entity {
 public:
  std::string main_menu_folder = "coloring_animal/";
  std::string animation_folder = "coloring_animal/animals/";
  std::string sub_menu_folder = "coloring_animal/sub_menu/";
  std::string prev_animed_animal;
  sprite_ref spr_background;
  int counter_process_slots = 0;  // makes every part picture's cache name unique
  std::vector<engine::handle<obj_quennet_preview_animal>> previews;  // in menu-table order

  // The menu picture as the last frame drew it (it is opaque and covers the whole frame), laid again while
  // nothing it depends on has changed instead of filtering the magnified picture every frame.
  engine::gfx::backdrop_copy background;

  // Previews whose still picture is missing or out of date, rendered one a frame; empty once the menu shows
  // every animal as it is now.
  std::vector<engine::handle<obj_quennet_preview_animal>> out_of_date;

  void on_create() override;
  void on_step() override;
  // Dresses the preview, renders its still picture (in place of the one it showed) and lets the dressing go.
  void render_still(obj_quennet_preview_animal& p);
  void on_destroy() override;
  void on_timer(int n) override;
  void on_draw() override;

  // Timer 0: one animal, never the last one nor one alive now, comes to life.
  void bring_one_to_life();
};

}  // namespace game
