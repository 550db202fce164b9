// Until the dialog framework exists, a dialog request is logged and nothing opens.
#include "game/dialogs/open_dialog.hpp"

#include "engine/runtime/log.hpp"

namespace game {

void open_dialog(engine::world&, const std::string& name) {
  engine::log_info(engine::str("dialog \"", name, "\" asked for; dialogs are not built yet"));
}

bool dialog_exists(const engine::world&) { return false; }

}  // namespace game
