// The game's scenes and their creation steps. The boot scene comes first.
#include <memory>

#include "game/game.hpp"
#include "game/globals.hpp"

namespace game {

void install(engine::world& w) {
  w.set_game(std::make_shared<game_globals>());
  for (const char* name : {"rm_start", "rm_menu", "rm_quennet", "rm_langSel", "rm_parental", "rm_age_input",
                           "rm_free_res"})
    w.add_scene({name, nullptr, nullptr});
  w.room_goto("rm_start");
}

}  // namespace game
