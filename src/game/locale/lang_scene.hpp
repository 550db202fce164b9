// The language scene rm_langSel: the controller `lang_control` (offered languages, the flag grid, fetching a
// voice pack with its progress bar, the answers of the voice-pack service), the flag button `obj_btn_lang`,
// the scene's back button `obj_btn_loc_back`, and what the "start_lang" dialog's buttons ask of the scene.
// Not here: the voice-pack service itself (engine/services/remote_assets.hpp), the dialog framework
// (src/game/dialogs), the grown-up scene and its language button.
// Nothing here changes `current_mod` until the chosen language's pack is on the device.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/runtime/entity.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/hooks.hpp"

namespace engine::gfx {
class renderer;
}

namespace game {

// The only status text that counts a pack as present.
inline constexpr const char* PACK_READY = R"({"r":"ready"})";
// How often the flags look at the network again.
inline constexpr double LANG_NETWORK_CHECK_SECONDS = 5;
// The flag grid: columns of five, filled top to bottom, then left to right.
inline constexpr double FLAG_X0 = 145, FLAG_DX = 245, FLAG_Y0 = 110, FLAG_DY = 90;
inline constexpr int FLAGS_PER_COLUMN = 5;
// The check mark and the download badge sit on the flag's top-right corner.
inline constexpr double FLAG_BADGE_DX = 80, FLAG_BADGE_DY = -20;
inline constexpr double NO_WIFI_SCALE = 0.7;
// The glow: a triangle wave of opacity, its phase advanced this much a frame and wrapped at 2.
inline constexpr double GLOW_STEP = 0.06;
inline constexpr double GLOW_OFFSET = 4;
inline constexpr uint32_t GLOW_COLOUR = 0xC0C0C0;
// The progress bar stands at the scene centre.
inline constexpr double BAR_X = 512, BAR_Y = 288;

// The game's code for a device language code: the old codes some systems still report ("iw", "in") become
// today's; any other code comes back lower-cased as it is.
std::string get_lang(std::string_view device_code);

// Registers "shd_colf" unless it is there: every covered pixel takes the draw's tint, at the texel's alpha times
// the draw's opacity, so an image draws as its own shape filled flat in one colour.
void register_colf_shader(engine::gfx::renderer& r);

// Places the scene's entities: the controller, and the back button at `back_pos`.
void place_lang_scene(engine::world& w, std::pair<double, double> back_pos);

class obj_btn_lang : public obj_btn {
 public:
  std::string locale;
  bool online = false;
  bool download = true;
  bool sel = false;
  bool blink = false;
  uint32_t hl_color = GLOW_COLOUR;
  double hl_alpha = 0;

  void on_create() override;
  void on_press() override;
  void on_click() override;
  void on_step() override;
  void on_draw() override;

  // Greyed, with the no-connection badge: the pack is missing and the network is down.
  bool greyed() const { return download && !online; }
};

class lang_control : public engine::entity, public hook_target {
 public:
  std::vector<std::string> lang_list;
  std::string pending_loc;
  bool load = false;
  double dl = 0;
  double dl_size = 100;

  void on_create() override;
  void on_timer(int n) override;
  void on_draw() override;
  void on_service(const engine::service_record& r) override;
  void run_hook(int n) override;  // 0: build_flags

  void build_flags();
  // Asks the voice-pack service for the pack of `code`; true when the download began ("r" is "start").
  bool request_pack(const std::string& code);
  bool listed(const std::string& code) const;
  // Is the pack of `code` on the device ("en" always is)?
  bool present(const std::string& code) const;
  void remove_flags();
  // "retry download" of the "start_lang" dialog.
  void retry_download();
  // Sets `code` as the language, saves it and leaves the scene: to the menu when no language had been
  // chosen, to the grown-up scene when that is where the scene was entered from, else to the menu.
  void choose(const std::string& code);
  // The scene the language scene was entered from (`room_pre` at its start).
  const std::string& entered_from() const { return entered_from_; }

 private:
  void on_download_error();
  std::string entered_from_;
};

// The scene's back button: drawn and active only when a language has been chosen and the scene was entered
// from the grown-up scene. It takes the Back key, which runs its click directly.
class obj_btn_loc_back : public obj_btn, public back_key_taker {
 public:
  void on_create() override;
  void on_step() override;
  void on_press() override;
  void on_click() override;
  void on_draw() override;
  void on_back_key() override { on_click(); }
  bool active() const;
};

// The "start_lang" dialog's buttons, for the dialog framework.
void lang_retry_download(engine::world& w);
// Where the scene goes once a language is set (see lang_control::choose), from any scene.
std::string lang_exit_room(const engine::world& w, const std::string& old_mod);

}  // namespace game
