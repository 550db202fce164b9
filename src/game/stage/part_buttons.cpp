/*
 * Moves the colouring stage from part to part and plays the voices that go with it. A tap or the
 * idle timer on the next button ends in advance(), which asks the stage controller for the next
 * part; the previous button asks it for the one before. Each button locks the other before the
 * change begins, so two changes cannot overlap. The voice helpers do nothing when there is no
 * sound manager or the name is empty.
 */
#include "game/stage/part_buttons.hpp"

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "game/tools/tool_panel.hpp"

namespace game {
namespace {

constexpr double PART_BUTTON_SCALE = 0.9;

void pause_prompt(const engine::world& w) {
  if (auto* c = stage_controller(w)) c->pause_prompt();
}

std::string stage_folder(const engine::world& w) {
  const auto* c = stage_controller(w);
  return c ? c->stage_folder() : "coloring_animal/repaint_stage/";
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

// An empty name counts as not playing, so a part without a line does not hold up the auto-advance.
bool voice_playing(const engine::world& w, const std::string& name) {
  const auto& sm = G(w).sound_manager;
  return !name.empty() && sm && sm->_is_playing(name);
}

void obj_btn_next::on_create() {
  obj_btn_brivolo::on_create();
  // Presses and releases anywhere drive the auto-advance.
  mt_global = true;
  set_sprite(*this, loadSprite(w(), stage_folder(w()) + "btn_next_part.png", "spr_obj_btn_next"));
  image_xscale = image_yscale = PART_BUTTON_SCALE;
}

void obj_btn_next::on_press() {
  // This check comes before any change, so a refused press leaves the prompt and the previous
  // button as they were.
  if (locked || blocked_transition) return;
  pause_prompt(w());
  locked = true;
  blocked_transition = true;
  if (auto prev = w().first<obj_btn_prev>()) prev->locked = true;
  obj_btn_brivolo::on_press();
}

void obj_btn_next::on_press_anywhere() { timer[0] = 0; }

void obj_btn_next::on_release_anywhere() {
  // Each release sets the full two seconds again, so the wait counts from the last touch.
  if (!locked) timer[0] = w().seconds_to_frames(2);
}

void obj_btn_next::on_timer(int n) {
  if (n != 0 || locked) return;
  auto* c = stage_controller(w());
  if (!c) return;
  // Only the newest part advances by itself; a part reached with prev waits for a tap.
  if (!c->on_newest_part()) return;
  // While the voice still plays the timer looks again every 30 frames, so the line is not cut off
  // by the change of part.
  if (voice_playing(w(), c->part_voiceover())) {
    timer[0] = 30;
    return;
  }
  pause_prompt(w());
  locked = true;
  if (auto prev = w().first<obj_btn_prev>()) prev->locked = true;
  advance();
}

void obj_btn_next::advance() {
  if (auto* c = stage_controller(w()))
    c->next_part();
  else
    engine::log_warn("next part: no stage controller; nothing to advance");
}

void obj_btn_next::on_draw() { draw_maybe_grey(*this, locked || blocked_transition); }

void obj_btn_prev::on_create() {
  obj_btn_brivolo::on_create();
  set_sprite(*this, loadSprite(w(), stage_folder(w()) + "btn_prev_part.png", "spr_obj_btn_prev"));
  image_xscale = image_yscale = PART_BUTTON_SCALE;
}

void obj_btn_prev::on_press() {
  if (locked) return;
  locked = true;
  // The next button gets both flags, since its press and its grey look depend on either one.
  if (auto next = w().first<obj_btn_next>()) {
    next->locked = true;
    next->blocked_transition = true;
  }
  obj_btn_brivolo::on_press();
}

void obj_btn_prev::on_click() {
  if (auto* c = stage_controller(w()))
    c->prev_part();
  else
    engine::log_warn("previous part: no stage controller; nothing to do");
}

void obj_btn_prev::on_draw() { draw_maybe_grey(*this, locked); }

}  // namespace game
