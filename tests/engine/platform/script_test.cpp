// The headless script format: actions by frame, comments, and errors that name the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/script.hpp"

namespace {

using engine::platform::load_script;
using engine::platform::parse_script;
using kind = engine::platform::script_action::kind;

// The text lists its frames out of order, with frame 10 after frame 30, and mixes in a full-line
// comment, a trailing comment and a blank line, none of which may count as an action.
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
  // Fatal on a mismatch, because the checks below index into the list.
  ASSERT_EQ(s.actions.size(), 5u);
  EXPECT_EQ(s.actions[0].what, kind::key);
  EXPECT_EQ(s.actions[0].name, "Backspace");
  EXPECT_EQ(s.actions[1].what, kind::down);
  EXPECT_DOUBLE_EQ(s.actions[1].y, 287.5);
  // Two actions share frame 32, and they must come back in the order of the text, up before shot.
  auto at32 = s.at(32);
  ASSERT_EQ(at32.size(), 2u);
  EXPECT_EQ(at32[0]->what, kind::up);
  EXPECT_EQ(at32[1]->name, "after.png");
  EXPECT_TRUE(s.at(33).empty());
  EXPECT_EQ(s.last_frame(), 32);
}

// Each case pairs a bad script with a fragment its error must contain, so the rest of the wording
// may change freely. The case starting with a newline shows that blank lines count towards the
// line number.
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

// Script files as a user or a fuzzing harness hands them over, read from disk within the bounds.
std::filesystem::path script_file(const std::string& name, const std::string& text) {
  const char* root = std::getenv("CZ_TEST_TMP");
  const auto dir = std::filesystem::path(root ? root : "/tmp/cz-test") / "platform" / "scripts";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. Binary mode keeps the byte counts exact.
  std::ofstream(dir / name, std::ios::binary) << text;
  return dir / name;
}

TEST(ScriptFile, BoundsOfSizeAndLine) {
  std::string flood;
  // A million lines of 16 bytes make 16,000,000 bytes, just under the bound of 16,777,216.
  for (int i = 0; i < 1000000; ++i) flood += "0 key Backspace\n";
  // Short lines, one byte past the bound in all.
  std::string too_big;
  while (too_big.size() < engine::platform::MAX_SCRIPT_BYTES) too_big += "12 up 0 # a finger lifts\n";
  // The loop overshoots in steps of 25 bytes to 16,777,225, and this cuts the text back to exactly
  // one byte too many.
  too_big.resize(engine::platform::MAX_SCRIPT_BYTES + 1, '\n');
  // The comment lines are 1008 and 1108 characters long, on either side of the 1024 limit. The
  // zeros hold no newline, so they form one overlong line well inside the size bound.
  const struct {
    const char* name;
    std::string text;
    const char* error;  // "" when the file must load
    size_t actions;
  } cases[] = {
      {"flood.script", flood, "", 1000000},
      {"long_comment.script", "1 up 0 #" + std::string(1000, 'x') + "\n", "", 1},
      {"long_line.script", "1 up 0\n2 up 0 #" + std::string(1100, 'x') + "\n",
       "long_line.script:2: line longer than 1024", 0},
      {"zeros.script", std::string(2 << 20, '\0'), ":1: line longer than 1024", 0},
      {"too_big.script", too_big, "longer than 16777216 bytes", 0},
  };
  for (const auto& c : cases) {
    const auto r = load_script(script_file(c.name, c.text).string());
    if (*c.error == 0) {
      ASSERT_TRUE(r.parsed) << c.name << ": " << r.error;
      EXPECT_EQ(r.parsed->actions.size(), c.actions) << c.name;
    } else {
      EXPECT_FALSE(r.parsed) << c.name;
      EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << " -> " << r.error;
    }
  }
}

TEST(ScriptFile, AnEndlessDeviceIsRefusedNotSwallowed) {
  // This device never reports an end, so the call returns only if reading stops at a bound.
  const auto r = load_script("/dev/zero");
  ASSERT_FALSE(r.parsed);
  EXPECT_NE(r.error.find("longer than"), std::string::npos) << r.error;
  const auto missing = load_script("/nonexistent/script.txt");
  ASSERT_FALSE(missing.parsed);
  EXPECT_NE(missing.error.find("cannot read script /nonexistent/script.txt"), std::string::npos) << missing.error;
}

}  // namespace
