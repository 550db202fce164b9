// Usage analytics: send_event and the run-long entity obj_event_manager that reports the start of each run, a
// heartbeat every ten seconds, first visits of scenes and the time spent in each.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"

namespace game {

// Reports one event with up to four values. Never fails for the caller.
void send_event(engine::world& w, const std::string& name, const std::vector<std::string>& values = {});

class obj_event_manager : public engine::entity {
 public:
  long time = 0;         // seconds since creation, in steps of 10
  long sec_counter = 0;  // frames since the current scene started
  long room_counter = 0;

  void on_create() override;
  void on_timer(int n) override;
  void on_step() override { ++sec_counter; }
  void on_scene_start() override;
  void on_scene_end() override;
};

}  // namespace game
