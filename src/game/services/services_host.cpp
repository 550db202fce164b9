#include "game/services/services_host.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "engine/storage/store.hpp"
#include "engine/text/text_renderer.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/globals.hpp"
#include "game/locale/loc_text.hpp"
#include "game/locale/text_image.hpp"
#include "game/shell/analytics.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"
#include "game/shell/transition.hpp"

namespace game {
namespace {

// All shared text images use the dialogs' text look.
constexpr int TEXT_STYLE = 6;
constexpr const char* EVENT = "Received_remote";
// The update prompt is checked this many frames after the menu starts, once the cross-fade is under way.
constexpr int UPDATE_CHECK_FRAMES = 10;

// One row of the shared text table: how image `index` is made.
struct text_image_spec {
  int index;
  const char* key;    // a text key, or nullptr for the fixed English text below
  const char* fixed;  // the text itself when `key` is nullptr
  bool resize;        // ums_resize (fitted into the box) or _text_to_sprite (wrapped at max_width)
  int size, max_width, max_height;
};

// Index 11 is two texts on two lines; it is made apart from this table.
constexpr text_image_spec TEXT_IMAGES[] = {
    {3, "other_games", nullptr, true, 22, 110, 20},
    {6, "rate_us", nullptr, true, 26, 190, 60},
    {7, "ok", nullptr, false, 36, 250, 0},
    {8, "no_internet", nullptr, false, 30, 400, 0},
    {10, "leave_feedback", nullptr, true, 26, 200, 100},
    {12, "yes", nullptr, false, 28, 400, 0},
    {14, "exit", nullptr, false, 42, 500, 0},
    // The language dialog speaks English whatever the language: it shows when that language's voices failed.
    {17, nullptr, "retry download", false, 26, 200, 0},
    {18, nullptr, "start en language", false, 26, 200, 0},
    {19, nullptr, "select another language", false, 26, 200, 0},
    {20, "no_internet", nullptr, false, 32, 800, 0},
};

double* remote_global(game_globals& g, const std::string& name) {
  if (name == "inter_kitchen") return &g.inter_kitchen;
  if (name == "inter_gym") return &g.inter_gym;
  if (name == "inter_attic") return &g.inter_attic;
  return nullptr;
}

// What the music check asks of `actions_snd`. The mixer keeps its built-in streams to itself and nothing in
// the game starts that track, so it never counts as playing here.
bool actions_snd_playing(const engine::world&) { return false; }

}  // namespace

std::string number_text(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  char buf[40];
  // The shortest of the usual precisions that reads back as the same number.
  for (int p = 6; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*g", p, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

std::string loc_text(const engine::world& w, const std::string& key) {
  if (auto host = w.first<services_host>()) return ums_get_loc_text(host->loc_key, host->loc_val, key);
  std::vector<std::string> keys, vals;
  ums_scr_loc_text(G(w), keys, vals);
  return ums_get_loc_text(keys, vals, key);
}

void services_host::on_create() {
  engine::entity::on_create();
  persistent = true;
  visible = false;
  game_globals& g = G(*this);
  fetch_def_time = w().seconds_to_frames(FETCH_DEFAULT_SECONDS);
  g.room_pre.clear();
  if (g.os_type == "android")
    if (auto* t = w().ctx().text) t->set_font_family("Roboto");
  ums_scr_loc_text(g, loc_key, loc_val);
  make_text_images();
  if (auto* s = w().ctx().services) s->RemoteConfig_init(REMOTE_DEFAULTS, false);
  timer[4] = 1;
}

void services_host::on_destroy() {
  if (text_task_.joinable()) text_task_.join();
  texts_.reset();
  delete_text_images();
  engine::entity::on_destroy();
}

// --- shared text images ------------------------------------------------------------------------------------------

void services_host::delete_text_images() {
  game_globals& g = G(*this);
  auto* r = w().ctx().gfx;
  for (int& id : g.spr_text) {
    if (r && id >= 0 && r->image_exists(id)) r->image_delete(id);
    id = -1;
  }
}

// What the text task draws: the texts in, their pixels out (read by the frame loop only after the join).
struct services_host::text_job {
  struct item {
    int index = -1;
    std::string text;
    bool resize = false;
    int size = 0, max_width = 0, max_height = 0;
  };
  std::vector<item> items;
  std::string family;
  std::vector<text_pixels> pixels;  // one per item
  uint64_t asked_in_frame = 0;
  bool started = false;
  std::atomic<bool> done{false};
};

void services_host::make_text_images() {
  if (text_task_.joinable()) text_task_.join();
  texts_.reset();
  delete_text_images();
  game_globals& g = G(*this);
  g.spr_text.assign(SPR_TEXT_COUNT, -1);
  const engine::context& ctx = w().ctx();
  if (!ctx.text || !ctx.gfx) {
    engine::log_error("locale: a text image was asked for before the text renderer and the renderer were set");
    return;
  }
  auto job = std::make_shared<text_job>();
  job->family = ctx.text->font_family();
  auto text_of = [&](const char* key) { return ums_get_loc_text(loc_key, loc_val, key); };
  for (const auto& t : TEXT_IMAGES)
    job->items.push_back({t.index, t.key ? text_of(t.key) : std::string(t.fixed), t.resize, t.size, t.max_width,
                          t.max_height});
  job->items.push_back({11, text_of("like_game") + "\n" + text_of("rate_it"), true, 32, 500, 150});
  job->asked_in_frame = w().frame();
  texts_ = job;
}

void services_host::start_text_task() {
  const std::shared_ptr<text_job> job = texts_;
  if (!job || job->started) return;
  job->started = true;
  text_task_ = engine::background_task([job] {
    // Pango's objects belong to the thread that made them: the task draws with a renderer of its own.
    engine::text::text_renderer renderer;
    renderer.set_font_family(job->family);
    for (const auto& t : job->items) {
      auto render = [&](int size) { return render_text_pixels(renderer, t.text, size, TEXT_STYLE, t.max_width); };
      job->pixels.push_back(t.resize ? fit_text(render, t.size, t.max_width, t.max_height).pixels
                                     : render(t.size));
      // Where tasks share the frame loop's thread, one text a frame.
      engine::background_pause(std::chrono::milliseconds(0));
    }
    job->done.store(true);
  });
}

void services_host::take_text_images(bool wait) {
  if (!texts_) return;
  // Started from the frame after the one that asked, once no scene change is under way: the frame that makes
  // the host (the boot's first, on the desktop) and the frames of a change have enough to do.
  if (wait || (w().frame() > texts_->asked_in_frame && !w().first<obj_free_res>() && !w().first<obj_swap_room>()))
    start_text_task();
  // Put in place at the first step after the task is done: a deadline would make a slow machine's frame wait.
  if (!wait && !texts_->done.load()) return;
  if (text_task_.joinable()) text_task_.join();
  const std::shared_ptr<text_job> job = std::move(texts_);
  game_globals& g = G(*this);
  const engine::context& ctx = w().ctx();
  if (!ctx.gfx) return;
  g.spr_text.assign(SPR_TEXT_COUNT, -1);
  for (size_t i = 0; i < job->items.size() && i < job->pixels.size(); ++i) {
    const text_pixels& p = job->pixels[i];
    if (p.width <= 0 || p.height <= 0) continue;
    const int id = ctx.gfx->image_create_from_pixels(p.width, p.height, p.rgba.data(), p.xorig, p.yorig);
    if (id >= 0) text_sprite_align(ctx, id, 1, 1);
    g.spr_text[static_cast<size_t>(job->items[i].index)] = id;
  }
}

int services_host::text_image(int index) {
  take_text_images(true);
  const auto& t = G(*this).spr_text;
  return index >= 0 && static_cast<size_t>(index) < t.size() ? t[static_cast<size_t>(index)] : -1;
}

int shared_text_image(const engine::world& w, int index) {
  if (auto host = w.first<services_host>()) return host->text_image(index);
  const auto& t = G(w).spr_text;
  return index >= 0 && static_cast<size_t>(index) < t.size() ? t[static_cast<size_t>(index)] : -1;
}

// --- remote configuration -----------------------------------------------------------------------------------------

std::optional<std::string> services_host::read_remote_var(size_t i) {
  auto* s = w().ctx().services;
  if (!s) return std::nullopt;
  const std::string& name = remote_var_name[i];
  if (remote_var_type[i] == "string") {
    auto raw = s->RemoteConfig_getString(name);
    if (!raw) return std::nullopt;
    if (G(*this).os_type == "desktop") return raw;
    const auto j = nlohmann::json::parse(*raw, nullptr, false);
    if (j.is_discarded()) {
      engine::log_warn(engine::str("remote config: \"", name, "\" is not JSON: ", raw->substr(0, 200)));
      return JSON_ERROR_PREFIX + *raw;
    }
    std::string text = j.dump();
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
  }
  auto v = s->RemoteConfig_getDouble(name);
  if (!v) return std::nullopt;
  return number_text(*v);
}

void services_host::store_remote_var(size_t i, const std::string& value) {
  game_globals& g = G(*this);
  const std::string& name = remote_var_name[i];
  if (remote_var_type[i] == "string") {
    remote_text[name] = value;
  } else if (double* slot = remote_global(g, name)) {
    *slot = std::strtod(value.c_str(), nullptr);
  }
}

void services_host::read_remote_vars() {
  game_globals& g = G(*this);
  const bool first_run = g.run_count == 1;
  for (size_t i = 0; i < remote_var_name.size(); ++i) {
    const std::string& name = remote_var_name[i];
    const auto value = read_remote_var(i);
    if (value) store_remote_var(i, *value);
    if (!fetch) continue;
    const std::string shown = value ? *value : "undefined";
    // Numbers go to the general report on iOS only; the first-run report is wanted from every system.
    if (!value || remote_var_type[i] == "string" || g.os_type == "ios") send_event(w(), EVENT, {name, shown});
    if (first_run) send_event(w(), EVENT, {"first_launch", name, shown});
  }
}

void services_host::firebase_answers_default() {
  game_globals& g = G(*this);
  const bool first_run = g.run_count == 1;
  for (size_t i = 0; i < remote_var_name.size(); ++i) {
    const std::string& name = remote_var_name[i];
    const auto value = read_remote_var(i);
    if (value) store_remote_var(i, *value);
    const std::string shown = "default_" + (value ? *value : std::string("undefined"));
    send_event(w(), EVENT, {name, shown});
    if (first_run) send_event(w(), EVENT, {"first_launch", name, shown});
  }
}

void services_host::on_timer(int n) {
  if (n == 4) read_remote_vars();
  if (n == 2) update_prompt();
}

void services_host::on_step() {
  take_text_images(false);
  if (!fetch_def) return;
  if (--fetch_def_time > 0) return;
  fetch_def = false;
  if (!G(*this).remote_init) {
    engine::log_info("remote config: no fetch within 100 seconds; reporting the defaults");
    firebase_answers_default();
  }
}

// --- update prompt -----------------------------------------------------------------------------------------------

void services_host::update_prompt() {
  game_globals& g = G(*this);
  const engine::kv_datetime last =
      engine::kv_time(g.updMap, "last_showFlex", engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15));
  const double closes = engine::kv_number(g.updMap, "flexible_start", 0);
  if (engine::kv_add_days(last, FLEX_PAUSE_DAYS) < engine::kv_datetime{w().now()} && closes < FLEX_MAX_CLOSES)
    if (auto* s = w().ctx().services) s->popUP_update(0);
}

void services_host::update_answer(const std::string& event) {
  game_globals& g = G(*this);
  if (event == "Flexible_close") {
    g.updMap["last_showFlex"] = engine::kv_datetime{w().now()};
    g.updMap["flexible_start"] = engine::kv_number(g.updMap, "flexible_start", 0) + 1;
    save_store(w(), UPD_FILE);
  } else if (event == "Last_ver") {
    g.updMap["flexible_start"] = 0;
    g.updMap["immediate_start"] = 0;
    g.updMap["last_showFlex"] = engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15);
    save_store(w(), UPD_FILE);
  } else if (event == "Immediate_close") {
    // Counts for this run only; the boot sets it back to 0 at every start.
    g.updMap["immediate_start"] = 1;
  } else {
    engine::log_info(engine::str("update prompt: unknown answer \"", event, "\" ignored"));
  }
}

// --- scenes ------------------------------------------------------------------------------------------------------

void services_host::scene_music() {
  game_globals& g = G(*this);
  const std::string& room = w().room();
  sound_manager_record* sm = g.sound_manager.get();
  if (!sm) return;
  if (room != "rm_menu" && room != "rm_start" && room != "rm_free_res") sm->_stop({"snd_menu_bg"}, true);
  if (room == "rm_menu" && !actions_snd_playing(w()) && g.music) sm->play_file_snd("snd_menu_bg", false, true);
}

void services_host::rating_offer() {
  game_globals& g = G(*this);
  if (g.run_count % 3 != 0 || !first_start || g.room_pre != "rm_start") return;
  if (g.os_type == "ios") {
    // iOS decides itself whether its prompt shows, so it is asked whatever "rate" holds.
    if (auto* s = w().ctx().services) s->ios_rate_us();
  } else if (engine::kv_number(g.setting, "rate", 0) == 0) {
    open_dialog(w(), "rate_us");
  }
}

void services_host::on_scene_start() {
  game_globals& g = G(*this);
  scene_music();
  if (w().room() == "rm_menu") {
    timer[2] = UPDATE_CHECK_FRAMES;
    rating_offer();
    first_start = false;
  }
  if (g.room_pre == "rm_langSel") {
    ums_scr_change_loc(g, loc_val);
    make_text_images();
  }
}

void services_host::on_scene_end() {
  // The scene left last, not counting the release scene.
  if (w().room() != "rm_free_res") G(*this).room_pre = w().room();
}

void services_host::on_key_press(const std::string& key) {
  if (key != "Tab" || G(*this).os_type != "desktop" || dialog_exists(w()) || arr.empty()) return;
  arr_cnt = std::clamp(arr_cnt, 0, static_cast<int>(arr.size()) - 1);
  open_dialog(w(), arr[static_cast<size_t>(arr_cnt)]);
  arr_cnt = (arr_cnt + 1) % static_cast<int>(arr.size());
}

void services_host::on_service(const engine::service_record& r) {
  const std::string id = r.id();
  if (id == "remote_config") {
    const auto ok = r.get_number("fetch");
    if (ok && *ok != 0) {
      fetch = true;
      timer[4] = 1;
      G(*this).remote_init = true;
      return;
    }
    if (!fetch_def && fetch_def_time > 0) fetch_def = true;
    engine::log_info("remote config: the fetch failed; the defaults stay in force");
  } else if (id == "Update") {
    update_answer(r.get_string("event"));
  } else if (id == "afterResume") {
    engine::log_info("services host: the game came back to the foreground");
  }
}

}  // namespace game
