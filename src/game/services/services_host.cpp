#include "game/services/services_host.hpp"

#include "game/globals.hpp"

namespace game {

void services_host::on_create() {
  persistent = true;
  visible = false;
}

void services_host::on_scene_end() {
  // The scene left last, not counting the release scene.
  if (w().room() != "rm_free_res") G(*this).room_pre = w().room();
}

void services_host::on_service(const engine::service_record& r) {
  if (r.id() == "remote_config") G(*this).remote_init = true;
}

}  // namespace game
