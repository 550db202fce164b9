/*
 * Logs to a fresh file with fixed times, then reads the whole file back to check the line format
 * and the size limit.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/shell/crash_reporter.hpp"

namespace {

// The folder is removed and not made again, so the reporter has to create it.
std::filesystem::path scratch(const char* name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  auto dir = std::filesystem::path(root ? root : "/tmp") / "crash_reporter" / name;
  std::filesystem::remove_all(dir);
  return dir;
}

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CrashReporter, AppendsOneStampedLinePerCall) {
  const auto file = scratch("lines") / "crash.log";
  game::crash_reporter r(file);
  r.log("first", 0);
  // 86400 seconds is one day, hence January 2nd; the line break must become a space to keep one
  // line per call.
  r.log("two\nlines", 86400);
  EXPECT_EQ(read(file), "1970-01-01T00:00:00Z first\n1970-01-02T00:00:00Z two lines\n");
}

TEST(CrashReporter, StaysBoundedAndKeepsTheNewestLines) {
  const auto file = scratch("bound") / "crash.log";
  game::crash_reporter r(file);
  const std::string filler(1000, 'x');
  // Each line is about 1 KB, some 600 KB in all.
  for (int i = 0; i < 600; ++i) r.log(filler + std::to_string(i), 0);
  EXPECT_LE(std::filesystem::file_size(file), game::crash_reporter::MAX_BYTES + 2000);
  const std::string text = read(file);
  EXPECT_NE(text.find(filler + "599\n"), std::string::npos);
  // The x's before the 0 keep lines such as 10 or 590 from matching.
  EXPECT_EQ(text.find(filler + "0\n"), std::string::npos);
  EXPECT_EQ(text.rfind("1970-", 0), 0u) << "the log must start on a whole line";
}

}  // namespace
