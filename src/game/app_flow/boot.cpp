#include "game/app_flow/boot.hpp"

#include <nlohmann/json.hpp>

#include "engine/gfx/renderer.hpp"
#include "engine/services/host.hpp"
#include "engine/storage/storage.hpp"
#include "game/age_gate/age_gate_entities.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/analytics.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/sound_calls.hpp"
#include "game/shell/stores.hpp"
#include "game/shell/touch_pool.hpp"

namespace game {

void startupset(engine::world& w) {
  game_globals& g = G(w);
  w.rng().randomize(static_cast<uint64_t>(w.now() * 1000));
  if (auto* s = w.ctx().services) s->set_power_saving(false);
  g.remote_init = false;
  g.room_next_.clear();
  g.room_after_inter = "rm_menu";
  g.update_lang = false;
  g.load_res.clear();
  g.project_directory = CZ_GAME_SOURCE_DIR;
  get_setting(w);
}

void obj_start::on_create() {
  G(*this).remote_init = false;
  start_optimize = false;
  startupset(w());
  w().instance_create<obj_age_input_controller>(0, 0)->depth = 0;
  const std::string& os = G(*this).os_type;
  assets_init = os != "android";
  x = 512;
  y = 287.5;
  if (os == "desktop") {
    // The desktop build leaves in this very frame, before anything is drawn, so its logo would be decoded (a
    // strip of every frame, the largest picture of the start) only to be let go unseen: it is not loaded.
    create_shell_entities();
    arm_exit_timer();
    timer[0] = 1;
    image_speed = 0;
    return;
  }
  // The logo strip, every frame of the animation side by side, is the largest picture of the start: it is
  // decoded beside the frame loop, and the boot stays white (and silent) until the step that finds it done.
  if (const auto entry = named_sprite_entry(w(), "spr_logo")) prefetch_pictures(w(), {entry->file}, entry->frames);
  logo_waiting_ = true;
}

void obj_start::on_animation_end() {
  // Plays once and holds its last frame.
  if (logo_stopped_) return;
  logo_stopped_ = true;
  image_speed = 0;
  if (const auto* img = w().ctx().gfx ? w().ctx().gfx->image_get(image.sprite) : nullptr)
    image_index = static_cast<double>(img->frames.size()) - 1;
  if (assets_init) create_shell_entities();
}

void obj_start::on_step() {
  if (logo_waiting_) {
    // Frames run back to back (scripts, tests) do not wait: the load takes the strip when its decode is done,
    // so every run gives the same frames.
    if (w().frames_paced() && prefetch_busy(w())) return;
    logo_waiting_ = false;
    // Takes the decoded strip (one that did not decode is tried here again, and reported).
    logo_ = load_named_sprite(w(), "spr_logo");
    set_sprite(*this, logo_);
    play_logo(w());
  }
  // A logo that is missing or has a single frame has no animation to end: it counts as played at once, or the
  // boot would wait for it for ever.
  if (logo_stopped_) return;
  const auto* img = w().ctx().gfx ? w().ctx().gfx->image_get(image.sprite) : nullptr;
  if (!img || img->frames.size() <= 1) on_animation_end();
}

void obj_start::on_service(const engine::service_record& r) {
  if (r.id() != "assets_copy") return;
  assets_init = true;
  if (w().ctx().store && !w().ctx().store->exists("first_start.txt")) {
    start_optimize = true;
    // By the save worker, as the stores: the service answers in the first frames.
    saves_of(w())->write_together({save_file{"first_start.txt", nullptr, "kek"}}, "", "the first start's mark");
  }
  if (logo_stopped_) create_shell_entities();
}

void obj_start::run_hook(int n) {
  if (n == 1) create_shell_entities();
  if (n == 0) arm_exit_timer();
}

void obj_start::create_shell_entities() {
  if (shell_created_) return;
  shell_created_ = true;
  w().instance_create<services_host>(1, 1);
  w().instance_create<obj_mtPool>(1, 1);
  w().instance_create<obj_bg>(1, 1);
  w().instance_create<obj_event_manager>(1, 1);
  create_sound_manager(w());
  timer[1] = start_optimize ? w().seconds_to_frames(3) : 10;
  // The scene the boot will most likely leave for: its largest pictures are decoded during the waits, not in
  // the frames of the change (the leave starts the same decode again only if it guessed wrong).
  const game_globals& g = G(*this);
  prefetch_scene_pictures(w(), g.current_mod == "XX" && g.system_language != "en" ? "rm_langSel" : "rm_menu");
}

void obj_start::on_timer(int n) {
  if (n == 1) {
    arm_exit_timer();
    return;
  }
  if (n != 0) return;
  game_globals& g = G(*this);
  scr_sprite_delete(w(), logo_);
  image.clear();
  if (g.current_mod != "XX" && g.current_mod != "en") {
    const std::string reply = w().ctx().services ? w().ctx().services->remote_assets_check("sound/" + g.current_mod)
                                                 : std::string(R"({"r":"ready"})");
    if (reply != R"({"r":"ready"})") {
      const auto j = nlohmann::json::parse(reply, nullptr, false);
      if (j.is_object() && j.contains("r") && j["r"] == "not_ready") {
        g.update_lang = true;
        room_goto_ext(w(), "rm_langSel", 0, true);
        return;
      }
    }
  }
  if (g.current_mod == "XX") {
    if (g.system_language == "en") {
      g.current_mod = "en";
      set_setting(w());
      room_goto_ext(w(), "rm_menu", 0, true);
    } else {
      room_goto_ext(w(), "rm_langSel", 0, true);
    }
    return;
  }
  room_goto_ext(w(), "rm_menu", 0, true);
}

void obj_start::arm_exit_timer() {
  const game_globals& g = G(*this);
  timer[0] = start_optimize && !g.remote_init ? w().seconds_to_frames(3) : 10;
  w().instance_create<mediation>(1, 1);
}

void obj_start::on_draw() {
  // The view is the whole frame: cleared to white in one plain fill, not blended over as a rectangle.
  if (auto* r = w().ctx().gfx) r->clear(engine::gfx::WHITE, 1);
  if (sprite_exists(w(), logo_)) draw_self();
  // Once the exit is armed, the boot leaves on the frame after the configuration is in.
  if (G(*this).remote_init && logo_stopped_ && timer[0] > 2) timer[0] = 1;
}

}  // namespace game
