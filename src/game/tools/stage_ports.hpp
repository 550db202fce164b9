// What the tool panel asks of the colouring stage around it, as two small interfaces: the stage controller
// (obj_vemba_controller) and the canvas (obj_vemba_animal) derive from them and map each call onto their own
// fields (level_ended, repaint_stage_folder, arr_pbu, surf_mask, ...). The tools push their state (tool, chosen
// item, width, pattern) into the canvas whenever it changes; the canvas never reads it back from them.
// The panel works, and is tested, with neither present: every call then falls back and says so in the log.
#pragma once

#include <string>

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

class obj_vemba_color_brush;

// The tools as the canvas paints with them, pushed by push_tool_state.
struct tool_state {
  bool picker = false;          // a picker strip is out
  bool picker_sliding = false;  // it is sliding in or out (no painting then)
  std::string tool;             // the picker's active_type_brush
  sprite_ref pattern;           // the picker's active_sprite_pattern
  // The chosen item (its identity only), its stroke image and its colour (0xRRGGBB or a marker).
  engine::handle<obj_vemba_color_brush> item;
  sprite_ref finger;
  int colour = NO_COLOR;
  bool slider = false;  // the width slider is there
  double scroll = 1;    // its current_scroll
  bool can_paint() const { return picker && !picker_sliding && item && slider; }
};

class tools_controller_port {
 public:
  virtual ~tools_controller_port() = default;
  virtual bool tools_level_ended() const = 0;                 // its `level_ended`
  virtual std::string tools_repaint_stage_folder() const = 0;  // its `repaint_stage_folder`
  // Makes the three dance buttons visible and starts their slide-in.
  virtual void activate_button_dance() = 0;
  // Creates the next-animal button obj_btn_next_animal at (x, y) with the given depth.
  virtual void tools_place_next_animal_button(double x, double y, double depth) = 0;
};

class tools_canvas_port {
 public:
  virtual ~tools_canvas_port() = default;
  // The tools' state, whenever it changes.
  virtual void tools_set_state(const tool_state& state) = 0;
  // A world point to the current part's canvas coordinates, exactly as a brush point is converted (scppx,
  // scppy, scale_end, part_angle). False when no part is on the canvas.
  virtual bool tools_to_canvas(double wx, double wy, double& cx, double& cy) const = 0;
  // Appends a stroke-log entry (arr_pbu) of tool "sticker", colour white.
  virtual void tools_log_sticker(sprite_ref image, double scroll, double cx, double cy, sprite_ref pattern) = 0;
  // Marks as painted every trace dot of the current part nearer than radius to (cx, cy); how many it marked.
  virtual int tools_mark_dots(double cx, double cy, double radius) = 0;
  // The next-part button's opening rule (count of unpainted dots against the part's dots).
  virtual void tools_apply_next_button_rule() = 0;
  // Rebuilds lost render targets (its hook 2).
  virtual void restore_canvas() = 0;
  // Render target id of the paint layer `surf_mask`, -1 when it does not exist.
  virtual int tools_surf_mask() const = 0;
};

// The live entity that implements the port, or null.
tools_controller_port* find_controller_port(const engine::world& w);
tools_canvas_port* find_canvas_port(const engine::world& w);

// Gathers the picker's, its chosen item's and the slider's state and pushes it into the canvas, if there is one.
// Every change of tool, item, width, pattern or slide calls it.
void push_tool_state(engine::world& w);

// Through the controller when there is one, with the documented fallbacks otherwise.
bool stage_level_ended(const engine::world& w);
std::string stage_repaint_stage_folder(const engine::world& w);
void stage_activate_button_dance(engine::world& w);
void stage_place_next_animal_button(engine::world& w, double x, double y, double depth);

}  // namespace game
