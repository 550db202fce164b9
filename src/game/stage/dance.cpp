// The dance buttons and the finished animal's animation rules.
#include "game/stage/dance.hpp"

#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/win_end.hpp"

namespace game {

namespace {
// Curve channel of the buttons' entrance, on both axes.
constexpr int ENTRANCE_CHANNEL = 4;
constexpr double ENTRANCE_SPEED = 5;
}  // namespace

std::string stage_animal_name(const engine::world& w) {
  if (const auto* c = stage_controller(w)) return c->animal();
  return G(w).coloring_animal;
}

engine::entity* stage_finished_animal(const engine::world& w) {
  // The colouring stage's own canvas becomes the finished animal.
  if (const auto* c = stage_controller(w)) return c->canvas.get();
  return nullptr;
}

void obj_btn_dance::on_create() {
  obj_btn_brivolo::on_create();
  finish_x = x;
  // The buttons wait off the right edge one behind the other, the first created furthest out; this one is
  // already counted.
  const auto& g = G(*this);
  const int n = w().count<obj_btn_dance>();
  x = g.view_x + g.game_width + 200 - 100.0 * n;
  start_move_by_curve_custom(*this, motion, move_curve, ENTRANCE_SPEED, {finish_x, y});
}

void obj_btn_dance::on_step() {
  obj_btn_brivolo::on_step();
  if (!exists() || !is_start_anim) return;
  if (move_curve.curv_pos < 1) {
    move_by_curve(*this, move_curve, motion.st, motion.tr, {ENTRANCE_CHANNEL, ENTRANCE_CHANNEL});
    return;
  }
  x = finish_x;
  // Touch comes on once, on arrival, so that the finale can switch it off for good.
  if (arrived_) return;
  arrived_ = true;
  mt_enable = true;
  // The middle dance starts by itself once, when the buttons have arrived.
  if (num == 1 && anim_flag) {
    anim_flag = false;
    on_click();
  }
}

void obj_btn_dance::on_click() {
  engine::world& wd = w();
  const std::string animal = stage_animal_name(wd);
  auto& sm = G(wd).sound_manager;
  // Every dance's sound stops first, this one's too, so a repeated tap starts its sound from the beginning.
  if (sm)
    for (const auto& b : wd.all<obj_btn_dance>()) sm->_stop({animation_sound_name(animal, b->dance)});
  engine::entity* animal_entity = stage_finished_animal(wd);
  if (!animal_entity) {
    engine::log_info(engine::str("dance button ", num, ": no finished animal to dance \"", dance, "\""));
    return;
  }
  set_rig_animation(*animal_entity, dance);
  play_animation_sound(wd, animal, dance);
  prepare_finale(wd);
}

void create_dance_buttons(engine::world& w, const std::vector<std::string>& dance,
                          const std::string& dance_stage_folder) {
  const auto& g = G(w);
  for (int i = 0; i < 3; ++i) {
    auto b = w.instance_create<obj_btn_dance>(412 + 100.0 * i, g.view_y + 50);
    b->depth = -1000;
    b->num = i;
    const std::string n = std::to_string(i);
    set_sprite(*b, loadSprite(w, dance_stage_folder + "btn_dance_" + n + ".png", "btn_dance_" + n));
    b->visible = false;
    b->mt_enable = false;
    b->dance = static_cast<size_t>(i) + 1 < dance.size() ? dance[static_cast<size_t>(i) + 1] : "";
  }
}

void activate_button_dance(engine::world& w) {
  for (const auto& b : w.all<obj_btn_dance>()) {
    b->visible = true;
    b->is_start_anim = true;
  }
}

bool any_dance_button_hidden(const engine::world& w) {
  for (const auto& b : w.all<obj_btn_dance>())
    if (!b->visible) return true;
  return false;
}

bool set_rig_animation(engine::entity& e, const std::string& name, bool loop) {
  if (!e.image.rig || name.empty()) return false;
  if (!e.image.rig->set_animation(name, loop)) return false;
  // The frame loop moves a rig to the entity's image_index when the two differ: both start at frame 0.
  e.image_index = 0;
  e.image_speed = 1;
  return true;
}

void play_animation_sound(engine::world& w, const std::string& animal, const std::string& animation) {
  auto& sm = G(w).sound_manager;
  if (animation.empty() || !sm) return;
  sm->play_file_snd(animation_sound_name(animal, animation));
}

void play_progress_animation(engine::entity& animal_entity, const std::string& animal, const std::string& animation) {
  if (animation.empty()) return;
  set_rig_animation(animal_entity, animation);
  play_animation_sound(animal_entity.w(), animal, animation);
}

bool dance_back_to_idle(engine::entity& animal_entity, const std::vector<std::string>& dance) {
  if (!animal_entity.image.rig || dance.size() < 4) return false;
  const std::string ended = animal_entity.image.rig->animation_name();
  if (ended.empty() || (ended != dance[1] && ended != dance[2] && ended != dance[3])) return false;
  set_rig_animation(animal_entity, dance[0]);
  animal_entity.timer[PROMPT_TIMER] = animal_entity.w().seconds_to_frames(PROMPT_DELAY_SECONDS);
  // A dance has just ended: the one moment the closing celebration may take over the stage.
  maybe_start_finale(animal_entity.w());
  return true;
}

}  // namespace game
