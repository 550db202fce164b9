// Screen effects of the shell: the copy of the current frame, the ten-frame cross-fade of every scene change,
// the blurred backdrop of the menu's pop-up and the dimmer behind dialogs.
#pragma once

#include <functional>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

// A copy of the main render target (display_w × display_h, origin at its centre), queued for release.
sprite_ref screen_to_sprite(engine::world& w);
// A blurred copy of the frame, w pixels wide, origin top-left; not queued (its owner releases it).
sprite_ref get_blur_back(engine::world& w, int width);
// Registers the shell's shaders (shd_hrz_blur) on the renderer.
void register_shell_shaders(engine::world& w);
// One pass of shd_hrz_blur along (sx, sy) (a step in texture coordinates) from src into dst (made src's size):
// the pixels drawing src at its own size, unblended and filtered, through the shader into dst would give.
void blur_pass(const engine::gfx::pixmap& src, engine::gfx::pixmap& dst, float sx, float sy);

class obj_swap_room : public engine::entity {
 public:
  int type = 0;
  double pos = 0;
  double anim_sped = 0.1;

  void on_create() override;
  void start_transition();  // hook 0
  void end_transition();    // hook 1
  void on_draw() override {}
  void on_post_draw() override;
  void on_destroy() override;

 private:
  sprite_ref capture_;
};

// Covers the whole view behind the pop-up: it takes every tap the pop-up's buttons do not (nothing it hides can
// be pressed through it), and the Back key, which closes the pop-up.
class obj_blur : public mtObj, public back_key_taker {
 public:
  sprite_ref spr_back_blur;
  // Taps on entities that these accept go through to them (the pop-up's buttons).
  std::vector<std::function<bool(const engine::entity&)>> collision_objects;
  // Set by the menu: switches the touches of its previews, and closes its pop-ups.
  std::function<void(bool)> set_previews_enabled;
  std::function<void()> close_popups;

  void on_create() override;
  void on_press_anywhere() override;
  void on_timer(int n) override;
  void on_scene_end() override { instance_destroy(); }
  void on_destroy() override;
  void on_draw() override;
  void on_back_key() override;
  // The whole view is its area.
  bool mt_hit(double px, double py) const override;
};

class obj_screen_locker : public mtObj {
 public:
  engine::handle<engine::entity> obj;
  int ev = 0;

  void on_create() override;
  void on_press() override;
  void on_draw() override;
  bool mt_hit(double px, double py) const override;
};

}  // namespace game
