// The colouring stage's controller obj_vemba_controller: stands in rm_quennet at the animal's home point, reads
// the animal's parts, zooms and slot table, creates the canvas and the stage controls, steps the canvas from part
// to part (show_current_part) and at the end builds the painted animal on the rig (build_finished_animal).
// Not here: the canvas itself (obj_vemba_animal.hpp), the part buttons (stage/part_buttons.hpp), the tool panel.
// Draws nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/entity.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/rig_data.hpp"
#include "game/shell/hooks.hpp"
#include "game/tools/stage_ports.hpp"

namespace game {

class obj_vemba_animal;

// Where the animal stands at rest in the colouring scene: left of the tool bar, below the controls.
inline constexpr double STAGE_HOME_X = 470;
inline constexpr double STAGE_HOME_Y = 320;

// ls_slot_data, spr_vemba_part and part_angle come with the rig-data reader the controller is.
class obj_vemba_controller : public engine::entity,
                             public rig_data_reader,
                             public hook_target,
                             public tools_controller_port {
 public:
  std::string animal_name;
  parts_list arr_slots;
  std::vector<double> arr_parts_zoom;
  std::string repaint_stage_folder = "coloring_animal/repaint_stage/";
  std::string dance_stage_folder = "coloring_animal/dance_stage/";
  std::string brushes_folder = "coloring_animal/repaint_stage/brushes/";
  int cur_part = 0;
  int max_part = 0;
  double scale_final = 0;
  bool level_ended = false;
  std::vector<std::string> dance;
  int debug_type_brush = 0;
  engine::handle<obj_vemba_animal> canvas;

  void on_create() override;
  void on_timer(int n) override;
  void on_scene_end() override;
  void on_draw() override {}
  void on_key_press(const std::string& key) override;

  // hooks: 0 show_current_part, 1 finish_coloring, 2 build_finished_animal
  void run_hook(int n) override;
  void show_current_part();
  // The part buttons: on to the next part (the canvas commits the one it leaves and zooms out first where that
  // part has an animation), or back to the previous one. False (logged) without a canvas or an earlier part.
  bool next_part();
  bool prev_part();
  void finish_coloring();
  void build_finished_animal();
  void activate_button_dance() override;
  // True while any dance button is still hidden (the progress animations then lead on to the next part).
  bool any_dance_button_hidden() const;
  int part_count() const { return static_cast<int>(arr_slots.size()); }
  // What the part buttons, the canvas and the dance stage ask.
  const std::string& animal() const { return animal_name; }
  int part_index() const { return cur_part; }
  // The part in hand is the furthest the child has come (not one gone back to).
  bool on_newest_part() const { return max_part == cur_part; }
  // The voice-over naming the part in hand ("" when it has none).
  std::string part_voiceover() const;
  const std::string& stage_folder() const { return repaint_stage_folder; }
  const std::string& brushes() const { return brushes_folder; }
  // The prompt hand stays away while the stage goes to another part.
  void pause_prompt();

  // tools_controller_port
  bool tools_level_ended() const override { return level_ended; }
  std::string tools_repaint_stage_folder() const override { return repaint_stage_folder; }
  void tools_place_next_animal_button(double x, double y, double depth) override;

 private:
  void create_canvas_for_repaint();
  void create_stage_controls();
  const slot_record* first_record(const std::string& slot) const;

  // A part's picture as the last build of the finished animal composed it (released with the scene), and how
  // the atlas stores the part (part_angle).
  struct finished_part {
    int image = -1;
    double angle = 0;
  };
  std::vector<finished_part> finished_parts_;
  uint64_t finished_canvas_ = 0;  // the canvas they were built on
};

// The controller of the running stage, or null.
obj_vemba_controller* stage_controller(const engine::world& w);
// Places the controller in the colouring scene (the scene's placement step).
void place_colouring_stage(engine::world& w);

}  // namespace game
