// The consent service's side of the game: starting the SDK, and the controller that answers its messages.
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "game/age_gate/age_gate_entities.hpp"
#include "game/build_settings.hpp"
#include "game/globals.hpp"
#include "game/shell/analytics.hpp"

namespace game {

void obj_age_input_controller::on_create() {
  persistent = true;
  visible = false;
  NameRoomMenu = "rm_menu";
  // Every run starts without a request: the SDK asks again in each run where it wants the gate.
  G(*this).show_age_window = 0;
}

void obj_age_input_controller::on_service(const engine::service_record& r) {
  if (r.id() != "iron_source" || r.get_string("type") != "cmp") return;
  const std::string action = r.get_string("action");
  game_globals& g = G(*this);
  if (action == "age_gate") {
    // Shown at the next menu start; a request after the gate was shown in this run waits for the next run.
    if (g.show_age_window == 0) g.show_age_window = 1;
    return;
  }
  if (action != "consent_get") return;
  auto* store = w().ctx().store;
  if (!store) return;
  engine::ini marker = engine::ini_load(*store, CONSENT_INFO_FILE);
  if (marker.read_real("consent", "init", 0) != 0) return;
  auto* s = w().ctx().services;
  const std::string value = s ? s->IronSource_readConsent() : std::string();
  send_event(w(), "ads_counter", {"consent", value});
  marker.write_real("consent", "init", 1);
  if (!engine::ini_save(*store, CONSENT_INFO_FILE, marker))
    engine::log_warn("consent: cannot write the consent marker; the value may be reported again next run");
}

void mediation::on_create() {
  persistent = true;
  visible = false;
  if (auto* s = w().ctx().services)
    s->IronSource_Init(G(*this).os_type == "ios" ? build_settings::IRONSOURCE_APP_KEY_IOS
                                                 : build_settings::IRONSOURCE_APP_KEY_ANDROID,
                       0);
}

}  // namespace game
