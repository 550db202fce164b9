// A running game in a bare scene of its own holding the stage controller obj_vemba_controller as it stands once the
// colouring is over: its dance buttons made and hidden, the painted animal (a rig of the generated tree) built on
// the canvas and in its idle loop, and none of the colouring stage's tools, so the dance stage is seen by itself.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/rig/rig.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/obj_vemba_controller.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/animation_tables.hpp"
#include "game/stage/dance.hpp"
#include "support/game_harness.hpp"

namespace dance_test {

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
    // A bare scene of our own: the colouring scene would bring the whole colouring stage with it.
    h.w.add_scene({"rm_dance_test", nullptr, nullptr});
    h.w.room_goto("rm_dance_test");
    ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_dance_test"; }));
    h.mixer.clear_recorded();
  }

  // The stage of `animal` as the controller leaves it once the colouring is over: buttons created and hidden,
  // the finished animal in its idle loop.
  void open_stage(const std::string& animal = "bear") {
    h.g().coloring_animal = animal;
    // Neither a painting entry nor the dance entry: the controller only makes its dance buttons.
    h.g().source_from_coloring_frame = "";
    stage = h.w.instance_create<game::obj_vemba_controller>(400, 330);
    ASSERT_TRUE(stage);
    dance = *game::get_animal_dance(animal);
    stage->cur_part = stage->part_count();
    stage->build_finished_animal();
    animal_e = stage->canvas;
    ASSERT_TRUE(animal_e && animal_e->image.rig) << "the finished " << animal;
    ASSERT_EQ(playing(), dance[0]);
    buttons = h.w.all<game::obj_btn_dance>();
    std::sort(buttons.begin(), buttons.end(), [](const auto& l, const auto& r) { return l->num < r->num; });
  }
  // Orders the buttons in, as the end of the tool bar's exit does, and waits until they rest.
  void buttons_in() {
    game::activate_button_dance(h.w);
    ASSERT_TRUE(h.until([&] { return all_resting(); }, 120));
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
  engine::handle<game::obj_vemba_controller> stage;
  engine::handle<game::obj_vemba_animal> animal_e;
  std::vector<engine::handle<game::obj_btn_dance>> buttons;
  std::vector<std::string> dance;
};

}  // namespace dance_test
