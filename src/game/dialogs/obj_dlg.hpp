// The dialog framework: the modal panel obj_dlg (frame, dimmer, close button) and its pieces (buttons, texts,
// pictures) placed from the layout tables by kind; closing every dialog at once; the message limiter.
// Not here: the pieces of each kind and the positions (dialog_layout.cpp), what the buttons do
// (dialog_actions.cpp), the shared text images they draw (the services host).
// Desktop layout editing of the pieces: dialog_editing.hpp.
#pragma once

#include <string>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/dialogs/dialog_editing.hpp"
#include "game/dialogs/dialog_layout.hpp"
#include "game/globals.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/hooks.hpp"
#include "game/shell/touch_pool.hpp"
#include "game/shell/transition.hpp"

namespace game {

// Draw depths: the dimmer behind the frame, the pieces in front of it, pictures over texts.
inline constexpr double DLG_DEPTH_DIMMER = -99;
inline constexpr double DLG_DEPTH_FRAME = -100;
inline constexpr double DLG_DEPTH_BUTTON = -101;
inline constexpr double DLG_DEPTH_TEXT = -102;
inline constexpr double DLG_DEPTH_PIC = -103;
// The tint of every dialog text, on buttons and off them.
inline constexpr uint32_t DLG_TEXT_COLOUR = (49u << 16) | (144u << 8) | 223u;
// The message limiter lets one system message through per this many seconds.
inline constexpr double DLG_MESSAGE_SECONDS = 3;
// The close button stands this far in from the frame's top-right corner.
inline constexpr double DLG_CLOSE_INSET = 15;

// The frame is a touch target of its own: a tap on it, away from its buttons, is caught and does nothing,
// so a child's tap on the text does not close the dialog.
class obj_dlg : public mtObj, public back_key_taker, public hook_target {
 public:
  std::string name;
  engine::handle<obj_screen_locker> scr;
  engine::handle<obj_btn_close> ist;
  bool toast = true;

  void on_create() override;
  void on_destroy() override;
  void on_timer(int n) override;
  void on_step() override;
  void on_back_key() override { close_dialog(); }
  void run_hook(int n) override;

  void build_dialog();  // hook 1
  void close_dialog();  // hook 0
};

class obj_dlg_btn : public obj_btn, public layout_editable {
 public:
  dialog_action use = nullptr;
  int ind = -1;
  int spr = -1;  // text image drawn at the centre

  void on_create() override;
  // While editing, a press grabs the button instead of pressing it.
  void on_press() override;
  void on_click() override;
  void on_draw() override;
  void on_key_press(const std::string& key) override { layout_key(*this, *this, key); }
  const char* layout_table() const override { return "btn"; }
  int layout_number() const override { return ind; }
  bool layout_hit(double px, double py) const override { return mt_hit(px, py); }
};

class obj_dlg_text : public engine::entity, public layout_editable {
 public:
  int ind = -1;
  int spr_text = -1;
  uint32_t col = 0xFFFFFF;

  void on_draw() override;
  void on_key_press(const std::string& key) override { layout_key(*this, *this, key); }
  const char* layout_table() const override { return "text"; }
  int layout_number() const override { return ind; }
  bool layout_hit(double px, double py) const override;
};

class obj_dlg_pic : public engine::entity, public layout_editable {
 public:
  int ind = -1;

  void on_draw() override;
  void on_key_press(const std::string& key) override { layout_key(*this, *this, key); }
  const char* layout_table() const override { return "pic"; }
  int layout_number() const override { return ind; }
  bool layout_hit(double px, double py) const override;
};

// Creates the pieces of `kind` for the dialog at their table positions; nothing for an unknown kind.
void get_dialog(engine::world& w, const std::string& kind);
// Destroys every dialog with its dimmer and close button, then every piece.
void close_dialog(engine::world& w);
// Shows a system message unless an open dialog's limiter holds it back; true when it was shown.
bool dialog_message(engine::world& w, const std::string& text);

}  // namespace game
