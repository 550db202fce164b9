// What the tool panel asks of the colouring stage around it, as two small interfaces: the stage controller
// (obj_vemba_controller) and the canvas (obj_vemba_animal) derive from them and map each call onto their own
// fields (level_ended, repaint_stage_folder, active_element, brush_color, arr_pbu, surf_mask, ...).
// The panel works, and is tested, with neither present: every call then falls back and says so in the log.
#pragma once

#include <string>

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace game {

class obj_vemba_color_brush;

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
  virtual void tools_set_active_element(obj_vemba_color_brush* item) = 0;  // its `active_element`
  virtual void tools_set_brush_color(int colour) = 0;                      // its `brush_color`, 0xRRGGBB or -1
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

// Through the controller when there is one, with the documented fallbacks otherwise.
bool stage_level_ended(const engine::world& w);
std::string stage_repaint_stage_folder(const engine::world& w);
void stage_activate_button_dance(engine::world& w);
void stage_place_next_animal_button(engine::world& w, double x, double y, double depth);

}  // namespace game
