#include "game/dialogs/open_dialog.hpp"

#include "game/dialogs/obj_dlg.hpp"

namespace game {

void open_dialog(engine::world& w, const std::string& name) {
  // The kind is set in the creating frame; the dialog builds its pieces from it one frame later.
  if (auto d = w.instance_create<obj_dlg>(512, 287.5)) d->name = name;
}

bool dialog_exists(const engine::world& w) { return w.count<obj_dlg>() > 0; }

}  // namespace game
