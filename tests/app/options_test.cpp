// The command line: every flag is accepted with good values and refused, with exit 2, with bad ones.
#include <gtest/gtest.h>

#include "app/options.hpp"

namespace {

using app::parse_command_line;

// Feeds argument lists to parse_command_line and checks the three parts of its result: the
// options, the message and an exit code that is empty when the program should go on. Accepted
// input is judged by the option values, refused input by exit code 2 and a fragment the message
// must contain. Help and version set the exit code too, but to 0.
struct bad_case {
  std::vector<std::string> args;
  const char* mentions;
};

TEST(CommandLine, GoodFlagsSetTheirOptions) {
  // Mixes the two ways of giving a value, "--frames 60" and "--fps=30", so one parse covers both.
  auto r = parse_command_line({"--headless", "--frames", "60", "--script", "s.txt", "--screenshot", "out", "--every",
                               "5", "--window", "1920x1080", "--fullscreen", "--fps=30", "--data-dir", "/tmp/d",
                               "--assets", "a", "--system", "desktop", "--lang", "fr", "--offline", "--verbose",
                               "--seed", "7", "--now", "2026-12-23T10:00:00", "--pack-source", "http://127.0.0.1:1/",
                               "--age-gate"});
  ASSERT_FALSE(r.exit_code) << r.message;
  const auto& o = r.opts;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 60);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.every, 5);
  EXPECT_EQ(o.window_w, 1920);
  EXPECT_EQ(o.window_h, 1080);
  EXPECT_EQ(o.fullscreen, true);
  EXPECT_EQ(o.fps, 30);
  EXPECT_EQ(o.system, "desktop");
  EXPECT_EQ(o.lang, "fr");
  EXPECT_TRUE(o.offline && o.verbose && o.age_gate);
  EXPECT_EQ(o.seed, 7u);
  // The time is read as UTC: the year starts at 1767225600, and 356 days of 86400 s plus 10 hours
  // make 1798020000. Reading it as local time would make the result depend on the machine's zone.
  EXPECT_EQ(o.now, 1798020000.0);
  EXPECT_EQ(o.pack_source, "http://127.0.0.1:1/");
}

TEST(CommandLine, DefaultsWithoutArguments) {
  auto r = parse_command_line({});
  ASSERT_FALSE(r.exit_code);
  EXPECT_FALSE(r.opts.headless);
  EXPECT_EQ(r.opts.frames, -1);
  EXPECT_EQ(r.opts.system, "android");
  EXPECT_EQ(r.opts.fps, 60);
  // Empty rather than false, so that no choice can be told apart from an explicit one.
  EXPECT_FALSE(r.opts.fullscreen.has_value());
}

TEST(CommandLine, BadInputExitsTwoAndSaysWhat) {
  // The window cases probe separate limits: 16384 * 16384 is four times the allowed pixel count,
  // while 40000x100 has only 4000000 pixels but too long a side.
  const std::vector<bad_case> cases = {
      {{"--bogus"}, "--bogus"},
      {{"--frames"}, "needs a value"},
      {{"--frames", "-3"}, "-3"},
      {{"--frames", "ten"}, "ten"},
      {{"--window", "800"}, "800"},
      {{"--window", "0x600"}, "0x600"},
      // Well formed, but more than a frame the renderer can hold: the message gives the limit.
      {{"--window", "16384x16384"}, "at most 67108864 pixels"},
      {{"--window=40000x100"}, "32768 on a side"},
      {{"--window", "99999999999x10"}, "99999999999x10"},
      {{"--fps", "0"}, "--fps"},
      {{"--system", "windows"}, "windows"},
      {{"--lang", "english"}, "english"},
      {{"--now", "yesterday"}, "yesterday"},
      {{"--now", "2026-13-01T00:00:00"}, "2026-13"},
      {{"--headless=yes"}, "takes no value"},
      {{"--every", "3"}, "--screenshot"},
  };
  for (const auto& c : cases) {
    auto r = parse_command_line(c.args);
    // Must be an ASSERT: the next line dereferences the optional, which is undefined when it is
    // empty.
    ASSERT_TRUE(r.exit_code) << c.args[0];
    EXPECT_EQ(*r.exit_code, 2) << c.args[0];
    EXPECT_NE(r.message.find(c.mentions), std::string::npos) << r.message;
  }
}

TEST(CommandLine, LargestWindowsTheRendererHoldsAreAccepted) {
  // The first three sizes each come to exactly 67108864 pixels, and 32768 is also the longest
  // side, so both limits are inclusive.
  for (const char* size : {"8192x8192", "16384x4096", "32768x2048", "1x1"}) {
    auto r = parse_command_line({"--window", size});
    EXPECT_FALSE(r.exit_code) << size << ": " << r.message;
  }
}

TEST(CommandLine, HelpListsEveryFlagAndVersionNamesTheProgram) {
  auto r = parse_command_line({"--help"});
  ASSERT_EQ(r.exit_code, 0);
  for (const char* flag : {"--help", "--version", "--headless", "--frames", "--script", "--screenshot", "--every",
                           "--window", "--fullscreen", "--windowed", "--fps", "--data-dir", "--assets", "--system",
                           "--lang", "--offline", "--verbose", "--seed", "--now", "--pack-source", "--age-gate"})
    EXPECT_NE(r.message.find(flag), std::string::npos) << flag;
  auto v = parse_command_line({"--version"});
  ASSERT_EQ(v.exit_code, 0);
  // With start position 0, rfind can only match at the very beginning, which makes this a prefix
  // test.
  EXPECT_EQ(v.message.rfind("crayonzoo ", 0), 0u);
}

}  // namespace
