#include "game/stage/part_buttons.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "game/tools/tool_panel.hpp"

namespace game {
namespace {

constexpr double PART_BUTTON_SCALE = 0.9;

obj_vemba_animal* stage_canvas(const engine::world& w) {
  auto c = w.first<obj_vemba_animal>();
  return c.get();
}

void draw_maybe_grey(engine::entity& e, bool grey) {
  if (grey)
    draw_self_grey(e);
  else
    e.draw_self();
}

}  // namespace

void stop_all_voices(engine::world& w) {
  if (auto& sm = G(w).sound_manager) sm->_stop_voice();
}

void play_voice(engine::world& w, const std::string& name) {
  if (name.empty()) return;
  if (auto& sm = G(w).sound_manager) sm->play_file_snd(name, true);
}

bool voice_playing(const engine::world& w, const std::string& name) {
  const auto& sm = G(w).sound_manager;
  return !name.empty() && sm && sm->_is_playing(name);
}

void obj_btn_next::on_create() {
  obj_btn_brivolo::on_create();
  // Presses and releases anywhere drive the auto-advance.
  mt_global = true;
  const auto* c = stage_controller(w());
  const std::string folder = c ? c->repaint_stage_folder : "coloring_animal/repaint_stage/";
  set_sprite(*this, loadSprite(w(), folder + "btn_next_part.png", "spr_obj_btn_next"));
  image_xscale = image_yscale = PART_BUTTON_SCALE;
}

void obj_btn_next::on_press() {
  if (locked || blocked_transition) return;
  if (auto* canvas = stage_canvas(w())) canvas->prompt_active = false;
  locked = true;
  blocked_transition = true;
  if (auto prev = w().first<obj_btn_prev>()) prev->locked = true;
  obj_btn_brivolo::on_press();
}

void obj_btn_next::on_press_anywhere() { timer[0] = 0; }

void obj_btn_next::on_release_anywhere() {
  if (!locked) timer[0] = w().seconds_to_frames(2);
}

void obj_btn_next::on_timer(int n) {
  if (n != 0 || locked) return;
  auto* c = stage_controller(w());
  if (!c) return;
  // Only the newest part advances by itself; a part reached with prev waits for a tap.
  if (c->max_part != c->cur_part) return;
  if (voice_playing(w(), get_part_voiceover(c->animal_name, c->cur_part))) {
    timer[0] = 30;
    return;
  }
  if (auto* canvas = stage_canvas(w())) canvas->prompt_active = false;
  locked = true;
  if (auto prev = w().first<obj_btn_prev>()) prev->locked = true;
  advance();
}

void obj_btn_next::advance() {
  auto* c = stage_controller(w());
  auto* canvas = stage_canvas(w());
  if (!c || !canvas) {
    engine::log_warn("next part: no stage controller or canvas; nothing to advance");
    return;
  }
  c->cur_part += 1;
  if (c->cur_part > c->max_part) c->max_part = c->cur_part;
  // A part voice-over still waiting to start is dropped.
  c->timer[2] = 0;
  canvas->commit_part();
  if (canvas->scale_final > 0) canvas->scale_start = canvas->scale_final;
  const int left = canvas->cur_part;
  const std::string anim =
      left >= 0 && left < static_cast<int>(canvas->animation.size()) ? canvas->animation[static_cast<size_t>(left)] : "";
  if (anim.empty()) {
    canvas->clear_stroke_log();
    c->show_current_part();
  } else {
    // Back along the zoom path to the whole animal; the progress animation plays at its end.
    canvas->on_pan = false;
    canvas->path_start(canvas->path_oco, -canvas->oco_speed);
  }
  stop_all_voices(w());
}

void obj_btn_next::on_draw() { draw_maybe_grey(*this, locked || blocked_transition); }

void obj_btn_prev::on_create() {
  obj_btn_brivolo::on_create();
  const auto* c = stage_controller(w());
  const std::string folder = c ? c->repaint_stage_folder : "coloring_animal/repaint_stage/";
  set_sprite(*this, loadSprite(w(), folder + "btn_prev_part.png", "spr_obj_btn_prev"));
  image_xscale = image_yscale = PART_BUTTON_SCALE;
}

void obj_btn_prev::on_press() {
  if (locked) return;
  locked = true;
  if (auto next = w().first<obj_btn_next>()) {
    next->locked = true;
    next->blocked_transition = true;
  }
  obj_btn_brivolo::on_press();
}

void obj_btn_prev::on_click() {
  auto* c = stage_controller(w());
  auto* canvas = stage_canvas(w());
  if (!c || !canvas || c->cur_part <= 0) {
    engine::log_warn("previous part: no earlier part, or no stage; nothing to do");
    return;
  }
  c->cur_part -= 1;
  canvas->commit_part();
  canvas->clear_stroke_log();
  c->show_current_part();
  stop_all_voices(w());
}

void obj_btn_prev::on_draw() { draw_maybe_grey(*this, locked); }

}  // namespace game
