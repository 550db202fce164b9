// The game's scenes with their creation steps, and install(): the game's state, its platform hooks and the
// boot scene. Scenes whose content belongs to other modules get it from their scene-start entities.
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/services/host.hpp"
#include "engine/storage/storage.hpp"
#include "game/age_gate/age_window.hpp"
#include "game/app_flow/boot.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/game.hpp"
#include "game/globals.hpp"
#include "game/locale/lang_scene.hpp"
#include "game/menu/menu_scene.hpp"
#include "game/parental/parental_scene.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/crash_reporter.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/layout_table.hpp"
#include "game/shell/stores.hpp"
#include "game/shell/transition.hpp"
#include "game/shell/view.hpp"

namespace game {

std::pair<double, double> layout_position(engine::world& w, const std::string& scene, const std::string& type,
                                          std::pair<double, double> fallback) {
  if (!w.ctx().store) return fallback;
  const auto text = w.ctx().store->read_file("misc/layout.json", 1 << 20);
  if (!text) return fallback;
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("scenes") || !j["scenes"].contains(scene) || !j["scenes"][scene].is_array())
    return fallback;
  for (const auto& e : j["scenes"][scene])
    if (e.is_object() && e.value("type", "") == type && e.contains("x") && e.contains("y") && e["x"].is_number() &&
        e["y"].is_number())
      return {e["x"].get<double>(), e["y"].get<double>()};
  return fallback;
}

namespace {

constexpr uint32_t STAGE_BACKDROP = 0xDDEFF9;
// The age gate's white window stands on a quiet grey-blue, a grown-up's screen rather than a child's.
constexpr uint32_t AGE_GATE_BACKDROP = 0x8A97A8;

// The colouring stage: its controller, and the back button to the menu in the top-left corner.
void place_stage(engine::world& w) {
  place_colouring_stage(w);
  const auto [bx, by] = layout_position(w, "rm_quennet", "obj_btnBack", {46, 44});
  w.instance_create<obj_btnBack>(bx, by);
}

void add_scenes(engine::world& w) {
  using engine::world;
  w.add_scene({"rm_start", [](world& wd) { wd.instance_create<obj_start>(0, 0); },
               [](world& wd) { setup_view_start(wd); }});
  w.add_scene({"rm_free_res", nullptr, [](world& wd) {
                 setup_view(wd);
                 set_metrica_flag(wd, "first_enter_menu");
               }});
  w.add_scene({"rm_menu", nullptr, [](world& wd) {
                 setup_view(wd);
                 create_menu(wd);
               }});
  // The colouring stage stands on a pale sky, so the white part silhouettes and the painted animal read clearly.
  w.add_scene({"rm_quennet", [](world& wd) { place_stage(wd); }, nullptr, STAGE_BACKDROP});
  w.add_scene({"rm_langSel",
               [](world& wd) { place_lang_scene(wd, layout_position(wd, "rm_langSel", "obj_btn_loc_back", {60, 50})); },
               [](world& wd) {
                 setup_view(wd);
                 set_metrica_flag(wd, "first_enter_lang");
               }});
  w.add_scene({"rm_parental", nullptr, [](world& wd) {
                 setup_view(wd);
                 set_metrica_flag(wd, "first_enter_pc");
                 create_parental(wd);
               }});
  w.add_scene({"rm_age_input", nullptr, [](world& wd) { setup_view(wd); create_age_input(wd); }, AGE_GATE_BACKDROP});
}

void connect_platform(engine::world& w, game_globals& g) {
  engine::services::host* s = w.ctx().services;
  if (s) {
    g.os_type = s->os_kind_name();
    g.system_language = s->system_language();
    g.event_sink = [s](const std::string& name, const std::vector<std::string>& values) {
      std::vector<engine::services::event_value> v(values.begin(), values.end());
      s->send_event(name, v);
    };
    g.on_screen_message = [s](const std::string& text) { s->show_message(text); };
  }
  if (w.ctx().store) {
    if (auto log_file = w.ctx().store->data_path("crash.log")) {
      auto reporter = std::make_shared<crash_reporter>(*log_file);
      engine::world* wp = &w;
      g.CrashReport_log = [reporter, wp](const std::string& line) { reporter->log(line, wp->now()); };
    }
  }
}

}  // namespace

void install(engine::world& w) {
  auto g = std::make_shared<game_globals>();
  w.set_game(g);
  g->rig_host = w.ctx().rigs;
  connect_platform(w, *g);
  install_catalogue(*g);
  register_shell_shaders(w);
  init_builtin_sprites(w);
  add_scenes(w);
  w.room_goto("rm_start");
}

}  // namespace game
