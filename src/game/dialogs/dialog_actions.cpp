/*
 * Carries out what the dialog buttons ask for by handing each step to the code that owns it:
 * closing to the dialogs, addresses to the platform services, downloads and room changes to the
 * language scene. Nothing is kept here; the rating mark and the chosen language go into the
 * globals. The services may be null, and then no address is opened.
 */
#include "game/dialogs/dialog_actions.hpp"

#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "game/build_settings.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/globals.hpp"
#include "game/locale/lang_scene.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"

namespace game {

namespace bs = build_settings;

std::string store_page_address(const engine::world& w) {
  if (G(w).os_type == "ios") return std::string(bs::STORE_PAGE_URL_IOS);
  const auto* s = w.ctx().services;
  const std::string package = s ? std::string(s->package_name()) : std::string(bs::ANDROID_PACKAGE_NAME);
  return "market://details?id=" + package;
}

void scr_ok(engine::world& w) { close_dialog(w); }

void scr_yes_exit(engine::world& w) {
  engine::log_info("exit dialog: the game ends");
  w.request_exit(0);
}

void scr_rate(engine::world& w) {
  close_dialog(w);
  if (auto* s = w.ctx().services) s->open_url(store_page_address(w));
  // Set whether or not there were services to open the page.
  G(w).setting["rate"] = 1;
  save_store(w, SETTING_FILE);
}

void scr_feedback(engine::world& w) {
  if (auto* s = w.ctx().services) s->open_url(bs::FEEDBACK_URL);
}

void scr_retry_download(engine::world& w) { lang_retry_download(w); }

void scr_def_lang(engine::world& w) {
  game_globals& g = G(w);
  // Read before current_mod is overwritten, since lang_exit_room chooses the room from the old
  // language.
  const std::string old = g.current_mod;
  g.current_mod = "en";
  set_setting(w);
  room_goto_ext(w, lang_exit_room(w, old), 0, true);
}

void scr_another_lang(engine::world& w) {
  close_dialog(w);
  engine::log_info("start_lang dialog: closed to choose another language among the flags");
}

}  // namespace game
