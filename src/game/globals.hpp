// The game's named globals, in one struct owned by the world (world.game<game_globals>()), so a test can run a
// fresh game in the same process. Each block names the subsystem that owns its fields; add a field to the block
// of the subsystem that owns it, spelled as the game's design names it.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/runtime/world.hpp"

namespace game {

struct game_globals {
  // --- boot --------------------------------------------------------------------------------------------------
  bool remote_init = false;
  std::string room_next_;                   // "" = none
  std::string room_after_inter = "rm_menu";
  bool update_lang = false;
  std::deque<int> load_res;                 // release queue of image ids
  std::string project_directory;

  // --- stores and settings --------------------------------------------------------------------------------------
  bool music = true;
  bool sound = true;
  std::string current_mod = "XX";           // language code, "XX" while none was chosen
  int run_count = 0;
  bool auto_lang = false;

  // --- view ------------------------------------------------------------------------------------------------------
  double ref_width = 1024, ref_height = 575;
  double max_width = 1440, max_height = 800;
  double game_width = 1024, game_height = 575;
  double view_x = 0, view_y = 0;
  double display_w = 1024, display_h = 575;

  // --- scene flow ------------------------------------------------------------------------------------------------
  std::string room_pre;  // "" = none

  // --- menu and colouring ---------------------------------------------------------------------------------------
  std::string coloring_animal;
  std::string source_from_coloring_frame = "repaint";
  double scroll_width = -1;  // width slider position kept across stages; < 0 until first set

  // --- audio ---------------------------------------------------------------------------------------------------
  int sound_session = 0;

  // --- services host -------------------------------------------------------------------------------------------
  std::vector<int> spr_text;  // shared text images by index, -1 where none
  double inter_kitchen = 0, inter_gym = 0, inter_attic = 0;

  // --- age gate ------------------------------------------------------------------------------------------------
  bool show_age_window = false;
};

inline game_globals& G(const engine::world& w) { return w.game<game_globals>(); }
inline game_globals& G(const engine::entity& e) { return e.w().game<game_globals>(); }

}  // namespace game
