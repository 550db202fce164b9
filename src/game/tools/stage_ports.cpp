// Finding the stage's controller and canvas behind their ports, and the fallbacks when they are absent.
#include "game/tools/stage_ports.hpp"

#include "engine/runtime/log.hpp"
#include "game/tools/obj_scroll_width.hpp"
#include "game/tools/obj_vemba_mini_right_side.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {

namespace {
// Connects the tool panel to whichever entities implement the two ports, searching the world
// afresh on each call, so no port pointer is kept between calls. The search casts the entities in
// turn and takes the first that fits. State flows one way: push_tool_state gathers it from the
// picker and the slider and hands the canvas one complete tool_state. Questions and requests go to
// the controller, each with its own fallback when none is found.
template <class Port>
Port* find_port(const engine::world& w) {
  for (const auto& e : w.all<engine::entity>())
    if (auto* p = dynamic_cast<Port*>(e.get())) return p;
  return nullptr;
}
}  // namespace

tools_controller_port* find_controller_port(const engine::world& w) { return find_port<tools_controller_port>(w); }
tools_canvas_port* find_canvas_port(const engine::world& w) { return find_port<tools_canvas_port>(w); }

void push_tool_state(engine::world& w) {
  tools_canvas_port* canvas = find_canvas_port(w);
  if (!canvas) return;
  // Starts from the defaults on every push, so a part of the panel that is gone is also reset in
  // the canvas: without a picker it receives an empty tool and NO_COLOR, and can_paint() is false.
  tool_state s;
  if (auto picker = w.first<obj_vemba_mini_right_side>()) {
    s.picker = true;
    s.picker_sliding = picker->is_show || picker->is_hide;
    s.tool = picker->active_type_brush;
    s.pattern = picker->active_sprite_pattern;
    if (obj_vemba_color_brush* item = picker->active_element.get()) {
      s.item = picker->active_element;
      s.finger = item->my_type_brush;
      s.colour = item->color_item;
    }
  }
  if (auto slider = w.first<obj_scroll_width>()) {
    s.slider = true;
    s.scroll = slider->current_scroll;
  }
  canvas->tools_set_state(s);
}

bool stage_level_ended(const engine::world& w) {
  const auto* c = find_controller_port(w);
  // Without a controller the level counts as still running.
  return c && c->tools_level_ended();
}

std::string stage_repaint_stage_folder(const engine::world& w) {
  const auto* c = find_controller_port(w);
  return c ? c->tools_repaint_stage_folder() : DEFAULT_REPAINT_STAGE_FOLDER;
}

void stage_activate_button_dance(engine::world& w) {
  if (auto* c = find_controller_port(w)) {
    c->activate_button_dance();
    return;
  }
  engine::log_info("tool bar: no stage controller, so no dance buttons to show");
}

void stage_place_next_animal_button(engine::world& w, double x, double y, double depth) {
  if (auto* c = find_controller_port(w)) {
    c->tools_place_next_animal_button(x, y, depth);
    return;
  }
  engine::log_info(engine::str("tool bar: no stage controller to place the next-animal button at ", x, ", ", y));
}

}  // namespace game
