// A scene change end to end: through the release scene (staying while the next scene's pictures are decoded),
// what each run-long entity sees, the cross-fade drawn from the captured last frame, the analytics events of a
// first and a second start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/shell/analytics.hpp"
#include "game/shell/buttons.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/transition.hpp"
#include "support/game_harness.hpp"
#include "support/held_picture.hpp"

namespace {

using test_support::game_harness;
using test_support::harness_options;
using test_support::scratch_dir;

struct colour_fill : engine::entity {
  engine::gfx::rgba8 colour;
  void on_draw() override { w().ctx().gfx->fill_rect(-500, -500, 2000, 2000, colour); }
};

// Fills with the blend off, so the main target takes the colour's alpha as it is.
struct copy_fill : engine::entity {
  engine::gfx::rgba8 colour;
  void on_draw() override {
    auto* r = w().ctx().gfx;
    const bool blend = r->blend_enabled();
    r->set_blend_enabled(false);
    r->fill_rect(-500, -500, 2000, 2000, colour);
    r->set_blend_enabled(blend);
  }
};

// Where the held picture lies: the game's data folder, under a name no scene reads.
std::string held_picture_path(game_harness& h) { return (h.data / "held.png").string(); }

harness_options opts(const char* name) {
  harness_options o;
  o.name = name;
  o.assets = scratch_dir(std::string(name) + "-assets");
  return o;
}

TEST(SceneFlow, EveryChangePassesTheReleaseSceneOnce) {
  game_harness h(opts("flow"));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 100));
  game::room_goto_ext(h.w, "rm_parental", 0, true);
  EXPECT_EQ(h.g().room_next_, "rm_parental");
  EXPECT_EQ(h.w.room(), "rm_menu") << "the caller still runs in the old scene";
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_parental"; }, 10));
  const auto s = h.scenes();
  ASSERT_GE(s.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(s.end() - 5, s.end()),
            (std::vector<std::string>{"rm_start", "rm_free_res", "rm_menu", "rm_free_res", "rm_parental"}));
  EXPECT_EQ(h.g().room_pre, "rm_menu") << "the release scene never counts as the scene left";
  EXPECT_FALSE(h.w.first<game::obj_free_res>()) << "the release entity ends in its target scene";
  EXPECT_TRUE(engine::kv_bool(h.g().metrica, "first_enter_menu", false));
  EXPECT_TRUE(engine::kv_bool(h.g().metrica, "first_enter_pc", false));
}


// The release scene shows the scene that was left while the next scene's pictures are decoded: where frames wait
// for the display it stays while a decode is under way, twenty frames more at most, and goes on once the decodes
// are over; frames run back to back on the virtual clock (scripts, tests) never wait, so they stay the same from
// run to run.
TEST(SceneFlow, TheReleaseSceneStaysWhileTheNextScenesPicturesAreDecodedTwentyFramesAtMost) {
  game_harness h(opts("release_hold"));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu" && !h.w.first<game::obj_swap_room>(); }, 100));
  auto change_with_a_held_picture = [&](const std::string& to) {
    game::room_goto_ext(h.w, to, 0, true);
    // Queued behind the scene's own pictures, where no scene reads it.
    h.g().prefetch->ask({held_picture_path(h)});
    h.frames(1);
    return h.w.room() == "rm_free_res";
  };
  auto fade_over = [&] { return h.until([&] { return !h.w.first<game::obj_swap_room>(); }, 100); };
  {
    test_support::held_picture held(held_picture_path(h));
    ASSERT_TRUE(held.made());
    ASSERT_FALSE(h.w.frames_paced());
    ASSERT_TRUE(change_with_a_held_picture("rm_parental"));
    h.frames(1);
    EXPECT_EQ(h.w.room(), "rm_parental") << "frames back to back waited";
    EXPECT_TRUE(game::prefetch_busy(h.w));
  }
  ASSERT_TRUE(fade_over());
  h.w.set_frames_paced(true);
  {
    test_support::held_picture held(held_picture_path(h));
    ASSERT_TRUE(change_with_a_held_picture("rm_menu"));
    h.frames(5);
    EXPECT_EQ(h.w.room(), "rm_free_res") << "left while a picture was being decoded";
    held.let_go();
    // The decodes run at the lowest priority: on a machine busy with other work they can take seconds to end.
    for (int i = 0; i < 30000 && game::prefetch_busy(h.w); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_FALSE(game::prefetch_busy(h.w)) << "the held picture's decode never ended";
    EXPECT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 3)) << "still waiting once the decodes ended";
  }
  ASSERT_TRUE(fade_over());
  {
    test_support::held_picture held(held_picture_path(h));
    ASSERT_TRUE(change_with_a_held_picture("rm_parental"));
    int release_frames = 1;
    while (h.w.room() == "rm_free_res" && release_frames < 40) {
      h.frames(1);
      ++release_frames;
    }
    EXPECT_EQ(h.w.room(), "rm_parental");
    EXPECT_TRUE(game::prefetch_busy(h.w)) << "the picture is still held";
    EXPECT_GE(release_frames, 20);
    EXPECT_LE(release_frames, 22) << "the wait ends after twenty frames whatever the decodes do";
  }
}

TEST(SceneFlow, CrossFadeRunsTenFramesFromTheCapturedLastFrame) {
  game_harness h(opts("fade"));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu" && !h.w.first<game::obj_swap_room>(); }, 100));
  auto red = h.w.instance_create<colour_fill>(0, 0);
  red->colour = {255, 0, 0, 255};
  h.frames(2);
  game::room_goto_ext(h.w, "rm_parental", 0, true);
  h.frames(1);  // the old scene ends; the release scene starts
  ASSERT_EQ(h.w.room(), "rm_free_res");
  h.frames(1);  // the transition starts, captured from the old (red) frame
  auto t = h.w.first<game::obj_swap_room>();
  ASSERT_TRUE(t);
  auto blue = h.w.instance_create<colour_fill>(0, 0);
  blue->colour = {0, 0, 255, 255};
  blue->persistent = true;
  // The release scene's own frame is the first of the fade (opacity 0 over the capture).
  std::vector<int> reds{h.gfx.window_frame().at(h.gfx.window_frame().w / 2, h.gfx.window_frame().h / 2).r};
  for (int i = 0; i < 14 && h.w.first<game::obj_swap_room>(); ++i) {
    h.frames(1);
    const auto& frame = h.gfx.window_frame();
    reds.push_back(frame.at(frame.w / 2, frame.h / 2).r);
  }
  EXPECT_EQ(reds.size(), 10u) << "ten frames of cross-fade";
  ASSERT_GE(reds.size(), 2u);
  EXPECT_GT(reds.front(), 200) << "the fade starts from the captured old frame";
  for (size_t i = 1; i < reds.size(); ++i) EXPECT_LT(reds[i], reds[i - 1]) << "the new scene comes in steadily";
  // Frame i mixes a tenth more of the new scene each time: red 255 (1 - i / 10), to a level; the tenth, where the
  // fade ends, shows the new scene alone.
  for (size_t i = 0; i + 1 < reds.size(); ++i) EXPECT_NEAR(reds[i], 255 * (1 - i / 10.0), 1) << "frame " << i;
  EXPECT_EQ(reds.back(), 0);
  h.frames(1);
  const auto& after = h.gfx.window_frame();
  EXPECT_EQ(after.at(after.w / 2, after.h / 2).b, 255) << "after the fade the new scene shows alone";
}

TEST(SceneFlow, CrossFadeWeighsTheNewSceneByItsOwnAlphaToo) {
  game_harness h(opts("fade_alpha"));
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu" && !h.w.first<game::obj_swap_room>(); }, 100));
  auto red = h.w.instance_create<colour_fill>(0, 0);
  red->colour = {255, 0, 0, 255};
  h.frames(2);
  game::room_goto_ext(h.w, "rm_parental", 0, true);
  h.frames(2);
  ASSERT_TRUE(h.w.first<game::obj_swap_room>());
  // The new scene leaves its main target half transparent: the fade lays it over the old frame at pos x alpha.
  auto blue = h.w.instance_create<copy_fill>(0, 0);
  blue->colour = {0, 0, 255, 128};
  blue->persistent = true;
  for (int i = 1; i < 9 && h.w.first<game::obj_swap_room>(); ++i) {
    h.frames(1);
    const auto& frame = h.gfx.window_frame();
    EXPECT_NEAR(frame.at(frame.w / 2, frame.h / 2).r, 255 * (1 - i / 10.0 * 128 / 255), 1) << "frame " << i;
  }
}

TEST(SceneFlow, BlurBackHasTheAskedWidthAndTheFramesShape) {
  harness_options o = opts("blur");
  o.window_w = 1920;
  o.window_h = 1080;
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 100));
  h.frames(1);
  const auto blur = game::get_blur_back(h.w, 138);
  ASSERT_GE(blur.image, 0);
  const auto* img = h.gfx.image_get(blur.image);
  EXPECT_EQ(img->w(), 138);
  EXPECT_EQ(img->h(), 78);  // 138 × 1080 / 1920, rounded
}

std::vector<std::string> events_of(game_harness& h, int frames) {
  std::vector<std::string> names;
  h.g().event_sink = [&names](const std::string& n, const std::vector<std::string>& v) {
    std::string line = n;
    for (const auto& x : v) line += " " + x;
    names.push_back(line);
  };
  h.frames(frames);
  return names;
}

bool has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(Analytics, FirstStartDiscoversScenesAndTheSecondDoesNot) {
  harness_options o = opts("events");
  const auto data = *(o.data = scratch_dir("events-data"));
  std::vector<std::string> first, second;
  {
    game_harness h(o);
    first = events_of(h, 30);
  }
  {
    o.data = data;
    game_harness h(o);
    second = events_of(h, 30);
  }
  for (const char* e : {"session_numb 1", "new_session", "Discovered rm_free_res", "Discovered rm_menu",
                        "funnel rm_free_res enter 0", "funnel rm_free_res end 0", "user_flow 1 1 rm_free_res 0",
                        "funnel rm_menu enter 0"})
    EXPECT_TRUE(has(first, e)) << e << "\n" << ::testing::PrintToString(first);
  EXPECT_TRUE(has(second, "session_numb 2"));
  for (const auto& e : second) EXPECT_NE(e.rfind("Discovered", 0), 0u) << e;
}

TEST(Analytics, TimeInSceneIsReportedInTensOfSecondsRoundedUp) {
  struct row {
    double seconds;
    const char* tens;
  };
  for (row r : {row{0.4, "0"}, row{4, "1"}, row{10, "1"}, row{11, "2"}}) {
    engine::world w(60);
    w.set_game(std::make_shared<game::game_globals>());
    std::vector<std::string> flows;
    game::G(w).event_sink = [&](const std::string& n, const std::vector<std::string>& v) {
      if (n == "user_flow") flows.push_back(v.at(3));
    };
    auto e = w.instance_create<game::obj_event_manager>(0, 0);
    e->sec_counter = static_cast<long>(r.seconds * 60);
    e->on_scene_end();
    ASSERT_EQ(flows.size(), 1u);
    EXPECT_EQ(flows[0], r.tens) << r.seconds;
  }
}

}  // namespace

namespace {

TEST(SceneFlow, TheColouringStageHasABackButtonToTheMenu) {
  test_support::harness_options o;
  o.name = "back-button";
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 300));
  h.g().coloring_animal = "bear";
  h.g().source_from_coloring_frame = "repaint";
  game::room_goto_ext(h.w, "rm_quennet", 0, true);
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_quennet"; }, 10));
  auto back = h.w.first<game::obj_btnBack>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->depth, -1000);
  back->on_click();
  ASSERT_TRUE(h.until([&] { return h.w.room() == "rm_menu"; }, 10));
  EXPECT_EQ(h.g().room_after_inter, "rm_menu");
}

}  // namespace
