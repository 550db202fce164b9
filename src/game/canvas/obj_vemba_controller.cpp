/*
 * Runs the colouring stage from its opening to the dancing animal. While cur_part is below
 * part_count(), it selects a part to load and hand to the canvas; on reaching part_count() the
 * colouring ends and the finished animal is built from the saved paint. "repaint" starts with a
 * paintable canvas, while "play_dance" jumps to the end through timer 1. A change of part commits
 * the canvas's part before the next is shown, because show_part replaces it. A loaded part picture
 * belongs to this object only until it is handed over or deleted, and spr_vemba_part is emptied at
 * that moment.
 */
#include "game/canvas/obj_vemba_controller.hpp"

#include <utility>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/view.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/next_animal.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/stage/voiceover_tables.hpp"
#include "game/tools/tool_panel.hpp"

namespace game {

obj_vemba_controller* stage_controller(const engine::world& w) { return w.first<obj_vemba_controller>().get(); }

void place_colouring_stage(engine::world& w) { w.instance_create<obj_vemba_controller>(STAGE_HOME_X, STAGE_HOME_Y); }

namespace {

void destroy_menu_choice_buttons(engine::world& w) {
  for (auto b : w.all<obj_btn_repaint>()) b->instance_destroy();
  for (auto b : w.all<obj_btn_play>()) b->instance_destroy();
}

std::string skeleton_path(const std::string& animal) {
  return "coloring_animal/animals/" + animal + "/" + animal + ".json";
}

}  // namespace

// Tables without an entry for the animal fall back to empty lists, and the dances to five empty
// names, so later code can index and test them without a null case. For "repaint" the canvas must
// exist before show_current_part, which returns without showing a part when there is none.
void obj_vemba_controller::on_create() {
  engine::entity::on_create();
  engine::world& wd = w();
  game_globals& g = G(wd);
  setup_view(wd);
  animal_name = g.coloring_animal;
  arr_slots = get_parts_list(animal_name).value_or(parts_list{});
  arr_parts_zoom = get_animal_zoom(animal_name).value_or(std::vector<double>{});
  if (arr_slots.empty()) engine::log_warn(engine::str("stage: \"", animal_name, "\" has no parts in the catalogue"));
  brushes_folder = repaint_stage_folder + "brushes/";
  get_attch_from_json(wd, *this, skeleton_path(animal_name));
  dance = get_animal_dance(animal_name).value_or(std::vector<std::string>(5, ""));

  if (g.source_from_coloring_frame == "repaint") {
    play_voice(wd, get_intro_voiceover(animal_name));
    visible = false;
    destroy_menu_choice_buttons(wd);
    create_canvas_for_repaint();
    show_current_part();
    create_stage_controls();
  }
  create_dance_buttons(wd, dance, dance_stage_folder);
  if (g.source_from_coloring_frame == "play_dance") {
    // The finished animal is built when this timer fires, not here. By then the dance buttons
    // created above exist, which finish_coloring activates in this mode.
    timer[1] = 1;
    // The place is 100 in from the right and bottom edges of the view: a 1280 by 720 view at (0,
    // 0) gives (1180, 620).
    tools_place_next_animal_button(g.view_x + g.game_width - 100, g.view_y + g.game_height - 100, -100);
  }
}

void obj_vemba_controller::create_canvas_for_repaint() {
  engine::world& wd = w();
  auto c = wd.instance_create<obj_vemba_animal>(x, y);
  if (!c) return;
  canvas = c;
  c->depth = 0;
  // The name matters: build_finished_animal looks up "spr_vemba_animal" in the cache to reuse this
  // skeleton. The sprite is set before rig() is asked for, since the rig comes with it.
  set_sprite(*c, loadSprite(wd, skeleton_path(animal_name), "spr_vemba_animal"));
  engine::rig* r = c->rig();
  if (r && animal_name == "zebra") r->set_animation("final");
  c->image_speed = 0;
  // Both speeds are zero so that the animal holds still under the child's paint;
  // build_finished_animal sets image_speed back to 1 for the dance.
  if (r) r->set_image_speed(0);
  c->begin_repaint(animal_name, get_animation_list(animal_name).value_or(std::vector<std::string>{}));
  // At first the rig shows only what belongs to no part.
  if (r)
    for (const auto& part : arr_slots)
      for (const auto& slot : part) r->clear_attachment(slot);
}

void obj_vemba_controller::create_stage_controls() {
  engine::world& wd = w();
  const game_globals& g = G(wd);
  if (auto b = wd.instance_create<obj_btn_prev>(g.view_x + 574, g.view_y + 40)) b->depth = -1000;
  if (auto b = wd.instance_create<obj_btn_next>(g.view_x + 660, g.view_y + 40)) b->depth = -1000;
  create_tool_bar(wd);
  create_width_slider(wd);
}

// Returns the first match in list order, or null. The pointer leads into ls_slot_data, so it must
// not be kept across a change of that list.
const slot_record* obj_vemba_controller::first_record(const std::string& slot) const {
  for (const auto& r : ls_slot_data)
    if (r.slot == slot) return &r;
  return nullptr;
}

// Moves on by one part, and past the last one into the finish. The canvas keeps its own part
// index, so commit_part still saves the part being left although cur_part has already moved.
bool obj_vemba_controller::next_part() {
  auto canvas = w().first<obj_vemba_animal>();
  if (!canvas) {
    engine::log_warn("next part: no canvas; nothing to advance");
    return false;
  }
  cur_part += 1;
  // max_part is the furthest part reached; prev_part leaves it alone. Going 2, 3, then back to 2
  // keeps it at 3.
  if (cur_part > max_part) max_part = cur_part;
  // A part voice-over still waiting to start is dropped.
  timer[2] = 0;
  canvas->commit_part();
  // True means the canvas is zooming out towards a progress animation, so the next part must not
  // be shown over it yet. On false the change is immediate, and the log goes first because its
  // positions are pixels of the old part's picture.
  if (!canvas->zoom_out_of_part()) {
    canvas->clear_stroke_log();
    show_current_part();
  }
  stop_all_voices(w());
  return true;
}

bool obj_vemba_controller::prev_part() {
  auto canvas = w().first<obj_vemba_animal>();
  if (!canvas || cur_part <= 0) {
    engine::log_warn("previous part: no earlier part, or no stage; nothing to do");
    return false;
  }
  cur_part -= 1;
  // Going back also saves the part being left, but skips the zoom out and its progress animation.
  canvas->commit_part();
  canvas->clear_stroke_log();
  show_current_part();
  stop_all_voices(w());
  return true;
}

void obj_vemba_controller::show_current_part() {
  const int n = part_count();
  // Only the last part comes home at 0.5, the scale build_finished_animal gives the dancing
  // animal, so its size does not jump. With 6 parts, cur_part 5 sets 0.5, cur_part 4 sets 0, and
  // cur_part 6 goes to the finish with the value untouched.
  if (cur_part == n - 1) scale_final = 0.5;
  if (cur_part >= n) {
    finish_coloring();
    build_finished_animal();
    return;
  }
  if (cur_part != n - 1) scale_final = 0;
  obj_vemba_animal* c = canvas.get();
  if (!c || cur_part < 0) return;
  const part_slots& part = arr_slots[static_cast<size_t>(cur_part)];
  const slot_record* rec = part.empty() ? nullptr : first_record(part[0]);
  if (!rec) {
    engine::log_warn(engine::str("stage: part ", cur_part, " of ", animal_name, " has no slot record; not shown"));
    return;
  }
  get_data_from_atlas(w(), *this, animal_name, rec->attachment);
  // Ownership passes to the canvas here. Without emptying the field, timer 0 would delete a
  // picture the canvas also holds.
  const sprite_ref image = spr_vemba_part;  // the canvas owns it from here
  spr_vemba_part = {};
  // The zoom table may be shorter than the part list: with 3 zooms, part 3 is shown at 1.
  const double zoom =
      cur_part < static_cast<int>(arr_parts_zoom.size()) ? arr_parts_zoom[static_cast<size_t>(cur_part)] : 1;
  part_record handed{rec->bone, rec->x, rec->y, rec->rotation, part_angle, part,
                     get_parts_attachments(part, ls_slot_data)};
  c->show_part(cur_part, std::move(handed), image, zoom, scale_final);
}

// In "play_dance" this runs before the first canvas is built, hence the test before resume_prompt.
// Only that mode activates the dance buttons here.
void obj_vemba_controller::finish_coloring() {
  engine::world& wd = w();
  level_ended = true;
  tools_finish_coloring(wd);
  if (G(wd).source_from_coloring_frame == "play_dance") activate_button_dance();
  if (obj_vemba_animal* c = canvas.get()) c->resume_prompt();
  play_voice(wd, get_outro_voiceover(animal_name));
}

// Puts each part's saved paint on the rig as one flat picture and starts the first dance. A
// "repaint" canvas in rm_quennet is reused in place; otherwise a new one is made and becomes
// canvas. A part without a slot record is passed over and the others are still built.
void obj_vemba_controller::build_finished_animal() {
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  obj_vemba_animal* c = canvas.get();
  if (!(wd.room() == "rm_quennet" && c && G(wd).source_from_coloring_frame == "repaint")) {
    auto made = wd.instance_create<obj_vemba_animal>(x, y);
    if (!made) return;
    made->depth = 0;
    // Never drawn before: it appears a frame later, behind the cross-fade into the dance (a canvas built again
    // in place stays in sight).
    made->show_from_next_frame();
    canvas = made;
    c = made.get();
  }
  c->set_animal(animal_name);
  // The rig the stage painted on was read from the same file in this scene: a copy of it spares the frame the
  // file's second parse. Without it ("play_dance") the file is read.
  sprite_ref skeleton = cached_sprite(wd, "spr_vemba_animal");
  if (!rig_of(wd, skeleton)) skeleton = loadSprite(wd, skeleton_path(animal_name), "spr_vemba_animal_" + animal_name);
  set_sprite(*c, skeleton);
  c->set_scale(0.5);
  engine::rig* r = c->rig();
  // Built again on the same canvas (every idle loop that ends while the dance buttons are still hidden): the
  // paint cannot change once the colouring has ended, so each part gets the picture composed the first time.
  if (finished_canvas_ != c->id()) finished_parts_.clear();
  finished_canvas_ = c->id();
  finished_parts_.resize(static_cast<size_t>(part_count()));
  for (int i = 0; i < part_count(); ++i) {
    const part_slots& part = arr_slots[static_cast<size_t>(i)];
    const slot_record* rec = part.empty() ? nullptr : first_record(part[0]);
    if (!rec || !gfx) continue;
    const std::string& slot = part[0];
    finished_part& made = finished_parts_[static_cast<size_t>(i)];
    // The number alone is not enough: the picture was given to queue_release after the first
    // build, so it may be gone, and then the part is composed again.
    if (made.image >= 0 && gfx->image_exists(made.image)) {
      // What the first build did besides composing: the part's fresh dot list and its two numbers.
      c->add_part_dots(get_trackdots(animal_name, slot));
      // This number is thrown away to match the one load_mask_sprite takes when composing. From a
      // counter at 0, the first part uses 0 here and 1 in its attachment name, the second 2 and 3.
      c->next_uid();
      if (r) r->clear_attachment(slot);
      const std::string name = animal_name + "_custom_" + rec->attachment + std::to_string(c->next_uid());
      // The angle comes from finished_parts_ because part_angle still describes whichever part was
      // loaded last. A picture stored at 270 on a bone offset turned by 15 is attached at 285.
      if (r && G(wd).rig_host)
        r->create_attachment(*G(wd).rig_host, rec->attachment, name, made.image, rec->x, rec->y, 2, 2,
                             made.angle + rec->rotation);
      continue;
    }
    made = {};
    get_data_from_atlas(wd, *this, animal_name, rec->attachment);
    const int img = spr_vemba_part.image;
    const int iw = sprite_width(wd, spr_vemba_part), ih = sprite_height(wd, spr_vemba_part);
    if (img < 0 || iw <= 0 || ih <= 0) continue;
    const int siluet = c->create_siluet_sprite(img);
    c->add_part_dots(get_trackdots(animal_name, slot));
    const int dots = c->create_trackdots_sprite(img, c->part_dots(i));
    const sprite_ref paint = c->load_mask_sprite(animal_name, slot, c->next_uid());

    const int target = gfx->target_create(iw, ih);
    int composed = -1;
    if (target >= 0 && gfx->push_target(target)) {
      const engine::gfx::blend_mode before = gfx->get_blend_mode();
      // The target starts fully transparent, so the silhouette drawn next in normal blend is what
      // gives the picture its alpha.
      gfx->clear(engine::gfx::WHITE, 0);
      gfx->set_blend_mode(engine::gfx::blend_mode::normal());
      gfx->draw_image(engine::gfx::tex_ref::of_image(siluet), 0, 0);
      // From here the target's alpha stays as it is, so dots and paint cannot spill outside the
      // silhouette. Red paint at alpha 0.5 over opaque white gives about (255, 128, 0.5 of 255)
      // and alpha 1; where the silhouette is absent alpha stays 0.
      gfx->set_blend_mode(CLIP_BLEND);
      gfx->draw_image(engine::gfx::tex_ref::of_image(dots), 0, 0);
      if (!paint.none()) gfx->draw_image(engine::gfx::tex_ref::of_image(paint.image), 0, 0);
      gfx->set_blend_mode(before);
      gfx->pop_target();
      // The result is copied into an image of its own, as the target is freed just below while the
      // rig goes on using the picture.
      composed = gfx->image_from_target(target, 0, 0, iw, ih, 0, 0);
    }
    gfx->target_free(target);
    gfx->image_delete(siluet);
    gfx->image_delete(dots);
    scr_sprite_delete(wd, spr_vemba_part);
    spr_vemba_part = {};
    scr_sprite_delete(wd, paint);
    // The slot is cleared even if composing failed, so the skeleton's own picture does not stand
    // in for the child's.
    if (r) r->clear_attachment(slot);
    if (composed < 0) continue;
    made = {composed, part_angle};
    const std::string name = animal_name + "_custom_" + rec->attachment + std::to_string(c->next_uid());
    if (r && G(wd).rig_host)
      r->create_attachment(*G(wd).rig_host, rec->attachment, name, composed, rec->x, rec->y, 2, 2,
                           part_angle + rec->rotation);
    queue_release(wd, {composed, -1});
  }
  c->start_dancing(dance);
  c->image_speed = 1;
  // An animal without a dance entry has five empty names, and its rig then keeps the animation it
  // has.
  if (r && !dance.empty() && !dance[0].empty()) r->set_animation(dance[0]);
}

std::string obj_vemba_controller::part_voiceover() const { return get_part_voiceover(animal_name, cur_part); }

void obj_vemba_controller::pause_prompt() {
  if (obj_vemba_animal* c = canvas.get()) c->pause_prompt();
}

void obj_vemba_controller::activate_button_dance() { game::activate_button_dance(w()); }

bool obj_vemba_controller::any_dance_button_hidden() const { return game::any_dance_button_hidden(w()); }

void obj_vemba_controller::tools_place_next_animal_button(double bx, double by, double bdepth) {
  create_next_animal_button(w(), bx, by, bdepth);
}

// Numbered entries to the same steps the buttons and timers use; an unknown number is only logged.
void obj_vemba_controller::run_hook(int n) {
  switch (n) {
    case 0: show_current_part(); break;
    case 1: finish_coloring(); break;
    case 2: build_finished_animal(); break;
    default: engine::log_warn(engine::str("stage controller: no hook ", n));
  }
}

// Timer 0 ends the controller, timer 1 opens the "play_dance" stage, and timer 2 speaks the part's
// line.
void obj_vemba_controller::on_timer(int n) {
  engine::world& wd = w();
  if (n == 0) {
    if (spr_vemba_part.image >= 0) scr_sprite_delete(wd, spr_vemba_part);
    spr_vemba_part = {};
    instance_destroy();
  } else if (n == 1) {
    visible = false;
    destroy_menu_choice_buttons(wd);
    // Setting the index to the count makes show_current_part take its finishing branch at once,
    // with no part shown for painting.
    cur_part = part_count();
    show_current_part();
  } else if (n == 2) {
    // The part's line waits for the intro to end, asking again each time the timer runs out. The
    // part is read only when the line starts, so it is the current one.
    if (voice_playing(wd, get_intro_voiceover(animal_name))) {
      timer[2] = 10;
      return;
    }
    play_voice(wd, get_part_voiceover(animal_name, cur_part));
  }
}

void obj_vemba_controller::on_scene_end() {
  // The controller outlives this event by the timer's count; on_timer(0) then frees any part
  // picture it still holds and destroys it.
  timer[0] = 10;
  // Leaving by the back button or the Back key keeps the part in hand if the child painted it this visit,
  // committed as the next button commits it.
  if (obj_vemba_animal* c = canvas.get()) c->leave_stage();
}

void obj_vemba_controller::on_key_press(const std::string& key) {
  // The test keys of the authoring build.
  if (G(w()).os_type != "desktop") return;
  if (key == "P" || key == "p") {
    finish_coloring();
    return;
  }
  if (key != "1" && key != "2") return;
  // Key 1 steps up and goes from 8 to 0; key 2 steps down and goes from 1, or from 0, to 8.
  debug_type_brush = key == "1" ? (debug_type_brush + 1 > 8 ? 0 : debug_type_brush + 1)
                                : (debug_type_brush - 1 < 1 ? 8 : debug_type_brush - 1);
  const std::string n = std::to_string(debug_type_brush);
  if (obj_vemba_animal* c = canvas.get())
    c->use_test_brush(loadSprite(w(), brushes_folder + "wax_pencil_brush_0" + n + ".png", "spr_finger_" + n));
  engine::log_info("stage: test brush " + n);
}

}  // namespace game
