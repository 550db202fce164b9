// The grown-up scene rm_parental, reached through the parental gate: the two legal links, the rating and
// other-games buttons, the language button, the sound and music switches, saving the child's pictures, and the
// back button to the menu.
// Owns: the scene's buttons and where they stand (the links by their table, the rest by "misc/layout.json").
// Not here: the gate (captcha.hpp), the rating action shared with the rating dialog (dialog_actions.hpp), the
// language scene, the pictures themselves (save_pictures.hpp).
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

// The links' tint, and the tint of the text over the rating and other-games buttons.
inline constexpr uint32_t LINK_TEXT_COLOUR = (183u << 16) | (97u << 8) | 31u;
inline constexpr uint32_t BUTTON_TEXT_COLOUR = (49u << 16) | (144u << 8) | 223u;

class obj_frame_link : public obj_btn {
 public:
  std::function<void(engine::world&)> func_click;
  int text_sprite = -1;  // none for the links of this scene: the text is the button's own image
  uint32_t text_color = 0xFFFFFF;

  void on_create() override;
  void on_destroy() override;
  void on_click() override;
  void on_draw() override;
};

class obj_rate_it : public obj_btn {
 public:
  void on_create() override;
  void on_click() override;
  void on_draw() override;
};

class obj_btnOther : public obj_btn {
 public:
  void on_create() override;
  void on_click() override;
  void on_draw() override;
};

class obj_btnBackParental : public obj_btn, public back_key_taker {
 public:
  void on_create() override;
  void on_back_key() override { on_click(); }
  void on_click() override;
};

class obj_lang_menu : public obj_btn {
 public:
  void on_create() override;
  void on_press() override;
  void on_click() override;
};

// Writes every painted animal into the user's pictures folder and says how many in a toast.
class obj_btnSavePictures : public obj_btn {
 public:
  void on_create() override;
  void on_click() override;
};

// The addresses of the two links for the system the game runs on.
std::string privacy_policy_address(const engine::world& w);
std::string terms_of_use_address(const engine::world& w);
// The maker's page of other games in the store of the system the game runs on.
std::string developer_page_address(const engine::world& w);

// Creation step of rm_parental, after the view and the analytics flag: the links, then the layout's buttons.
void create_parental(engine::world& w);

}  // namespace game
