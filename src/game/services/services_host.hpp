// The services host: the run-long entity behind the shared text images, the remote configuration, the update
// and rating prompts and the menu music. This is its start: the boot creates it; the rest follows.
#pragma once

#include "engine/runtime/entity.hpp"

namespace game {

class services_host : public engine::entity {
 public:
  void on_create() override;
  void on_scene_end() override;
  void on_service(const engine::service_record& r) override;
};

}  // namespace game
