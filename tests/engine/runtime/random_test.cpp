/*
 * Checks that equal seeds give equal sequences and that integer ranges include both ends, while
 * the real range leaves out its upper one.
 */
#include <gtest/gtest.h>

#include "engine/runtime/random.hpp"

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  engine::random_gen a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const long x = a.irandom(5);
    EXPECT_EQ(x, b.irandom(5));
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 5);
    differs |= c.irandom(5) != x;
    const double r = a.random_range(-2, 3);
    // b draws as well, to stay in step with a for the next comparison.
    b.random_range(-2, 3);
    EXPECT_GE(r, -2);
    EXPECT_LT(r, 3);
  }
  EXPECT_TRUE(differs);
}

TEST(Random, IrandomReachesBothEnds) {
  engine::random_gen g(7);
  bool lo = false, hi = false;
  for (int i = 0; i < 500; ++i) {
    const long v = g.irandom_range(3, 6);
    lo |= v == 3;
    hi |= v == 6;
  }
  EXPECT_TRUE(lo && hi);
}
