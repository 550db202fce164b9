// The age gate's run-long entities as the boot creates them: the controller that hears the consent service's
// messages (the request for the age gate, the consent value to report once per installation), and the
// consent-service entity that starts the SDK.
// Not here: the age-gate scene itself (age_window.hpp, year_list.hpp).
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"

namespace game {

// The consent marker: "init" in section "consent" turns 1 once the consent value has been reported.
inline constexpr const char* CONSENT_INFO_FILE = "consent_info";

class obj_age_input_controller : public engine::entity {
 public:
  std::string NameRoomMenu = "rm_menu";  // where the age gate goes when it is done

  void on_create() override;
  void on_service(const engine::service_record& r) override;
};

class mediation : public engine::entity {
 public:
  void on_create() override;
};

}  // namespace game
