// The age gate's run-long entities as the boot creates them: the controller that waits for the consent service's
// age request, and the consent-service entity. Their age-gate behaviour comes with the age gate itself.
#pragma once

#include "engine/runtime/entity.hpp"

namespace game {

class obj_age_input_controller : public engine::entity {
 public:
  void on_create() override {
    persistent = true;
    visible = false;
  }
};

class mediation : public engine::entity {
 public:
  void on_create() override;
};

}  // namespace game
