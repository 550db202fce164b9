// Sticker dragging: the chosen sticker item makes a copy under the finger (and lets the touch pool run once
// more so the copy takes this very press); the copy follows the finger inside the drop area and, where the
// finger lifts, is logged, marks the dots it covers and is stamped into the canvas's paint layer.
#include "game/tools/obj_vemba_drag_sticker.hpp"

#include <algorithm>
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_panel.hpp"

namespace game {

drop_area sticker_drop_area(const engine::world& w) {
  const game_globals& g = G(w);
  return {g.view_x, g.view_y + 85, g.view_x + g.game_width - 240, g.view_y + g.game_height};
}

void obj_vemba_color_brush::create_drag_sticker() {
  engine::world& wd = w();
  if (!picker) return;
  if (picker->drag_sticker) picker->drag_sticker->instance_destroy();
  const double tx = mt_mouse_x, ty = mt_mouse_y;
  // 0 on either axis: the touch has no position yet.
  if (!sticker_drop_area(wd).contains(tx, ty) || tx == 0 || ty == 0) return;
  auto s = wd.instance_create<obj_vemba_drag_sticker>(tx, ty);
  s->spr_sticker = spr_item;
  s->image.sprite = spr_item.image;
  s->picker = picker;
  picker->drag_sticker = s;
  // The sticker lies under the finger: a second pass hands it this very press, so it is held at once.
  if (auto pool = wd.first<obj_mtPool>()) pool->input_pass();
  if (s && picker) s->depth = picker->depth + 1;
}

void obj_vemba_drag_sticker::on_create() {
  mtObj::on_create();
  mt_global = false;
}

void obj_vemba_drag_sticker::follow_touch() {
  const drop_area a = sticker_drop_area(w());
  const double hw = sprite_w(w(), spr_sticker) * std::abs(image_xscale) / 2;
  const double hh = sprite_h(w(), spr_sticker) * std::abs(image_yscale) / 2;
  // The whole sticker stays inside the drop area (a sticker wider than the area sits at its left/top edge).
  x = std::max(a.x1 + hw, std::min(mt_mouse_x, a.x2 - hw));
  y = std::max(a.y1 + hh, std::min(mt_mouse_y, a.y2 - hh));
}

void obj_vemba_drag_sticker::on_step() {
  if (is_click) follow_touch();
}

void obj_vemba_drag_sticker::on_release_anywhere() {
  if (dropped) return;
  dropped = true;
  is_click = false;
  engine::world& wd = w();
  auto* canvas = find_canvas_port(wd);
  auto slider = wd.first<obj_scroll_width>();
  // Stamped where the child sees it: a finger past the drop area's edge has left the sticker at the edge.
  follow_touch();
  double cx = 0, cy = 0;
  if (canvas && slider && picker && canvas->tools_to_canvas(x, y, cx, cy)) {
    canvas->tools_log_sticker(spr_sticker, slider->current_scroll, cx, cy, picker->active_sprite_pattern);
    canvas->tools_mark_dots(cx, cy, sprite_w(wd, spr_sticker) * std::abs(image_xscale) / 2);
    if (wd.room() == "rm_quennet") canvas->tools_apply_next_button_rule();
    canvas->restore_canvas();
    const int mask = canvas->tools_surf_mask();
    auto* gfx = wd.ctx().gfx;
    if (gfx && mask >= 0 && gfx->push_target(mask)) {
      const auto saved = gfx->get_blend_mode();
      gfx->set_blend_mode(engine::gfx::blend_mode::normal());
      gfx->draw_image(engine::gfx::tex_ref::of_image(spr_sticker.image), static_cast<float>(cx), static_cast<float>(cy));
      gfx->set_blend_mode(saved);
      gfx->pop_target();
    }
  }
  // Placed: inert and invisible, gone next frame.
  mt_enable = false;
  mt_global = false;
  image_alpha = 0;
  timer[0] = 1;
}

void obj_vemba_drag_sticker::on_timer(int n) {
  if (n == 0) instance_destroy();
}

void obj_vemba_drag_sticker::on_draw() {
  if (image_alpha <= 0) return;
  draw_sprite(w(), spr_sticker, x, y, 1, 1, 0xFFFFFF, image_alpha);
}

}  // namespace game
