// The running game as the program wires it, seen from a whole game: the services are stepped every frame, so
// remote configuration answers arrive; analytics lines carry the world's clock; a resume reaches the game.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/game_harness.hpp"

namespace {

using test_support::game_harness;
using test_support::harness_options;

// The room is checked before each step, so a game already in the menu runs no frames; 1200 frames
// are 20 s at 60 a second.
bool reached_menu(game_harness& h) {
  return h.until([&] { return h.w.room() == "rm_menu"; }, 1200);
}

TEST(RunningGame, ARemoteConfigurationAnswerReachesTheGame) {
  const auto dir = test_support::scratch_dir("wiring-remote");
  const auto file = dir / "remote_config.json";
  // The unnamed stream closes at the end of this statement, so the whole file is on disk before
  // the harness starts the services.
  std::ofstream(file) << R"({"inter_kitchen": 1, "inter_gym": 2.5})";
  harness_options o;
  o.name = "wiring-remote-game";
  o.remote_config_source = file.string();
  game_harness h(o);
  ASSERT_TRUE(h.until([&] { return h.g().remote_init; }, 600)) << "no remote configuration answer in 10 s";
  h.frames(2);
  EXPECT_EQ(h.g().inter_kitchen, 1);
  EXPECT_EQ(h.g().inter_gym, 2.5);
}

TEST(RunningGame, WithNoSourceTheFetchTimesOutAndTheDefaultsStay) {
  harness_options o;
  o.name = "wiring-timeout";
  game_harness h(o);
  // The harness sets the fetch timeout to 0.5 s; these 600 frames span 10 s of the virtual clock.
  EXPECT_TRUE(h.until([&] { return h.logged("the defaults stay in force"); }, 600));
  EXPECT_FALSE(h.g().remote_init);
  EXPECT_EQ(h.g().inter_kitchen, 0);
}

TEST(RunningGame, AnalyticsLinesCarryTheWorldsClock) {
  harness_options o;
  o.name = "wiring-clock";
  game_harness h(o);
  ASSERT_TRUE(reached_menu(h));
  h.frames(60);
  std::ifstream in(h.data / "analytics/events.jsonl");
  ASSERT_TRUE(in) << "no analytics file";
  // One second of slack on top of the frames run: after 300 frames the latest time allowed is
  // START + 6.
  const double end = game_harness::START + static_cast<double>(h.frames_run) / 60.0 + 1.0;
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a malformed line parses to a discarded value, which fails is_object()
    // below and gets printed.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object() && j.contains("time") && j["time"].is_number()) << line;
    const double t = j["time"].get<double>();
    EXPECT_GE(t, game_harness::START) << line;
    EXPECT_LE(t, end) << line;
    ++lines;
  }
  // An empty file would skip the loop and pass without this.
  EXPECT_GT(lines, 0) << "reaching the menu reports events";
}

TEST(RunningGame, AResumeOfTheFrontEndReachesTheGame) {
  harness_options o;
  o.name = "wiring-resume";
  game_harness h(o);
  ASSERT_TRUE(reached_menu(h));
  EXPECT_FALSE(h.logged("came back to the foreground"));
  // The answer comes from the after-frame work, so frames must run before the log is read.
  h.fe.resume();
  h.frames(3);
  EXPECT_EQ(h.log.count("came back to the foreground"), 1);
  h.frames(3);
  EXPECT_EQ(h.log.count("came back to the foreground"), 1) << "one resume, one answer";
}

}  // namespace
