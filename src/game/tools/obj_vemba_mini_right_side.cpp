// The picker strip and its items: building a tool's strip from its table, the slides, the silent random
// choice when a strip opens, the choice of an item and how chosen items show themselves.
#include "game/tools/obj_vemba_mini_right_side.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/runtime/log.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/tools/obj_vemba_drag_sticker.hpp"
#include "game/tools/obj_vemba_eraser.hpp"
#include "game/tools/obj_vemba_right_side.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_panel.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

// --- the strip -----------------------------------------------------------------------------------------------

void obj_vemba_mini_right_side::on_create() {
  engine::world& wd = w();
  const std::string folder = stage_repaint_stage_folder(wd);
  spr_strip = loadSprite(wd, folder + "mini_right_side.png", "spr_mini_right_side");
  set_sprite(*this, spr_strip);
  const double h = sprite_h(wd, spr_strip);
  scale_height = h > 0 ? G(wd).game_height / h : 1;
  image_yscale = scale_height;
  double bar_left = x - 45;
  if (auto bar = wd.first<obj_vemba_right_side>())
    bar_left = bar->x - sprite_w(wd, bar->spr_side_right) * std::abs(bar->image_xscale) / 2;
  goal_x = bar_left - 45;
  // A fresh seed for every strip, so the silent first choice differs from strip to strip.
  wd.rng().randomize(wd.rng().next_u64() ^ (wd.frame() * 0x9E3779B97F4A7C15ull) ^
                     static_cast<uint64_t>(wd.now() * 1000));
}

void obj_vemba_mini_right_side::on_destroy() {
  for (auto& it : items)
    if (it) it->instance_destroy();
  items.clear();
  // A sticker still under the finger goes with the strip, unstamped.
  if (drag_sticker) drag_sticker->instance_destroy();
  // The canvas has no tool until the next strip's item is chosen.
  push_tool_state(w());
}

void obj_vemba_mini_right_side::generate_coloring_brushes(const std::string& tool) {
  engine::world& wd = w();
  const strip_table* t = find_strip(tool);
  if (!t) {
    engine::log_warn(engine::str("picker: no strip for the tool \"", tool, "\""));
    return;
  }
  strip_drawn = t->strip_drawn;
  const std::string folder = stage_repaint_stage_folder(wd);
  const double sh = scale_height;
  const double top = ystart - sprite_h(wd, spr_strip) * sh / 2;
  double iy = top + t->first_y * sh;
  const sprite_ref border = t->framed ? loadSprite(wd, folder + ACTIVE_BORDER_IMAGE, ACTIVE_BORDER_CACHE) : sprite_ref{};
  const sprite_ref stroke = t->stroke_image.empty() ? sprite_ref{} : loadSprite(wd, folder + t->stroke_image, t->stroke_cache);
  for (int i = 0; i < t->items; ++i) {
    auto it = wd.instance_create<obj_vemba_color_brush>(xstart + t->x_offset, iy);
    it->depth = depth - 5;
    it->picker = engine::handle<obj_vemba_mini_right_side>(this);
    it->order_create = i;
    it->x_binding_bar_offset = it->x - x;
    it->click_x = it->x;
    const bool rainbow = i == 0 && !t->rainbow_image.empty();
    it->rainbow_item = rainbow;
    if (rainbow) {
      it->spr_item = it->spr_overlay = loadSprite(wd, folder + t->rainbow_image, t->rainbow_cache);
    } else {
      it->spr_item = loadSprite(wd, folder + with_index(t->item_image, i), with_index(t->item_cache, i));
      if (!t->overlay.empty()) it->spr_overlay = loadSprite(wd, folder + t->overlay, t->overlay_cache);
    }
    set_sprite(*it, it->spr_item);
    it->color_item = t->colours && i < static_cast<int>(t->colours->size()) ? (*t->colours)[static_cast<size_t>(i)] : NO_COLOR;
    it->my_type_brush = stroke.none() ? it->spr_item : stroke;
    it->spr_active_border = border;
    it->start_scale = t->rests_at_sh ? sh : 1;
    it->image_xscale = it->image_yscale = it->start_scale;
    items.push_back(it);
    const double ih = sprite_h(wd, it->spr_item);
    if (t->rests_at_sh)
      iy += ih * it->start_scale + t->gap * sh;
    else
      iy += (ih * it->start_scale + t->gap) * sh;
  }
}

void obj_vemba_mini_right_side::begin_show() {
  generate_coloring_brushes(active_type_brush);
  start_move_by_curve_custom(*this, motion, move_curve, 5, {goal_x, y});
  is_show = true;
  push_tool_state(w());
}

void obj_vemba_mini_right_side::begin_hide() {
  is_show = false;
  is_hide = true;
  // From wherever the strip stands now, so a closing asked for twice just starts over from there.
  start_move_by_curve_custom(*this, motion, move_curve, 5, {xstart, y});
  push_tool_state(w());
}

void obj_vemba_mini_right_side::set_start_position_of_brush() {
  for (auto& it : items)
    if (it) it->click_x = it->x;
  try_select_rnd_paint_item();
}

void obj_vemba_mini_right_side::try_select_rnd_paint_item() {
  std::vector<obj_vemba_color_brush*> live;
  for (auto& it : items)
    if (it) live.push_back(it.get());
  if (live.empty()) return;
  auto* pick = live[static_cast<size_t>(w().rng().irandom(static_cast<long>(live.size()) - 1))];
  pick->need_snd = false;
  pick->on_press();
}

void obj_vemba_mini_right_side::on_step() {
  if (!is_show && !is_hide) return;
  const bool passed = move_curve.curv_pos > 1;
  // Once past the end this call snaps the strip exactly onto its goal; it is the last call of the slide.
  move_by_curve(*this, move_curve, motion.st, motion.tr, {0, 0});
  if (!passed) return;
  if (is_show) {
    is_show = false;
    push_tool_state(w());
    for (auto& it : items)
      if (it && it->state == &obj_vemba_color_brush::follow) it->follow();
    set_start_position_of_brush();
  } else {
    is_hide = false;
    instance_destroy();
  }
}

double obj_vemba_mini_right_side::left_edge() const {
  return x - sprite_w(w(), spr_strip) * std::abs(image_xscale) / 2;
}

void obj_vemba_mini_right_side::on_draw() {
  // Pencils and felt-tips stand by themselves; the other strips have a backdrop.
  if (strip_drawn) draw_sprite(w(), spr_strip, x, y, image_xscale, image_yscale);
}

// --- an item ---------------------------------------------------------------------------------------------------

void obj_vemba_color_brush::on_create() {
  mtObj::on_create();
  mt_global = true;
}

void obj_vemba_color_brush::on_step() { (this->*state)(); }

void obj_vemba_color_brush::follow() {
  if (picker) x = picker->x + x_binding_bar_offset;
}

void obj_vemba_color_brush::move_active() {
  if (spr_active_border.none()) {
    // Pencils and felt-tips stand 20 px out of the strip.
    if (x > click_x - 20) x = std::max(click_x - 20, x - 5);
    return;
  }
  follow();
  animation_zoom();
}

void obj_vemba_color_brush::move_return() {
  image_xscale = image_yscale = start_scale;
  is_grow = false;
  // Back into line: the place it was chosen from, or nearer, where the strip carries it now. A tap while the
  // strip slides so never sends an item out to where it stood when the strip was open.
  const double home = picker ? std::min(click_x, picker->x + x_binding_bar_offset) : click_x;
  if (x < home) x = std::min(home, x + 5);
  if (x >= home) {
    state = &obj_vemba_color_brush::follow;
    follow();
  }
}

void obj_vemba_color_brush::animation_zoom() {
  if (!picker || tool_kind_of(picker->active_type_brush) != tool_kind::sticker) return;
  // Shrink to 75 %, grow back to 100 %, and again; the scale steps by 0.01 a frame.
  if (image_xscale > down_limit_xsc && !is_grow) {
    image_xscale = image_yscale = std::max(down_limit_xsc, image_xscale - 0.01);
    return;
  }
  is_grow = true;
  image_xscale = image_yscale = std::min(up_limit_xsc, image_xscale + 0.01);
  if (image_xscale >= up_limit_xsc) is_grow = false;
}

void obj_vemba_color_brush::on_press() {
  engine::world& wd = w();
  if (stage_level_ended(wd)) return;
  if (state != &obj_vemba_color_brush::follow) return;
  if (!picker || picker->is_show || picker->is_hide) return;
  if (need_snd)
    play_click(wd);
  else
    need_snd = true;
  for (auto& it : picker->items)
    if (it && it->chosen()) it->state = &obj_vemba_color_brush::move_return;
  state = &obj_vemba_color_brush::move_active;
  if (auto er = wd.first<obj_vemba_eraser>()) er->state = &obj_vemba_eraser::move_return;
  picker->active_type_brush = picker->old_active_type_brush;
  picker->active_element = engine::handle<obj_vemba_color_brush>(this);
  if (tool_kind_of(picker->active_type_brush) == tool_kind::roller_patterns) {
    const std::string folder = stage_repaint_stage_folder(wd);
    picker->active_sprite_pattern =
        loadSprite(wd, folder + with_index("pattern/orig_pattern_<i>.png", order_create),
                   with_index("spr_orig_pattern_<i>", order_create));
  }
  push_tool_state(wd);
}

void obj_vemba_color_brush::on_press_anywhere() {
  if (!picker || tool_kind_of(picker->active_type_brush) != tool_kind::sticker || !chosen()) return;
  if (picker->drag_sticker) return;
  if (mt_mouse_x >= picker->left_edge()) return;
  create_drag_sticker();
}

void obj_vemba_color_brush::on_draw() {
  engine::world& wd = w();
  // The rainbow marker colour is only compared, never shown: its image carries the rainbow itself.
  const int tint = rainbow_item || color_item == NO_COLOR ? 0xFFFFFF : color_item;
  draw_sprite(wd, spr_item, x, y, image_xscale, image_yscale, tint);
  if (!spr_overlay.none()) draw_sprite(wd, spr_overlay, x, y, image_xscale, image_yscale);
  if (chosen() && !spr_active_border.none() && picker && tool_kind_of(picker->active_type_brush) != tool_kind::sticker)
    draw_sprite(wd, spr_active_border, x, y, image_xscale, image_yscale);
}

}  // namespace game
