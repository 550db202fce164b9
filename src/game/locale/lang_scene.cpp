// The language scene (see lang_scene.hpp).
// Sections: codes and the glow shader; the controller (creation, flags, requests, service answers, progress
// bar); the flag button; the back button; the dialog's retry.
#include "game/locale/lang_scene.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/host.hpp"
#include "game/dialogs/dialog_actions.hpp"
#include "game/dialogs/obj_dlg.hpp"
#include "game/dialogs/open_dialog.hpp"
#include "game/globals.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/stores.hpp"

namespace game {

namespace {

// The "r" of a service reply, "" when the reply is not a JSON object with a text "r".
std::string reply_r(const std::string& reply) {
  const auto j = nlohmann::json::parse(reply, nullptr, false);
  if (!j.is_object() || !j.contains("r") || !j["r"].is_string()) return "";
  return j["r"].get<std::string>();
}

bool network_online(engine::world& w) {
  auto* s = w.ctx().services;
  return s && s->network_online();
}

void draw_at(engine::world& w, sprite_ref s, double x, double y, double scale, uint32_t tint = 0xFFFFFF,
             double alpha = 1) {
  auto* gfx = w.ctx().gfx;
  if (!gfx || s.image < 0) return;
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(scale);
  p.tint = {static_cast<uint8_t>((tint >> 16) & 0xFF), static_cast<uint8_t>((tint >> 8) & 0xFF),
            static_cast<uint8_t>(tint & 0xFF), 255};
  p.alpha = static_cast<float>(alpha);
  gfx->draw_image(engine::gfx::tex_ref::of_image(s.image), static_cast<float>(x), static_cast<float>(y), p);
}

}  // namespace

std::string get_lang(std::string_view device_code) {
  std::string code(device_code);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Older systems still report the codes ISO 639 withdrew for Hebrew and Indonesian.
  if (code == "iw") return "he";
  if (code == "in") return "id";
  return code;
}

void register_colf_shader(engine::gfx::renderer& r) {
  if (r.shader_exists("shd_colf")) return;
  r.shader_register("shd_colf", [](const engine::gfx::fragment& f, const engine::gfx::shader_inputs&) {
    return engine::gfx::float4{f.colour.r, f.colour.g, f.colour.b, f.texel.a * f.colour.a};
  });
}

void place_lang_scene(engine::world& w, std::pair<double, double> back_pos) {
  w.instance_create<lang_control>(0, 0);
  w.instance_create<obj_btn_loc_back>(back_pos.first, back_pos.second);
}

std::string lang_exit_room(const engine::world& w, const std::string& old_mod) {
  if (old_mod == "XX") return "rm_menu";
  // Back to the grown-up scene only when the scene was entered from there: a child sent here by the boot to
  // update its language's voices goes on to the menu, never past the parental gate.
  std::string from = G(w).room_pre;
  if (auto c = w.first<lang_control>()) from = c->entered_from();
  return from == "rm_parental" ? "rm_parental" : "rm_menu";
}

// --- controller ------------------------------------------------------------------------------------------------

void lang_control::on_create() {
  engine::entity::on_create();
  game_globals& g = G(*this);
  entered_from_ = g.room_pre;
  if (auto* s = w().ctx().services) {
    for (std::string c = s->remote_assets_find_start("./sound/"); !c.empty(); c = s->remote_assets_find_next())
      if (!listed(c)) lang_list.push_back(c);
  }
  build_flags();
  loadSprite(w(), "lang/spr_no_wifi.png", "wifi");
  loadSprite(w(), "lang/spr_check.png", "spr_sel");
  loadSprite(w(), "lang/spr_download.png", "spr_download");
  loadSprite(w(), "lang/progress_full.png", "spr_bar");
  loadSprite(w(), "lang/progress_empty.png", "spr_back");
  timer[0] = w().seconds_to_frames(LANG_NETWORK_CHECK_SECONDS);

  if (g.current_mod == "XX") {
    const std::string device = get_lang(g.system_language);
    // English ships with the game: it is never fetched.
    const bool fetchable = device != "en" && listed(device);
    if (network_online(w())) {
      if (fetchable && request_pack(device)) {
        pending_loc = device;
        load = true;
        g.auto_lang = true;
        remove_flags();
      }
    } else {
      pending_loc = device;
      if (fetchable) {
        open_dialog(w(), "start_lang");
        set_metrica_flag(w(), "first_no_inet");
      }
    }
  }
  if (g.update_lang && g.current_mod != "XX" && g.current_mod != "en") {
    if (request_pack(g.current_mod)) {
      pending_loc = g.current_mod;
      load = true;
      remove_flags();
    }
  }
}

void lang_control::run_hook(int n) {
  if (n == 0) build_flags();
}

bool lang_control::listed(const std::string& code) const {
  return std::find(lang_list.begin(), lang_list.end(), code) != lang_list.end();
}

bool lang_control::present(const std::string& code) const {
  if (code == "en") return true;
  auto* s = w().ctx().services;
  return s && s->remote_assets_check("sound/" + code) == PACK_READY;
}

bool lang_control::request_pack(const std::string& code) {
  auto* s = w().ctx().services;
  if (!s || code.empty() || code == "en") return false;
  return reply_r(s->remote_assets_download("sound/" + code)) == "start";
}

void lang_control::remove_flags() {
  for (auto f : w().all<obj_btn_lang>()) f->instance_destroy();
}

void lang_control::build_flags() {
  remove_flags();
  game_globals& g = G(*this);
  if (!listed("en")) lang_list.push_back("en");
  const std::string device = get_lang(g.system_language);

  std::vector<std::string> order;
  std::vector<bool> is_present;
  const auto place = [&](const std::string& code, bool pres) {
    if (std::find(order.begin(), order.end(), code) != order.end()) return;
    order.push_back(code);
    is_present.push_back(pres);
  };
  const std::string first = g.current_mod != "XX" ? g.current_mod : listed(device) ? device : "en";
  place(first, present(first));
  // Present languages next, then the rest, each group in the service's order.
  std::vector<bool> pres_of(lang_list.size());
  for (size_t i = 0; i < lang_list.size(); ++i) pres_of[i] = present(lang_list[i]);
  for (size_t i = 0; i < lang_list.size(); ++i)
    if (pres_of[i]) place(lang_list[i], true);
  for (size_t i = 0; i < lang_list.size(); ++i) place(lang_list[i], pres_of[i]);

  const bool online = network_online(w());
  for (size_t i = 0; i < order.size(); ++i) {
    const int col = static_cast<int>(i) / FLAGS_PER_COLUMN, row = static_cast<int>(i) % FLAGS_PER_COLUMN;
    auto f = w().instance_create<obj_btn_lang>(FLAG_X0 + FLAG_DX * col, FLAG_Y0 + FLAG_DY * row);
    if (!f) continue;
    const std::string& code = order[i];
    f->locale = code;
    f->online = online;
    f->sel = code == g.current_mod;
    f->blink = code == device && g.current_mod == "XX";
    // Codes come from the service, which only lists names of [a-z0-9_-]: the path stays inside "lang/".
    set_sprite(*f, loadSprite(w(), "lang/spr_lang_" + code + ".png", "spr_lang_" + code));
    f->download = !is_present[i];
    f->depth = -1;
  }
}

void lang_control::on_timer(int n) {
  if (n != 0) return;
  const bool online = network_online(w());
  for (auto f : w().all<obj_btn_lang>()) f->online = online;
  timer[0] = w().seconds_to_frames(LANG_NETWORK_CHECK_SECONDS);
}

void lang_control::on_service(const engine::service_record& r) {
  if (r.id() != "remote_assets") return;
  game_globals& g = G(*this);
  const std::string status = r.get_string("status");
  if (status == "download") {
    const auto total = r.get_number("total_size");
    const auto done = r.get_number("downloaded_size");
    dl_size = total && std::isfinite(*total) ? *total : dl_size;
    dl = done && std::isfinite(*done) ? *done : 0;
  } else if (status == "complete") {
    if (g.auto_lang) set_metrica_flag(w(), "first_auto");
    set_metrica_flag(w(), "first_success_lang");
    if (!load) return;
    g.auto_lang = false;
    g.update_lang = false;
    dl = 0;
    load = false;
    choose(pending_loc);
  } else if (status == "error") {
    // An end of a download this scene did not start (one cancelled on an earlier visit) changes nothing here.
    if (!load) return;
    on_download_error();
  }
}

void lang_control::on_download_error() {
  game_globals& g = G(*this);
  dl = 0;
  load = false;
  build_flags();
  if (dialog_exists(w())) close_dialog(w());
  if (g.current_mod == "XX" || g.update_lang) {
    // The device's own code, as the platform reports it.
    if (!listed(g.system_language)) return;
    open_dialog(w(), "start_lang");
    if (g.current_mod == "XX") set_metrica_flag(w(), "first_no_inet");
    dialog_message(w(), NETWORK_MESSAGE);
    return;
  }
  open_dialog(w(), "no_inet");
}

void lang_control::choose(const std::string& code) {
  game_globals& g = G(*this);
  const std::string old = g.current_mod;
  g.current_mod = code;
  set_setting(w());
  engine::log_info(engine::str("language: ", code, old == "XX" ? " chosen" : " set (was " + old + ")"));
  room_goto_ext(w(), lang_exit_room(w(), old), 0, true);
}

void lang_control::retry_download() {
  game_globals& g = G(*this);
  if (!network_online(w())) {
    dialog_message(w(), NETWORK_MESSAGE);
    return;
  }
  if (!listed(pending_loc) || !request_pack(pending_loc)) return;
  load = true;
  g.auto_lang = true;
  remove_flags();
  close_dialog(w());
}

void lang_control::on_draw() {
  if (!load) return;
  const sprite_ref back = cached_sprite(w(), "spr_back");
  const sprite_ref bar = cached_sprite(w(), "spr_bar");
  draw_at(w(), back, BAR_X, BAR_Y, 1);
  auto* gfx = w().ctx().gfx;
  const int bw = sprite_width(w(), back);
  if (!gfx || bar.image < 0 || bw <= 0) return;
  double part = dl_size > 0 && std::isfinite(dl / dl_size) ? dl / dl_size : 0;
  part = std::clamp(part, 0.0, 1.0);
  const int fw = sprite_width(w(), bar), fh = sprite_height(w(), bar);
  const int cut = std::min(fw, static_cast<int>(std::lround(bw * part)));
  if (cut <= 0) return;
  gfx->draw_image_part(engine::gfx::tex_ref::of_image(bar.image), 0, 0, cut, fh,
                       static_cast<float>(BAR_X - fw / 2.0), static_cast<float>(BAR_Y - fh / 2.0));
}

// --- flag button -----------------------------------------------------------------------------------------------

void obj_btn_lang::on_create() {
  obj_btn::on_create();
  // Flags stand where the grid puts them, in scene coordinates.
  btn_auto_align = false;
}

void obj_btn_lang::on_press() {
  obj_btn::on_press();
  G(*this).auto_lang = false;
}

void obj_btn_lang::on_click() {
  auto ctrl = w().first<lang_control>();
  if (!ctrl) return;  // flags belong to the controller's scene
  if (!download) {
    set_metrica_flag(w(), "first_press_lang");
    ctrl->choose(locale);
    return;
  }
  if (network_online(w()) && ctrl->request_pack(locale)) {
    ctrl->pending_loc = locale;
    ctrl->load = true;
    set_metrica_flag(w(), "first_press_lang");
    ctrl->remove_flags();  // this flag included: nothing of it runs after this line
    return;
  }
  open_dialog(w(), "no_inet");
}

void obj_btn_lang::on_step() {
  obj_btn::on_step();
  if (!exists() || !blink) return;
  // The glow's phase moves here rather than in the draw, which only reads it.
  hl_alpha += GLOW_STEP;
  while (hl_alpha > 2) hl_alpha -= 2;
}

void obj_btn_lang::on_draw() {
  engine::world& wd = w();
  auto* gfx = wd.ctx().gfx;
  if (!gfx || image.sprite < 0) return;
  const sprite_ref flag{image.sprite, -1};
  const double scale = image_xscale;
  if (blink) {
    register_colf_shader(*gfx);
    gfx->shader_set("shd_colf");
    const double a = std::abs(hl_alpha - 1);
    for (double dx : {-GLOW_OFFSET, GLOW_OFFSET})
      for (double dy : {-GLOW_OFFSET, GLOW_OFFSET}) draw_at(wd, flag, x + dx, y + dy, scale, hl_color, a);
    gfx->shader_reset();
  }
  // Greyed drawing: each image through its copy made as "shd_desaturateL" makes it, so the whole rest of the
  // flag looks as drawn through that shader.
  const bool grey = greyed();
  const auto look = [&](sprite_ref s) { return grey ? grey_sprite(wd, s) : s; };
  draw_at(wd, look(flag), x, y, scale, image_blend, image_alpha);
  const double bx = x + FLAG_BADGE_DX, by = y + FLAG_BADGE_DY;
  if (sel) draw_at(wd, look(cached_sprite(wd, "spr_sel")), bx, by, scale);
  if (download) draw_at(wd, look(cached_sprite(wd, "spr_download")), bx, by, scale);
  if (grey) draw_at(wd, look(cached_sprite(wd, "wifi")), x, y, NO_WIFI_SCALE);
}

// --- back button -----------------------------------------------------------------------------------------------

void obj_btn_loc_back::on_create() {
  obj_btn::on_create();
  // In front of the flags, behind any dialog, so an open dialog takes the Back key first.
  depth = -20;
  set_sprite(*this, load_named_sprite(w(), "spr_btn_back"));
}

bool obj_btn_loc_back::active() const {
  const game_globals& g = G(*this);
  if (g.current_mod == "XX") return false;
  auto c = w().first<lang_control>();
  return (c ? c->entered_from() : g.room_pre) == "rm_parental";
}

void obj_btn_loc_back::on_step() {
  obj_btn::on_step();
  if (!exists()) return;
  // Hidden, it neither takes touches nor the Back key.
  const bool on = active();
  track_back_key = on;
  if (!on) mt_enable = false;
}

void obj_btn_loc_back::on_press() {
  if (active()) obj_btn::on_press();
}

void obj_btn_loc_back::on_click() {
  if (!active()) return;
  if (auto* s = w().ctx().services) s->remote_assets_cancel();
  room_goto_ext(w(), "rm_parental", 0, true);
}

void obj_btn_loc_back::on_draw() {
  if (active()) draw_self();
}

// --- the dialog's retry ------------------------------------------------------------------------------------------

void lang_retry_download(engine::world& w) {
  if (auto c = w.first<lang_control>()) {
    c->retry_download();
    return;
  }
  // The dialog outside the language scene (the desktop's dialog cycle): there is no download to retry.
  if (!network_online(w)) dialog_message(w, NETWORK_MESSAGE);
}

}  // namespace game
