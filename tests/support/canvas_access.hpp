// What the canvas tests reach past the canvas's own methods: a mode, a part's dot lists, a press, a placement
// set by hand, so one behaviour can be looked at without playing the whole stage up to it.
#pragma once

#include <vector>

#include "game/canvas/obj_vemba_animal.hpp"

namespace game {

struct canvas_test_access {
  static int& mode(obj_vemba_animal& c) { return c.mode; }
  static bool& pressed(obj_vemba_animal& c) { return c.pressed; }
  static int& full_progress(obj_vemba_animal& c) { return c.full_progress; }
  // The part's offset on its bone, as the next commit writes it into the placement.
  static double& part_x(obj_vemba_animal& c) { return c.part_x; }
  static std::vector<trace_dot_list>& dot_lists(obj_vemba_animal& c) { return c.lst_trackdots; }
  static std::vector<pbu_entry>& stroke_log(obj_vemba_animal& c) { return c.arr_pbu; }
  // Every dot of the part in hand (none without one).
  static trace_dot_list& current_dots(obj_vemba_animal& c) {
    static trace_dot_list none;
    trace_dot_list* d = c.dots_to_mark();
    return d ? *d : none;
  }
  // The part image's corner on screen, its zoom and its turn, as prepare_part leaves them.
  static void place(obj_vemba_animal& c, double corner_x, double corner_y, double zoom, double turn) {
    c.scppx = corner_x;
    c.scppy = corner_y;
    c.scale_end = zoom;
    c.part_angle = turn;
  }
};

}  // namespace game
