#include "game/running_game.hpp"

#include <utility>

#include "game/game.hpp"

namespace game {

namespace {

engine::services::settings services_of(const running_game_settings& s, engine::world& w) {
  engine::services::settings out = s.services;
  out.fps = s.fps;
  out.clock = [&w] { return w.now(); };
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
