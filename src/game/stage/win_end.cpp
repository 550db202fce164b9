// The finale: its rig is loaded directly (no cache entry, so the menu's release leaves it alone) and freed by
// the entity itself. It is persistent so that the burst plays on across the change to the menu.
#include "game/stage/win_end.hpp"

#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/globals.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"
#include "game/stage/dance.hpp"
#include "game/stage/next_animal.hpp"

namespace game {

namespace {
constexpr int LEAVE_HOOK = 1;
}

void obj_win_end::on_create() {
  engine::entity::on_create();
  engine::world& wd = w();
  const auto& g = G(wd);
  depth = -99999;
  persistent = true;
  // The rig's origin is its centre: it stands in the middle of the view.
  x = g.view_x + g.game_width / 2;
  y = g.view_y + g.game_height / 2;
  const auto file = wd.ctx().store ? wd.ctx().store->resolve_read(WIN_END_RIG_FILE) : std::nullopt;
  auto r = std::make_shared<engine::rig>();
  if (!file || !wd.ctx().rigs || !r->load(file->string(), *wd.ctx().rigs) || !r->valid()) {
    engine::log_error(engine::str("finale: cannot load \"", WIN_END_RIG_FILE, "\"; straight back to the menu"));
    return;
  }
  const auto* d = r->data();
  if (d && !d->animations.empty()) r->set_animation(d->animations.front().name, true);
  image.rig = std::move(r);
  image_index = 0;
  image_speed = 1;
}

void obj_win_end::on_step() {
  // Without its picture there is nothing to wait for.
  if (!ps && (!image.rig || image_index >= WIN_END_LEAVE_FRAME)) {
    ps = true;
    run_hook(LEAVE_HOOK);
  }
}

void obj_win_end::run_hook(int n) {
  if (n == LEAVE_HOOK) leave_finale();
}

void obj_win_end::leave_finale() { room_goto_ext(w(), "rm_menu", 0, true); }

void obj_win_end::on_animation_end() {
  image.clear();
  instance_destroy();
}

void obj_win_end::on_destroy() {
  image.clear();
  engine::entity::on_destroy();
}

namespace {

bool finale_due(engine::world& w) {
  const auto& g = G(w);
  return !engine::kv_bool(g.setting, WIN_END_SHOWN_KEY, false) && w.count<obj_win_end>() == 0 &&
         all_candidates_painted(w);
}

}  // namespace

void prepare_finale(engine::world& w) {
  if (finale_due(w)) prefetch_pictures(w, {WIN_END_PAGE_FILE});
}

bool maybe_start_finale(engine::world& w) {
  auto& g = G(w);
  if (!finale_due(w)) return false;
  // A child who has already tapped the next animal has chosen: the finale waits for a later dance.
  for (const auto& b : w.all<obj_btn_next_animal>())
    if (!b->mt_enable) return false;
  // From here the stage is leaving: no new dance may start only to be cut off, no other scene asked for.
  for (const auto& b : w.all<obj_btn_next_animal>()) b->mt_enable = false;
  for (const auto& b : w.all<obj_btn_dance>()) b->mt_enable = false;
  g.setting[WIN_END_SHOWN_KEY] = true;
  save_store(w, "setting.json");
  engine::log_info("finale: every animal is painted");
  w.instance_create<obj_win_end>(0, 0);
  return true;
}

}  // namespace game
