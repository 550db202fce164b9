// The canvas of the colouring stage, obj_vemba_animal: at once the animal's rig and the paintable picture of the
// part in front of the child. It zooms the rig onto the part, shows a white silhouette with trace dots over which
// the paint (surf_mask) is laid, clipped to the silhouette, and turns touches into stamps of the current tool.
// Index of the files: obj_vemba_animal.cpp (set-up, prepare_part, motion, touches, composition, drawing, timers),
// canvas_paint.cpp (the stroke, tool blends, checkpoint, restore_canvas, progress rule),
// canvas_commit.cpp (commit_part, saved images and placement file, load_mask_sprite),
// canvas_dots.cpp (get_trackdots, the dots image, the silhouette).
// Canvas coordinates are pixels of the part image as the atlas stores it; a part stored turned (part_angle 270)
// is painted in that orientation and drawn turned back on screen.
// Its state is its own: the stage controller, the prompt hand and the tests ask through the methods below, and
// the tools push what they hold into it (tools_set_state) instead of being read back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/blend.hpp"
#include "engine/runtime/path.hpp"
#include "game/globals.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/touch_pool.hpp"
#include "game/tools/stage_ports.hpp"
#include "game/tools/tool_tables.hpp"

namespace engine {
class rig;
}

namespace game {

class obj_vemba_color_brush;
class obj_vemba_controller;

// One trace dot of a part: canvas position and whether paint has covered it.
struct trace_dot {
  int x = 0, y = 0;
  bool painted = false;
};
using trace_dot_list = std::vector<trace_dot>;

// One stamp of the stroke log, enough to make it again exactly.
struct pbu_entry {
  sprite_ref finger_spr;
  std::string type_brush;
  int color_brush = 0xFFFFFF;  // 0xRRGGBB, after the rainbow step
  double scroll = 1;
  double pos_x = 0, pos_y = 0;
  sprite_ref pattern;
};

// The dots of a part from the committed table: one fresh list per call, every flag false; empty for an unknown
// animal or a slot that is not a part's first slot.
trace_dot_list get_trackdots(const std::string& animal, const std::string& slot);

// Hue h on the game's 0..255 scale, full saturation and value, as 0xRRGGBB.
int hue_colour(int h);

// A part as the stage controller hands it over: the part's bone, its attachment's offset and turn, how the atlas
// stores it (part_angle 0 or 270) and the rig slots it covers with their attachments.
struct part_record {
  std::string part_bone;
  double part_x = 0, part_y = 0, part_rotation = 0;
  double part_angle = 0;
  std::vector<std::string> part_arr_slots;
  std::vector<std::optional<std::string>> part_arr_attchs;
};

class obj_vemba_animal : public mtObj, public hook_target, public tools_canvas_port {
 public:
  static constexpr int CHECKPOINT_ENTRIES = 200;

  void on_create() override;
  void on_destroy() override;
  void on_end_step() override;
  void on_path_end() override;
  void on_animation_end() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_press() override;
  void on_release() override { on_release_anywhere(); }
  void on_release_anywhere() override;
  bool mt_hit(double px, double py) const override;

  // --- what the stage controller asks ---
  // The rig of `animal` is on the canvas for painting, resting at scale 0.8; `animation` holds each part's
  // progress animation.
  void begin_repaint(const std::string& animal, std::vector<std::string> animation);
  // Part `index` comes in front of the child: the canvas owns `image` (the part's atlas picture) from here, zooms
  // to `zoom` (scale_end) and, when scale_final is above 0, comes home at that scale after the part.
  void show_part(int index, part_record part, sprite_ref image, double zoom, double scale_final);
  // The prompt hand may come again in 5 s / stays away while the stage changes parts.
  void resume_prompt();
  void pause_prompt();
  // Leaving the stage: the part in hand is committed if the child painted it this visit (a part only looked at
  // keeps what was saved before); then the canvas goes.
  void leave_stage();
  // The test keys' brush in place of the current one.
  void use_test_brush(sprite_ref brush) { spr_finger = brush; }
  // The finished animal's build: the animal it shows, a fresh dot list appended per part (what it returns),
  // the dots of part i, a unique number for attachment and cache names, and the dance it starts in.
  void set_animal(const std::string& animal) { animal_name = animal; }
  const trace_dot_list& add_part_dots(trace_dot_list dots);
  const trace_dot_list& part_dots(int i) const { return lst_trackdots[static_cast<size_t>(i)]; }
  int next_uid() { return ska_uid++; }
  void start_dancing(std::vector<std::string> dances);
  // A canvas built in this frame is first drawn in the next: the build and the first drawing of its new pictures
  // (their premultiplied copies made then) are each a good part of a frame that also has a cross-fade.
  void show_from_next_frame();

  // hooks: 0 prepare_part, 1 commit_part, 2 restore_canvas, 3 record_trace_dots
  void run_hook(int n) override;
  void prepare_part();
  void commit_part();
  // After the part it leaves was committed: zooms back out along the path to the whole animal when that part
  // has an animation (the progress animation plays at its end) and says so; false when there is none.
  bool zoom_out_of_part();
  void restore_canvas() override;
  void clear_stroke_log();

  // --- what it shows, for the stage, the prompt hand, the tests and the benchmarks ---
  const std::string& animal() const { return animal_name; }
  bool painting() const { return mode == 0; }
  bool moving() const { return mode == 1; }
  bool playing_progress() const { return mode == 2; }
  bool dancing() const { return mode == 3; }
  int part_index() const { return cur_part; }
  const std::vector<std::string>& part_slots() const { return part_arr_slots; }
  // 270 for a part the atlas stores turned, else 0.
  double stored_turn() const { return part_angle; }
  // The part in hand as the controller handed it over (a copy).
  part_record part() const {
    return {part_bone, part_x, part_y, part_rotation, part_angle, part_arr_slots, part_arr_attchs};
  }
  int part_width() const { return ws; }
  int part_height() const { return hs; }
  double zoom() const { return scale_end; }
  double home_scale() const { return scale_start; }
  double final_scale() const { return scale_final; }
  // The part image's top-left corner on screen while it is painted.
  double corner_x() const { return scppx; }
  double corner_y() const { return scppy; }
  // Where the rig stands zoomed onto the part.
  double zoomed_x() const { return scax; }
  double zoomed_y() const { return scay; }
  bool panning() const { return on_pan; }
  bool prompt_on() const { return prompt_active; }
  bool touching() const { return pressed; }
  const std::vector<std::string>& dances() const { return dance; }
  // The dots of the part in hand, null without one; every part's lists; the dots the part started with.
  const trace_dot_list* current_dots() const;
  const std::vector<trace_dot_list>& dot_lists() const { return lst_trackdots; }
  int dots_in_part() const { return full_progress; }
  // Render targets and images the canvas owns (-1 when absent).
  int paint_layer() const { return surf_mask; }
  int picture_layer() const { return surf_part; }
  int silhouette_image() const { return spr_siluet; }
  int dots_image() const { return spr_trackdots; }
  int checkpoint_image() const { return saved_sprite; }
  int stamp_scratch() const { return surf_stamp; }
  const std::vector<pbu_entry>& stroke_log() const { return arr_pbu; }
  int rainbow_step() const { return rainbow_counter; }
  const std::map<std::string, int>& attach_sprites() const { return map_attach_sprites; }
  const std::vector<int>& part_sprites() const { return part_arr_sprites; }
  sprite_ref round_brush() const { return spr_vemba_brush; }
  const tool_state& tools() const { return tools_; }
  double brush_point_x() const { return brush_x; }
  double brush_point_y() const { return brush_y; }

  engine::rig* rig() const;
  void set_scale(double s) { image_xscale = image_yscale = s; }
  // A world point to canvas coordinates by the part's placement on screen, and back.
  void to_canvas(double tx, double ty, double& cx, double& cy) const;
  void to_world(double cx, double cy, double& wx, double& wy) const;
  // The brush point follows the touch (what each end step does first).
  void aim_at_touch() { to_canvas(mt_mouse_x, mt_mouse_y, brush_x, brush_y); }
  // One stroke step of the frame (runs only when a stroke may paint).
  void stroke();
  // The next-part button's opening rule over the current part's dots.
  void apply_next_button_rule();
  void take_checkpoint_if_due();
  void compose_part();
  // One stamp into surf_mask (already the current target) with the tool's blend; what the live stroke and the
  // replay share.
  void stamp(const pbu_entry& e);
  int create_siluet_sprite(int image);
  int create_trackdots_sprite(int image, const trace_dot_list& dots);
  sprite_ref load_mask_sprite(const std::string& animal, const std::string& slot, int uid);

  // tools_canvas_port
  void tools_set_state(const tool_state& state) override { tools_ = state; }
  bool tools_to_canvas(double wx, double wy, double& cx, double& cy) const override;
  void tools_log_sticker(sprite_ref image, double scroll, double cx, double cy, sprite_ref pattern) override;
  int tools_mark_dots(double cx, double cy, double radius) override;
  void tools_apply_next_button_rule() override { apply_next_button_rule(); }
  int tools_surf_mask() const override;

 private:
  // The tests set up odd states (a part's dots, a mode, a placement) through this.
  friend struct canvas_test_access;

  void zoom_ended();
  void home_reached();
  void save_part_files(int paint, int preview);
  void drawing_pattern(double x, double y, sprite_ref pattern);
  void random_full_fill();
  // The dots of the part in hand, for the stroke and the stickers to mark; null without one.
  trace_dot_list* dots_to_mark();
  // Frees and makes surf_part and surf_mask at ws x hs, both cleared to transparent white.
  void make_part_targets();

  std::string animal_name;
  int mode = 1;  // 0 painting, 1 moving or preparing, 2 progress animation, 3 dancing
  int cur_part = 0;
  bool pressed = false;
  // A stamp or a sticker went onto the part in hand since it was shown or last committed: leaving the stage
  // commits it then, so the child's work is kept.
  bool painted_this_visit = false;
  std::string part_bone;
  double part_x = 0, part_y = 0, part_rotation = 0;
  double part_angle = 0;
  sprite_ref spr_vemba_part;
  std::vector<std::string> part_arr_slots;
  std::vector<std::optional<std::string>> part_arr_attchs;
  int ws = 0, hs = 0;
  double scale_start = 1, scale_end = 1, scale_final = 1, prev_scale = 1;
  double scppx = 0, scppy = 0;
  double scax = 0, scay = 0;
  engine::path path_oco, path_pp;
  double oco_speed = 0;
  double brush_x = 0, brush_y = 0;
  double prev_x = -1, prev_y = -1;
  std::vector<trace_dot_list> lst_trackdots;
  int full_progress = 0;
  int surf_mask = -1, surf_part = -1;  // render targets
  int surf_stamp = -1;  // scratch target the pencil and felt-tip stamps are measured in (stamp_brush)
  int spr_siluet = -1, spr_trackdots = -1;  // images the canvas owns
  int brush_color = 0x0000FF;
  sprite_ref spr_finger;
  // What the tools last pushed: the tool, the chosen item's brush and colour, the width, the pattern.
  tool_state tools_;
  int rainbow_counter = 0;
  std::vector<pbu_entry> arr_pbu;
  int saved_sprite = -1;  // checkpoint image of surf_mask
  std::vector<int> part_arr_sprites;
  std::map<std::string, int> map_attach_sprites;
  int ska_uid = 0;
  std::vector<std::string> animation;
  std::vector<std::string> dance;
  bool prompt_active = true;
  bool adding_animal = false;
  // Which path the entity moves along now (the scale follows its position).
  bool on_pan = false;
  sprite_ref spr_vemba_brush, spr_vemba_eraser, spr_vemba_dot;
  bool shown_animation_end_ = false;
  uint64_t shown_from_frame_ = 0;  // hidden until this frame (show_from_next_frame)
};

// One stamp of a pencil or felt-tip: the frame `brush` centred on (x, y) at `scale`, tinted with colour (0xRRGGBB),
// into the current target with the current blend, as draw_image draws it (within 2 per channel). A white brush
// (its shape in its alpha) is measured through the renderer's fast paths in `scratch`, a render target made, or
// made again, as needed (the caller frees it); any other is drawn directly.
void stamp_brush(engine::world& w, int& scratch, int brush, double x, double y, double scale, int colour);
// The blend of a tool ("bucket" and "sticker" draw normally).
engine::gfx::blend_mode tool_blend(const std::string& tool);
engine::gfx::blend_mode tool_blend(tool_kind tool);
// The clipping blend: colour laid over, alpha kept that of the destination.
inline constexpr engine::gfx::blend_mode CLIP_BLEND{engine::gfx::blend_factor::src_alpha,
                                                    engine::gfx::blend_factor::inv_src_alpha,
                                                    engine::gfx::blend_factor::zero, engine::gfx::blend_factor::one};

}  // namespace game
