// The boot scene's one entity: the logo on white with its jingle, the stores, the run-long entities, a short
// wait for the remote configuration, the voice-pack check, then off to the menu or the language scene.
#pragma once

#include "engine/runtime/entity.hpp"
#include "game/globals.hpp"
#include "game/shell/hooks.hpp"

namespace game {

// Seeds the random generator, keeps the screen awake, sets the boot's globals, loads the stores.
void startupset(engine::world& w);

class obj_start : public engine::entity, public hook_target {
 public:
  bool start_optimize = false;
  bool assets_init = false;

  void on_create() override;
  void on_animation_end() override;
  void on_step() override;
  void on_service(const engine::service_record& r) override;
  void on_timer(int n) override;
  void on_draw() override;
  void run_hook(int n) override;

  void create_shell_entities();  // hook 1
  void arm_exit_timer();         // hook 0
  // The logo's decode is still under way: the boot shows white meanwhile.
  bool logo_waiting() const { return logo_waiting_; }

 private:
  bool logo_waiting_ = false;
  bool logo_stopped_ = false;
  bool shell_created_ = false;
  sprite_ref logo_;
};

}  // namespace game
