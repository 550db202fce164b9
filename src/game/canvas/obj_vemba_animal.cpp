/*
 * Takes the animal from its resting place to an enlarged part that can be painted, and back again.
 * show_part stores the part's record and calls prepare_part, which builds the canvas and starts a
 * pan or zoom; when that path ends, mode becomes 0 and painting begins. While it lasts,
 * on_end_step restores lost targets, adds the stroke and composes the picture that on_draw lays
 * over the rig. Mode is 1 while a part is being set up or after its commit, 2 during the progress
 * animation at home and 3 while dancing. prepare_part discards the previous targets and stroke
 * log, so commit_part has to run before the next part is shown.
 */
#include "game/canvas/obj_vemba_animal.hpp"

#include <cmath>
#include <utility>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/animal_prompt.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/part_buttons.hpp"

namespace game {
namespace {

constexpr double DEG = M_PI / 180.0;
// Both points of the zoom and pan paths run at half the nominal speed.
constexpr double PATH_SPEED_FACTOR = 0.5;

}  // namespace

engine::rig* obj_vemba_animal::rig() const { return image.rig.get(); }

void obj_vemba_animal::on_create() {
  mtObj::on_create();
  mt_global = true;
  engine::world& wd = w();
  if (wd.room() == "rm_quennet") {
    const auto* c = stage_controller(wd);
    const std::string brushes = c ? c->brushes() : "coloring_animal/repaint_stage/brushes/";
    spr_vemba_brush = loadSprite(wd, brushes + "brush_0.png", "spr_vemba_brush");
    spr_vemba_eraser = loadSprite(wd, brushes + "eraser.png", "spr_vemba_eraser");
    spr_finger = spr_vemba_brush;
  }
  timer[0] = wd.seconds_to_frames(5);
}

// Renderer images and targets are held as plain ids, so they are released here by hand. Setting
// them to -1 and emptying the lists keeps a later call from reaching a freed id.
void obj_vemba_animal::on_destroy() {
  if (engine::gfx::renderer* gfx = w().ctx().gfx) {
    gfx->target_free(surf_mask);
    gfx->target_free(surf_part);
    gfx->target_free(surf_stamp);
    gfx->image_delete(spr_trackdots);
    gfx->image_delete(spr_siluet);
    gfx->image_delete(saved_sprite);
    for (int img : part_arr_sprites) gfx->image_delete(img);
  }
  if (!spr_vemba_part.none()) scr_sprite_delete(w(), spr_vemba_part);
  surf_mask = surf_part = surf_stamp = spr_trackdots = spr_siluet = saved_sprite = -1;
  part_arr_sprites.clear();
  map_attach_sprites.clear();
  lst_trackdots.clear();
  arr_pbu.clear();
  path_oco.clear();
  path_pp.clear();
  mtObj::on_destroy();
}

void obj_vemba_animal::run_hook(int n) {
  switch (n) {
    case 0: prepare_part(); break;
    case 1: commit_part(); break;
    case 2: restore_canvas(); break;
    default: engine::log_info(engine::str("canvas: hook ", n, " (trace-dot authoring) is not in this build"));
  }
}

// Returns false, with no movement started, when the current part has no animation name.
// scale_start takes scale_final first because the backward path ends at scale_start, so the animal
// comes to rest at its final size.
bool obj_vemba_animal::zoom_out_of_part() {
  if (scale_final > 0) scale_start = scale_final;
  const std::string anim =
      cur_part >= 0 && cur_part < static_cast<int>(animation.size()) ? animation[static_cast<size_t>(cur_part)] : "";
  if (anim.empty()) return false;
  // Back along the zoom path to the whole animal; the progress animation plays at its end.
  on_pan = false;
  path_start(path_oco, -oco_speed);
  return true;
}

// scale_start and the actual scale are set to the same value, so the first zoom-in begins without
// a jump in size.
void obj_vemba_animal::begin_repaint(const std::string& animal, std::vector<std::string> animations) {
  animal_name = animal;
  animation = std::move(animations);
  scale_start = 0.8;
  set_scale(0.8);
}

// The fields must all be in place before prepare_part, which reads them. The image is handed over
// for good: prepare_part deletes it once the silhouette and dots are made from it.
void obj_vemba_animal::show_part(int index, part_record p, sprite_ref image, double zoom, double final_scale) {
  part_bone = std::move(p.part_bone);
  part_angle = p.part_angle;
  spr_vemba_part = image;
  part_x = p.part_x;
  part_y = p.part_y;
  part_rotation = p.part_rotation;
  scale_final = final_scale;
  cur_part = index;
  scale_end = zoom;
  part_arr_slots = std::move(p.part_arr_slots);
  part_arr_attchs = std::move(p.part_arr_attchs);
  prepare_part();
}

void obj_vemba_animal::resume_prompt() {
  prompt_active = true;
  timer[0] = w().seconds_to_frames(5);
}

void obj_vemba_animal::pause_prompt() { prompt_active = false; }

void obj_vemba_animal::leave_stage() {
  // The restore comes first because commit_part gives up when surf_part is gone, which would lose
  // paint that the stroke log can still rebuild.
  if (painted_this_visit) {
    restore_canvas();
    commit_part();
  }
  instance_destroy();
}

// Lists are looked up by part index, so they have to be added in part order.
const trace_dot_list& obj_vemba_animal::add_part_dots(trace_dot_list dots) {
  lst_trackdots.push_back(std::move(dots));
  return lst_trackdots.back();
}

void obj_vemba_animal::start_dancing(std::vector<std::string> dances) {
  mode = 3;
  dance = std::move(dances);
}

// The log holds the stamps made since the checkpoint, so the two are dropped together; keeping one
// would make restore_canvas rebuild a wrong picture.
void obj_vemba_animal::clear_stroke_log() {
  arr_pbu.clear();
  if (engine::gfx::renderer* gfx = w().ctx().gfx) gfx->image_delete(saved_sprite);
  saved_sprite = -1;
}

// Works out where the rig must stand for the part's centre to fall on (xstart, ystart), starts the
// movement there, then builds the silhouette, dots and paint targets. The order matters: several
// steps read values of the previous part before they are overwritten.
void obj_vemba_animal::prepare_part() {
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  engine::rig* r = rig();
  mode = 1;
  painted_this_visit = false;
  ws = sprite_width(wd, spr_vemba_part);
  hs = sprite_height(wd, spr_vemba_part);
  const bool rotated = part_angle == 270;
  // Offset from the part's centre to canvas pixel (0, 0) on screen. At 270 degrees canvas x runs
  // down and canvas y runs left, so a 200 by 100 part has its origin at (50, -100), the upper
  // right corner.
  const double corner_x = rotated ? hs / 2.0 : -ws / 2.0;
  const double corner_y = rotated ? -ws / 2.0 : -hs / 2.0;

  clear_stroke_log();

  // Where the part's bone is while the rig rests at home.
  const bool was_zoomed = path_state.position >= 1;
  engine::rig_bone_state bone;
  if (r) {
    // The rig is zoomed in on the previous part, so it is put at home just long enough to read the
    // bone and then set back. scax and scay still hold the previous part's position here; they
    // change further down.
    if (was_zoomed) {
      prev_scale = image_xscale;
      r->set_placement({xstart, ystart, scale_start, scale_start, 0});
      r->bone_state(part_bone, bone);
      r->set_placement({scax, scay, prev_scale, prev_scale, 0});
    } else {
      r->set_placement({x, y, image_xscale, image_yscale, 0});
      r->bone_state(part_bone, bone);
    }
  }
  // Half the attachment offset, turned back by the attachment's rotation; the rig's y points up.
  const double L = std::hypot(part_x, part_y) / 2 * scale_start;
  const double theta = std::atan2(part_y, part_x);
  const double a = theta - part_rotation * DEG;
  const double cx = bone.x + L * std::cos(a);
  const double cy = bone.y - L * std::sin(a);

  scppx = xstart + corner_x * scale_end;
  scppy = ystart + corner_y * scale_end;
  // This equals scale_end / scale_start, so scale_start must not be 0. From 0.8 to 2 it is 2.5: a
  // part centre 40 left of xstart at home lies 100 left when enlarged, so the rig moves 100 right.
  const double sc = (scale_end - scale_start) / scale_start + 1;
  // The end of the old zoom path is where the rig stands now; it has to be read before path_oco is
  // rebuilt below.
  const double from_x = path_oco.empty() ? xstart : path_oco.points().back().x;
  const double from_y = path_oco.empty() ? ystart : path_oco.points().back().y;
  scax = xstart + (xstart - cx) * sc;
  scay = ystart + (ystart - cy) * sc;

  if (was_zoomed) {
    path_pp.clear();
    path_pp.add_point(from_x, from_y, PATH_SPEED_FACTOR);
    path_pp.add_point(scax, scay, PATH_SPEED_FACTOR);
    on_pan = true;
    // Speeds are proportional to the path's length, so a far part takes no longer to reach than a
    // near one. For equal lengths a pan is twice as fast as a zoom, and the zoom to part 0 ten
    // times as fast.
    path_start(path_pp, path_pp.length() / 5);
  }
  // Rebuilt even when a pan is used, because zoom_out_of_part runs this path backwards from the
  // new part to home.
  path_oco.clear();
  path_oco.add_point(xstart, ystart, PATH_SPEED_FACTOR);
  path_oco.add_point(scax, scay, PATH_SPEED_FACTOR);
  oco_speed = path_oco.length() / 10;
  // A pan started above already counts as being on a path, so the zoom-in does not replace it.
  if (!on_path()) {
    on_pan = false;
    path_start(path_oco, cur_part == 0 ? path_oco.length() : oco_speed);
  }

  if (gfx) {
    make_part_targets();
    gfx->image_delete(spr_trackdots);
    gfx->image_delete(spr_siluet);
    spr_trackdots = spr_siluet = -1;
    spr_siluet = create_siluet_sprite(spr_vemba_part.image);
  }

  const std::string first_slot = part_arr_slots.empty() ? std::string() : part_arr_slots[0];
  // An attachment in the part's first slot is taken to mean that the part was painted before. This
  // has to be read now, since zoom_ended clears the slots.
  bool committed_before = false;
  if (r && !first_slot.empty()) {
    for (int i = 0; i < r->slot_count(); ++i)
      if (r->data()->slots[static_cast<size_t>(i)].name == first_slot)
        committed_before = !r->slot_pose(i).attachment_name.empty();
  }
  // A part seen again keeps the list it already has, with its painted marks; adding another would
  // shift the index of later parts.
  if (!committed_before) lst_trackdots.push_back(get_trackdots(animal_name, first_slot));
  if (cur_part >= 0 && cur_part < static_cast<int>(lst_trackdots.size())) {
    const trace_dot_list& dots = lst_trackdots[static_cast<size_t>(cur_part)];
    full_progress = static_cast<int>(dots.size());
    if (gfx) spr_trackdots = create_trackdots_sprite(spr_vemba_part.image, dots);
  } else {
    full_progress = 0;
    engine::log_warn(engine::str("canvas: no dot list for part ", cur_part, " of ", animal_name));
  }

  if (gfx && gfx->push_target(surf_mask)) {
    gfx->clear(engine::gfx::WHITE, 0);
    if (committed_before) {
      const sprite_ref paint = load_mask_sprite(animal_name, first_slot, ska_uid++);
      if (!paint.none()) {
        const engine::gfx::blend_mode before = gfx->get_blend_mode();
        // One and zero copy the saved pixels as they are, alpha included. Normal blending would
        // mix soft edges with the cleared target and change them at every visit.
        gfx->set_blend_mode(engine::gfx::blend_mode::pair(engine::gfx::blend_factor::one, engine::gfx::blend_factor::zero));
        gfx->draw_image(engine::gfx::tex_ref::of_image(paint.image), 0, 0);
        gfx->set_blend_mode(before);
        scr_sprite_delete(wd, paint);
      }
    }
    gfx->pop_target();
    // The paint read back from disk is the starting point of this visit: kept as the checkpoint, a lost target
    // is rebuilt with it instead of coming back blank.
    if (committed_before) saved_sprite = gfx->image_from_target(surf_mask, 0, 0, ws, hs, 0, 0);
  }

  scr_sprite_delete(wd, spr_vemba_part);
  spr_vemba_part = {};
}

// Replaces both targets with transparent white ones of ws by hs. The caller must have checked that
// there is a renderer, and whatever was painted in the old targets is gone.
void obj_vemba_animal::make_part_targets() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  gfx->target_free(surf_part);
  gfx->target_free(surf_mask);
  surf_part = gfx->target_create(ws, hs);
  surf_mask = gfx->target_create(ws, hs);
  for (int t : {surf_part, surf_mask})
    if (gfx->push_target(t)) {
      gfx->clear(engine::gfx::WHITE, 0);
      gfx->pop_target();
    }
}

// Screen to canvas pixels, undoing scale and quarter turn; scale_end must not be 0. Turned, with
// scale 2 and the origin at (100, -200), the point (80, -100) gives cx = 100 / 2 = 50 and cy = 20
// / 2 = 10.
void obj_vemba_animal::to_canvas(double tx, double ty, double& cx, double& cy) const {
  const double s = scale_end;
  if (part_angle == 270) {
    cx = (ty - scppy) / s;
    cy = (scppx - tx) / s;
  } else {
    cx = (tx - scppx) / s;
    cy = (ty - scppy) / s;
  }
}

// The exact inverse of to_canvas, so a change to one needs the same change in the other: (50, 10)
// in that example gives (100 - 20, -200 + 100) = (80, -100).
void obj_vemba_animal::to_world(double cx, double cy, double& wx, double& wy) const {
  const double s = scale_end;
  if (part_angle == 270) {
    wx = scppx - cy * s;
    wy = scppy + cx * s;
  } else {
    wx = scppx + cx * s;
    wy = scppy + cy * s;
  }
}

void obj_vemba_animal::show_from_next_frame() {
  visible = false;
  // The added 1 keeps the value from being 0 at frame 0, since 0 means that no showing is pending.
  shown_from_frame_ = w().frame() + 1;
}

void obj_vemba_animal::on_end_step() {
  engine::world& wd = w();
  if (shown_from_frame_ != 0 && wd.frame() >= shown_from_frame_) {
    visible = true;
    shown_from_frame_ = 0;
  }
  const bool colouring = wd.room() == "rm_quennet";
  // Motion: the scale follows the position along the path in use.
  if (on_path()) {
    const double p = path_state.position;
    // A pan blends from the previous part's scale, a zoom from the home scale: 0.8 to 2 is 1.4
    // halfway. Zooming out needs no formula of its own, as the position then falls from 1 to 0.
    set_scale(on_pan ? prev_scale + (scale_end - prev_scale) * p : scale_start + (scale_end - scale_start) * p);
  }
  aim_at_touch();

  // Restoring precedes the stroke, which paints nothing without a target. The button rule and the
  // checkpoint follow it so that they include this frame's dots and stamps, and composing comes
  // last to show them.
  if (mode != 3 && colouring) restore_canvas();
  stroke();
  if (colouring) apply_next_button_rule();
  take_checkpoint_if_due();
  if (mode == 0) compose_part();
}

void obj_vemba_animal::compose_part() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || !gfx->target_exists(surf_part) || !gfx->target_exists(surf_mask) || !gfx->image_exists(spr_siluet) ||
      !gfx->image_exists(spr_trackdots))
    return;
  if (!gfx->push_target(surf_part)) return;
  const engine::gfx::blend_mode before = gfx->get_blend_mode();
  gfx->set_blend_mode(engine::gfx::blend_mode::normal());
  // Layers go from bottom to top: silhouette, dots, paint. Paint drawn before the dots would leave
  // them showing on top of it.
  gfx->draw_image(engine::gfx::tex_ref::of_image(spr_siluet), 0, 0);
  gfx->set_blend_mode(CLIP_BLEND);
  gfx->draw_image(engine::gfx::tex_ref::of_image(spr_trackdots), 0, 0);
  gfx->draw_image(engine::gfx::tex_ref::of_target(surf_mask), 0, 0);
  gfx->set_blend_mode(before);
  gfx->pop_target();
}

void obj_vemba_animal::on_path_end() {
  // By direction, not position: a path of length 0 (a pan between two parts zoomed alike) ends where it began.
  // The sign bit also tells a zero-length zoom-out (speed -0) from a zero-length zoom-in.
  if (!std::signbit(path_state.speed)) {
    // prepare_part reads a position of 1 as being zoomed in, so it is set here even for a path of
    // length 0.
    path_state.position = 1;
    zoom_ended();
  } else {
    home_reached();
  }
}

void obj_vemba_animal::zoom_ended() {
  engine::world& wd = w();
  mode = 0;
  // The last movement step may stop short of the target, and to_canvas assumes the exact place and
  // scale.
  x = scax;
  y = scay;
  set_scale(scale_end);
  on_pan = false;
  auto* c = stage_controller(wd);
  if (c && c->part_index() > 0)
    if (auto prev = wd.first<obj_btn_prev>()) prev->locked = false;
  if (auto next = wd.first<obj_btn_next>()) next->blocked_transition = false;
  resume_prompt();
  if (c) c->timer[2] = 1;
  // The canvas image stands in for every slot of the part.
  if (engine::rig* r = rig())
    for (const auto& s : part_arr_slots) r->clear_attachment(s);
}

void obj_vemba_animal::home_reached() {
  const std::string name =
      cur_part >= 0 && cur_part < static_cast<int>(animation.size()) ? animation[static_cast<size_t>(cur_part)] : "";
  engine::rig* r = rig();
  play_progress_animation(*this, animal_name, name);
  image_speed = 1;
  if (r) r->set_image_speed(1);
  mode = 2;
  x = xstart;
  y = ystart;
  set_scale(scale_start);
}

// Outside dancing, both the object's and the rig's speed go to 0 so that the finished animation
// does not start over.
void obj_vemba_animal::on_animation_end() {
  engine::world& wd = w();
  clear_stroke_log();
  auto* c = stage_controller(wd);
  if (c && c->any_dance_button_hidden()) c->show_current_part();
  engine::rig* r = rig();
  if (mode == 3) {
    dance_back_to_idle(*this, dance);
  } else {
    image_speed = 0;
    if (r) r->set_image_speed(0);
  }
}

void obj_vemba_animal::on_timer(int n) {
  if (n != 0) return;
  engine::world& wd = w();
  // No new timer is needed during a press, because on_release_anywhere starts the wait again.
  if (pressed) return;
  engine::rig* r = rig();
  if (mode == 3 && r && !dance.empty() && r->animation_name() != dance[0]) return;
  // A paused prompt keeps checking every five seconds, so it can come back after resume_prompt.
  if (!prompt_active) {
    timer[0] = wd.seconds_to_frames(5);
    return;
  }
  // The hand arms this timer again when it goes; one hand at a time.
  if (wd.count<animal_prompt>() > 0) return;
  // The hand points to the next button once that is unlocked and shows dragging until then. Modes
  // 1 and 2 get no hand and leave the timer off; zoom_ended starts it again.
  if (mode == 0) {
    auto next = wd.first<obj_btn_next>();
    const bool open = next && !next->locked;
    create_animal_prompt(*this, open ? "tap_next" : "drag");
  } else if (mode == 3) {
    create_animal_prompt(*this, "tap_dance");
  }
}

void obj_vemba_animal::on_draw() {
  draw_self();
  if (mode != 0) return;
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || !gfx->target_exists(surf_part)) return;
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(scale_end);
  p.angle = static_cast<float>(part_angle);
  gfx->draw_image(engine::gfx::tex_ref::of_target(surf_part), static_cast<float>(scppx), static_cast<float>(scppy), p);
}

bool obj_vemba_animal::mt_hit(double, double) const {
  // The press itself decides by the composed part's pixel; the canvas lies behind every control.
  return true;
}

void obj_vemba_animal::on_press() {
  // The value -1 in both tells stroke that this is a new press, so it does not draw a line from
  // where the last one ended.
  prev_x = prev_y = -1;
  to_canvas(mt_mouse_x, mt_mouse_y, brush_x, brush_y);
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || !gfx->target_exists(surf_part)) return;
  // Floor rather than a plain cast: -0.5 becomes -1, where a cast would give 0 and count a press
  // just outside as the first column.
  const int px = static_cast<int>(std::floor(brush_x)), py = static_cast<int>(std::floor(brush_y));
  // Where the composed picture is fully transparent the press is ignored, so a stroke has to begin
  // on the part itself.
  if (gfx->target_get_pixel(surf_part, px, py).a == 0) return;
  pressed = true;
}

void obj_vemba_animal::on_release_anywhere() {
  pressed = false;
  timer[0] = w().seconds_to_frames(5);
}

// --- what the tool panel asks of the canvas --------------------------------------------------------------------

bool obj_vemba_animal::tools_to_canvas(double wx, double wy, double& cx, double& cy) const {
  if (ws <= 0 || hs <= 0) return false;
  to_canvas(wx, wy, cx, cy);
  return true;
}

int obj_vemba_animal::tools_surf_mask() const {
  const engine::gfx::renderer* gfx = w().ctx().gfx;
  // A lost target is reported as -1, so the tool panel gets no stale id before restore_canvas has
  // made a new one.
  return gfx && gfx->target_exists(surf_mask) ? surf_mask : -1;
}

}  // namespace game
