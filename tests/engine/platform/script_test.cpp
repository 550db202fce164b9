// The headless script format: actions by frame, comments, and errors that name the line.
#include <gtest/gtest.h>

#include "engine/platform/script.hpp"

namespace {

using engine::platform::parse_script;
using kind = engine::platform::script_action::kind;

TEST(Script, ParsesEveryActionAndSortsByFrame) {
  auto r = parse_script(
      "# a tap and a drag\n"
      "30 down 0 512 287.5\n"
      "10 key Backspace   # the Back key\n"
      "31 move 0 520 290\n"
      "\n"
      "32 up 0\n"
      "32 shot after.png\n",
      "t.txt");
  ASSERT_TRUE(r.parsed) << r.error;
  const auto& s = *r.parsed;
  ASSERT_EQ(s.actions.size(), 5u);
  EXPECT_EQ(s.actions[0].what, kind::key);
  EXPECT_EQ(s.actions[0].name, "Backspace");
  EXPECT_EQ(s.actions[1].what, kind::down);
  EXPECT_DOUBLE_EQ(s.actions[1].y, 287.5);
  auto at32 = s.at(32);
  ASSERT_EQ(at32.size(), 2u);
  EXPECT_EQ(at32[0]->what, kind::up);
  EXPECT_EQ(at32[1]->name, "after.png");
  EXPECT_TRUE(s.at(33).empty());
  EXPECT_EQ(s.last_frame(), 32);
}

TEST(Script, ErrorsNameTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"x down 0 1 1", "t.txt:1:"},
      {"1 down 5 1 1", "0 to 4"},
      {"1 down 0 1", "X and Y"},
      {"\n2 jump", "t.txt:2: unknown action"},
      {"3 shot ../evil.png", "plain NAME.png"},
      {"3 shot a.jpg", "plain NAME.png"},
      {"4 up 0 extra", "unexpected"},
      {"-1 up 0", ">= 0"},
  };
  for (auto [text, want] : cases) {
    auto r = parse_script(text, "t.txt");
    EXPECT_FALSE(r.parsed) << text;
    EXPECT_NE(r.error.find(want), std::string::npos) << text << " -> " << r.error;
  }
}

}  // namespace
