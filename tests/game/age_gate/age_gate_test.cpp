// The age gate in a whole game: the consent messages, the detour from the menu, the window, the year list's
// gestures and buttons, handing the age on, and what a restart remembers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/storage/ini.hpp"
#include "game/age_gate/age_gate_draw.hpp"
#include "game/age_gate/age_gate_entities.hpp"
#include "game/age_gate/age_gate_texts.hpp"
#include "game/age_gate/age_window.hpp"
#include "game/age_gate/year_list.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/services/services_host.hpp"
#include "game/shell/scene_flow.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;
using game::obj_age_input_confirm;
using game::obj_age_input_list;
using game::obj_age_input_window;
using test_support::game_harness;

using event = std::vector<std::string>;  // the name, then the values

constexpr double WX = 512, WY = 287;  // where the window and the list stand

class gate_run {
 public:
  explicit gate_run(const std::string& name, bool age_gate, std::optional<fs::path> data = std::nullopt) {
    test_support::harness_options o;
    o.name = name;
    o.age_gate = age_gate;
    o.data = std::move(data);
    h = std::make_unique<game_harness>(o);
    auto inner = h->g().event_sink;
    h->g().event_sink = [this, inner](const std::string& n, const std::vector<std::string>& v) {
      event e{n};
      e.insert(e.end(), v.begin(), v.end());
      events.push_back(e);
      if (inner) inner(n, v);
    };
  }

  bool reach_gate() {
    return h->until([&] { return h->w.room() == "rm_age_input" && h->w.first<obj_age_input_window>(); }, 3000);
  }
  bool reach_menu() {
    return h->until([&] { return h->w.room() == "rm_menu" && h->w.first<game::obj_quennet_menu_ctr>(); }, 3000);
  }
  obj_age_input_window* window() { return h->w.first<obj_age_input_window>().get(); }
  obj_age_input_list* list() { return h->w.first<obj_age_input_list>().get(); }
  // Opens the list from the year box and waits until its buttons take presses.
  void open_list() {
    h->tap(WX, WY);
    h->frames(6);
  }
  void settle() {
    h->until([&] { return !list() || list()->scr_spd == 0; }, 500);
  }
  void press_ok() { h->tap(WX + 85, WY + 155); }
  void press_cancel() { h->tap(WX - 85, WY + 155); }
  // The confirm button's press animation runs ten frames before its click.
  void press_confirm() {
    h->tap(WX, WY + 140);
    h->frames(12);
  }
  void post(const std::string& action) {
    engine::service_record r("iron_source");
    r.set("type", "cmp").set("action", action);
    h->w.callbacks().push(std::move(r));
    h->frames(2);
  }
  size_t count(const event& e) const { return static_cast<size_t>(std::count(events.begin(), events.end(), e)); }

  std::unique_ptr<game_harness> h;
  std::vector<event> events;
};

int this_year(game_harness& h) { return game::current_year(h.w); }

TEST(AgeGate, ShownBeforeTheMenuTheYearChosenIsHandedOnAndTheMenuFollows) {
  struct row {
    double tap_dy;  // where in the list the grown-up taps, from its centre
    int age;
    const char* adult;
  };
  for (const row r : {row{-80, 13, "false"}, row{80, 14, "true"}}) {
    SCOPED_TRACE(r.age);
    gate_run run("gate-" + std::to_string(r.age), true);
    ASSERT_TRUE(run.reach_gate());
    game_harness& h = *run.h;
    // Straight from the menu's start, nothing of the menu built, all sound held.
    const auto scenes = h.scenes();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "rm_menu");
    EXPECT_EQ(h.w.count<game::obj_quennet_menu_ctr>(), 0);
    EXPECT_EQ(h.g().show_age_window, 2);
    EXPECT_TRUE(h.mixer.paused());
    EXPECT_EQ(run.count({"ads_counter", "age_gate", "age_request"}), 1u);
    EXPECT_EQ(run.window()->x, WX);
    EXPECT_EQ(run.window()->y, WY);

    // Confirm before any year: the list opens, first-opened form, on "----".
    run.press_confirm();
    ASSERT_NE(run.list(), nullptr);
    EXPECT_EQ(h.w.room(), "rm_age_input");
    EXPECT_TRUE(run.list()->first_choose);
    EXPECT_EQ(run.list()->offset, 1120);
    EXPECT_EQ(run.list()->row_label(14), "----");
    h.frames(6);
    // "----" cannot be confirmed.
    run.press_ok();
    ASSERT_NE(run.list(), nullptr);
    EXPECT_TRUE(run.window()->start);

    // A tap one row off the centre brings that row there; OK takes it.
    h.tap(WX, WY + r.tap_dy);
    run.settle();
    ASSERT_NE(run.list(), nullptr);
    EXPECT_EQ(run.list()->offset, (14 + (r.tap_dy > 0 ? 1 : -1)) * 80);
    EXPECT_EQ(run.list()->row_label(run.list()->age), std::to_string(this_year(h) - r.age));
    run.press_ok();
    EXPECT_EQ(run.list(), nullptr);
    EXPECT_FALSE(run.window()->start);
    EXPECT_EQ(run.window()->age, r.age);

    // Opened again, the list stands on the chosen age and has no "----" row.
    run.open_list();
    ASSERT_NE(run.list(), nullptr);
    EXPECT_FALSE(run.list()->first_choose);
    EXPECT_EQ(run.list()->total_years, 120);
    EXPECT_EQ(run.list()->offset, r.age * 80);
    for (int row_n = 0; row_n <= 120; ++row_n)
      ASSERT_EQ(run.list()->row_label(row_n), std::to_string(this_year(h) - row_n)) << row_n;
    run.press_cancel();
    EXPECT_EQ(run.list(), nullptr);
    EXPECT_EQ(run.window()->age, r.age);

    run.press_confirm();
    EXPECT_EQ(run.count({"ads_counter", "age_gate", "age_input", std::to_string(r.age)}), 1u);
    EXPECT_EQ(run.count({"ads_counter", "age_gate", "adult", r.adult}), 1u);
    EXPECT_EQ(h.services.stored_age(), r.age);
    EXPECT_FALSE(h.mixer.paused());
    ASSERT_TRUE(run.reach_menu());
    EXPECT_EQ(h.w.count<obj_age_input_window>(), 0);
    EXPECT_EQ(h.w.count<obj_age_input_confirm>(), 0);
  }
}

TEST(AgeGate, TheListsButtonsLetThePressThatOpenedItGoAndCancelKeepsWhatTheWindowHad) {
  gate_run run("gate-buttons", true);
  ASSERT_TRUE(run.reach_gate());
  game_harness& h = *run.h;
  // Once opened and closed, the list's own pictures are in the image cache for the rest of the scene.
  run.open_list();
  run.press_cancel();
  ASSERT_EQ(run.list(), nullptr);
  // The shared text images are drawn beside the frame loop after the boot: in place first, so the count below
  // is the list's alone.
  game::shared_text_image(h.w, 0);
  const size_t images_before = h.live_images();
  h.tap(WX, WY);
  ASSERT_NE(run.list(), nullptr);
  // Cancel tapped at once: its button does not take presses yet.
  run.press_cancel();
  EXPECT_NE(run.list(), nullptr);
  h.frames(4);
  run.press_cancel();
  EXPECT_EQ(run.list(), nullptr);
  EXPECT_TRUE(run.window()->start);
  // The title and the two labels went with the list.
  EXPECT_EQ(h.live_images(), images_before);
}

TEST(AgeGate, DraggingStopsAtBothEndsAndAFastFlingGoesNoFartherThanTheCap) {
  gate_run run("gate-drag", true);
  ASSERT_TRUE(run.reach_gate());
  game_harness& h = *run.h;
  run.open_list();
  // Pull the rows down, far past the first one, in steps the list follows.
  for (int pass = 0; pass < 12; ++pass) {
    h.fe.down(0, WX, WY - 90);
    h.frames(1);
    for (int k = 1; k <= 6; ++k) {
      h.fe.move(0, WX, WY - 90 + 30 * k);
      h.frames(1);
      ASSERT_GE(run.list()->offset, 0);
    }
    h.fe.up(0);
    h.frames(1);
    run.settle();
    ASSERT_GE(run.list()->offset, 0);
  }
  EXPECT_EQ(run.list()->offset, 0);
  EXPECT_EQ(run.list()->age, 0);

  // Flinging up: the list follows the finger while it is down; after the release a stroke of 100 pixels a
  // frame (a speed past the cap) and one of 190 travel the same, the capped fling's 44 x 45 pixels and a snap.
  auto fling = [&](double step) {
    run.list()->age_list_set_start_year();
    h.fe.down(0, WX, WY + 95);
    h.frames(1);
    h.fe.move(0, WX, WY + 95 - step);
    h.frames(1);
    const double released_at = run.list()->offset;
    h.fe.up(0);
    h.frames(1);
    run.settle();
    EXPECT_EQ(std::fmod(run.list()->offset, 80), 0) << step;
    return run.list()->offset - released_at;
  };
  const double after_100 = fling(100), after_190 = fling(190);
  EXPECT_NEAR(after_100, after_190, 80);
  for (const double travel : {after_100, after_190}) {
    EXPECT_LE(travel, 44 * 45 + 40);
    EXPECT_GE(travel, 44 * 45 - 40);
  }

  // Flung from next to the last row, the list stops on it.
  run.list()->offset = 9600;
  h.fe.down(0, WX, WY + 95);
  h.frames(1);
  h.fe.move(0, WX, WY - 95);
  h.frames(1);
  h.fe.up(0);
  h.frames(1);
  run.settle();
  EXPECT_EQ(run.list()->offset, run.list()->max_offset);
  EXPECT_EQ(run.list()->age, 121);
}

TEST(AgeGate, ARequestAfterTheMenuStartedWaitsForTheNextMenuStartAndComesOncePerRun) {
  gate_run run("gate-late", false);
  ASSERT_TRUE(run.reach_menu());
  game_harness& h = *run.h;
  EXPECT_EQ(h.g().show_age_window, 0);
  run.post("age_gate");
  EXPECT_EQ(h.g().show_age_window, 1);
  EXPECT_EQ(h.w.room(), "rm_menu");  // the menu that is open stays
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(run.reach_gate());
  run.open_list();
  h.tap(WX, WY + 80);
  run.settle();
  run.press_ok();
  run.press_confirm();
  ASSERT_TRUE(run.reach_menu());
  // Shown once in this run: a further request changes nothing, the next menu start builds the menu.
  run.post("age_gate");
  EXPECT_EQ(h.g().show_age_window, 2);
  const uint64_t first_ctr = h.w.first<game::obj_quennet_menu_ctr>().id();
  game::room_goto_ext(h.w, "rm_menu", 0, true);
  ASSERT_TRUE(h.until([&] {
    auto c = h.w.first<game::obj_quennet_menu_ctr>();
    return c && c.id() != first_ctr;
  }));
  EXPECT_EQ(h.w.count<obj_age_input_window>(), 0);
}

TEST(AgeGate, TheConsentValueIsReportedOncePerInstallationAndARestartDoesNotAskForTheAgeAgain) {
  const event consent{"ads_counter", "consent", "0"};
  fs::path data;
  {
    gate_run run("gate-restart", true);
    data = run.h->data;
    ASSERT_TRUE(run.reach_gate());
    EXPECT_EQ(run.count(consent), 1u);
    const engine::ini marker = engine::ini_load(run.h->store, game::CONSENT_INFO_FILE);
    EXPECT_EQ(marker.read_real("consent", "init", 0), 1);
    run.post("consent_get");
    EXPECT_EQ(run.count(consent), 1u);
    run.open_list();
    // Two taps on the row above the centre: age 12.
    for (int i = 0; i < 2; ++i) {
      run.h->tap(WX, WY - 80);
      run.settle();
    }
    run.press_ok();
    run.press_confirm();
    ASSERT_TRUE(run.reach_menu());
    EXPECT_EQ(run.h->services.stored_age(), 12);
  }
  gate_run again("gate-restart", true, data);
  ASSERT_TRUE(again.reach_menu());
  for (const auto& s : again.h->scenes()) EXPECT_NE(s, "rm_age_input");
  EXPECT_EQ(again.h->g().show_age_window, 0);
  EXPECT_EQ(again.count(consent), 0u);
}

TEST(AgeGate, TextsOfTheSevenLanguagesAndEnglishForAnyOther) {
  EXPECT_EQ(game::age_gate_texts_for("fr").ok, "D'accord");
  EXPECT_EQ(game::age_gate_texts_for("de").cancel, "Abbrechen");
  EXPECT_EQ(game::age_gate_texts_for("pl").confirm, "Potwierdź");
  for (const char* other : {"XX", "en", "ru", "ja", ""}) {
    EXPECT_EQ(game::age_gate_texts_for(other).confirm, "Confirm") << other;
    EXPECT_EQ(game::age_gate_texts_for(other).list_title, "Year") << other;
  }
}

TEST(AgeGate, TheCutOutShaderFadesTheLastPixelsInsideItsRectangle) {
  engine::gfx::renderer r;
  engine::world w;
  w.ctx().gfx = &r;
  game::register_age_gate_shaders(w);
  const int t = r.target_create(200, 100);
  r.push_target(t);
  r.clear({0, 0, 0, 0}, 0);
  r.set_blend_enabled(false);
  ASSERT_TRUE(r.shader_set(game::SHD_RECT_CUT_OUT_SMOOTH));
  r.shader_set_uniform("v_rect", {50, 10, 150, 90});
  r.shader_set_uniform("f_border", {20});
  r.fill_rect(0, 0, 200, 100, engine::gfx::WHITE);
  r.shader_reset();
  r.pop_target();
  ASSERT_NE(r.target_pixels(t), nullptr);
  const engine::gfx::pixmap& px = *r.target_pixels(t);
  EXPECT_EQ(px.at(100, 50).a, 255);  // well inside
  EXPECT_EQ(px.at(75, 50).a, 255);   // farther in than the border
  EXPECT_EQ(px.at(20, 50).a, 0);     // outside
  EXPECT_EQ(px.at(100, 5).a, 0);
  const int edge = px.at(55, 50).a, nearer = px.at(62, 50).a;
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, nearer);
  EXPECT_LT(nearer, 255);
}

}  // namespace
