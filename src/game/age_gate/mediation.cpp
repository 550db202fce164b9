#include "engine/services/build_settings.hpp"
#include "engine/services/host.hpp"
#include "game/age_gate/age_gate_entities.hpp"
#include "game/globals.hpp"

namespace game {

void mediation::on_create() {
  persistent = true;
  visible = false;
  if (auto* s = w().ctx().services) s->IronSource_Init(G(*this).os_type == "ios" ? engine::services::build_settings::IRONSOURCE_APP_KEY_IOS : engine::services::build_settings::IRONSOURCE_APP_KEY_ANDROID);
}

}  // namespace game
