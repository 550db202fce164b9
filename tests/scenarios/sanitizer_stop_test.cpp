// The scenarios' "nothing undefined, nothing out of bounds" rests on the test build's sanitizers: they write
// their reports to the error stream, not to the game's log, and the build gives them no recovery, so the first
// report ends the process and fails the test that was running. This checks that it does: a planted fault of
// each kind must end a child process with the sanitizer's own report. A build without the sanitizers skips.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

#ifdef CZ_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// Volatile in and out, so the compiler can neither see the faults coming nor drop them as unused.
volatile int sink = 0;

void overflow_a_signed_int() {
  volatile int big = INT_MAX, one = 1;
  sink = big + one;
}

void read_past_a_buffer() {
  std::vector<int> four(4, 7);
  volatile size_t at = 4;
  sink = four.data()[at];
}

TEST(SanitizerStop, AnUndefinedOperationEndsTheProcessWithItsReport) {
  if (!SANITIZED) GTEST_SKIP() << "not a sanitizer build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(overflow_a_signed_int(), "runtime error: signed integer overflow");
}

TEST(SanitizerStop, AnOutOfBoundsReadEndsTheProcessWithItsReport) {
  if (!SANITIZED) GTEST_SKIP() << "not a sanitizer build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(read_past_a_buffer(), "heap-buffer-overflow");
}

}  // namespace
