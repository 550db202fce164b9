#include "game/running_game.hpp"

#include <utility>

#include "game/build_settings.hpp"
#include "game/game.hpp"

namespace game {

namespace {

engine::services::settings services_of(const running_game_settings& s, engine::world& w) {
  engine::services::settings out = s.services;
  out.fps = s.fps;
  out.clock = [&w] { return w.now(); };
  // The engine keeps no product data: the store page's package and the web store come from our build settings
  // (a test may give others).
  if (out.package_name.empty()) out.package_name = build_settings::ANDROID_PACKAGE_NAME;
  if (out.market_web_base.empty()) out.market_web_base = build_settings::MARKET_WEB_BASE;
  if (out.user_agent.empty()) out.user_agent = build_settings::HTTP_USER_AGENT;
  return out;
}

}  // namespace

running_game::running_game(running_game_settings s)
    : settings(std::move(s)),
      store(settings.assets, settings.data),
      w(settings.fps),
      rigs(gfx),
      services(store, w.callbacks(), services_of(settings, w)) {
  w.ctx().store = &store;
  w.ctx().gfx = &gfx;
  w.ctx().text = &text;
  w.ctx().audio = &mixer;
  w.ctx().services = &services;
  w.ctx().rigs = &rigs;
  w.set_now(settings.now);
  w.rng().set_seed(settings.seed);
  if (settings.install) install(w);
}

void running_game::after_frame(engine::platform::frontend& fe) {
  if (fe.take_resumed()) services.app_resumed();
  services.step();
  fe.set_power_saving(services.power_saving());
}

}  // namespace game
