// The closing celebration obj_win_end: a full-screen burst of stars over everything, after which the game
// returns to the menu. At frame 38 the scene change starts while the burst plays on; at its end it goes away.
//
// When it plays: the first time every animal of the menu has been painted, as soon as the finished animal's
// dance has ended (never during a dance; maybe_start_finale). The setting "win_end_shown" keeps it to once.
#pragma once

#include <memory>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/hooks.hpp"

namespace game {

inline constexpr const char* WIN_END_RIG_FILE = "UI/win_end/zastavka.json";
// Its atlas page: the largest thing the finale's first frame reads.
inline constexpr const char* WIN_END_PAGE_FILE = "UI/win_end/zastavka.png";
inline constexpr const char* WIN_END_SHOWN_KEY = "win_end_shown";
inline constexpr double WIN_END_LEAVE_FRAME = 38;

class obj_win_end : public engine::entity, public hook_target {
 public:
  bool ps = false;  // the return to the menu has been started

  void on_create() override;
  void on_step() override;
  void on_animation_end() override;
  void on_destroy() override;
  void run_hook(int n) override;
  void leave_finale();
};

// Starts the finale when every animal of the menu is painted and it has never been shown; true when it did.
bool maybe_start_finale(engine::world& w);
// A dance starts: when the finale may follow it, its page is decoded beside the frame loop meanwhile (the
// finale starts on the frame the dance ends, on top of that frame's own work).
void prepare_finale(engine::world& w);

}  // namespace game
