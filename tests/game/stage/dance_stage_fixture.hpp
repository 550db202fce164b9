// A running game standing in the colouring scene, with a minimal stand-in for the stage controller and the
// finished animal (a bear rig of the generated tree), so the dance stage can be tested on its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/rig/rig.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/dance.hpp"
#include "support/game_harness.hpp"

namespace dance_test {

struct stand_in_stage : engine::entity, game::dance_stage_port {
  std::string animal = "bear";
  engine::handle<engine::entity> finished;
  std::string dance_animal_name() const override { return animal; }
  engine::entity* dance_finished_animal() const override { return finished.get(); }
  void on_draw() override {}
};

// Does at its animation end what the canvas does in the dance stage.
struct stand_in_animal : engine::entity {
  std::vector<std::string> dance;
  std::vector<std::string> ended;
  void on_animation_end() override {
    ended.push_back(image.rig ? image.rig->animation_name() : "");
    game::dance_back_to_idle(*this, dance);
  }
};

// One data folder per test: ctest runs the cases side by side.
inline test_support::harness_options options(const std::string& name) {
  test_support::harness_options o;
  const auto* t = ::testing::UnitTest::GetInstance()->current_test_info();
  o.name = t ? name + "-" + t->name() : name;
  return o;
}

class dance_stage : public ::testing::Test {
 protected:
  explicit dance_stage(const std::string& name = "dance") : h(options(name)) {}

  void SetUp() override {
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3000)) << "the game never reached its menu";
    // A bare scene of our own: the colouring scene would place the real stage around the stand-ins.
    h.w.add_scene({"rm_dance_test", nullptr, nullptr});
    h.w.room_goto("rm_dance_test");
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_dance_test"; }));
    h.mixer.clear_recorded();
  }

  // The stage of `animal` as the controller leaves it once the colouring is over: buttons created, the
  // finished animal in its idle loop.
  void open_stage(const std::string& animal = "bear") { open_stage_with(h.w.instance_create<stand_in_stage>(0, 0), animal); }
  void open_stage_with(engine::handle<stand_in_stage> s, const std::string& animal = "bear") {
    h.g().coloring_animal = animal;
    stage = s;
    stage->animal = animal;
    dance = *game::get_animal_dance(animal);
    auto a = h.w.instance_create<stand_in_animal>(400, 330);
    const auto file = "coloring_animal/animals/" + animal + "/" + animal + ".json";
    game::set_sprite(*a, game::loadSprite(h.w, file, "spr_vemba_animal_" + animal));
    ASSERT_TRUE(a->image.rig) << file;
    a->image_xscale = a->image_yscale = 0.5;
    a->dance = dance;
    ASSERT_TRUE(game::set_rig_animation(*a, dance[0]));
    animal_e = a;
    stage->finished = engine::handle<engine::entity>(a.get());
    game::create_dance_buttons(h.w, dance);
    buttons = h.w.all<game::obj_btn_dance>();
    std::sort(buttons.begin(), buttons.end(), [](const auto& l, const auto& r) { return l->num < r->num; });
  }

  std::string playing() const { return animal_e->image.rig->animation_name(); }
  bool sound_playing(const std::string& name) const { return game::G(h.w).sound_manager->_is_playing(name); }
  int sounds_started(const std::string& name) const {
    int n = 0;
    for (const auto& r : h.mixer.recorded()) n += r.name == name;
    return n;
  }
  bool all_resting() const {
    for (const auto& b : buttons)
      if (!b->mt_enable) return false;
    return true;
  }

  test_support::game_harness h;
  engine::handle<stand_in_stage> stage;
  engine::handle<stand_in_animal> animal_e;
  std::vector<engine::handle<game::obj_btn_dance>> buttons;
  std::vector<std::string> dance;
};

}  // namespace dance_test
