// The year list's arithmetic: the worked tap, where taps and flings come to rest, the fling cap and the ends.
#include "game/age_gate/year_list_motion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using game::age_list_coast;
using game::age_list_fling;
using game::age_list_row;
using game::age_list_snap;
using game::age_list_tap;

constexpr double MAX_OFFSET = 121 * 80;

// Lets the list coast until it stops; returns the frames it moved.
int coast_to_rest(double& offset, double& spd, double max_offset = MAX_OFFSET) {
  int frames = 0;
  while (spd != 0 && frames < 10000) {
    age_list_coast(offset, spd, 0, max_offset);
    ++frames;
  }
  return frames;
}

TEST(YearListMotion, TapOneRowBelowTheCentreAsWorkedThrough) {
  const auto aim = age_list_tap(80);
  EXPECT_EQ(aim.D, 90);
  EXPECT_EQ(aim.T, 10);
  const double at_rest = 14 * 80;
  const auto snap = age_list_snap(at_rest, aim.D, aim.T);
  EXPECT_EQ(snap.offset - at_rest, 8);  // the shift, made at once
  EXPECT_EQ(snap.scr_spd, 18);
  double offset = snap.offset, spd = snap.scr_spd;
  age_list_coast(offset, spd, 0, MAX_OFFSET);
  EXPECT_EQ(spd, 16);  // loses 2 a frame
  coast_to_rest(offset, spd);
  EXPECT_EQ(offset, at_rest + 80);
}

// A tap s pixels from the centre of a list at rest on row r0 brings the row it lands on to the centre; within
// 40 pixels that is the row already there.
TEST(YearListMotion, TapsComeToRestOnTheTappedRow) {
  for (const int r0 : {3, 14, 60, 117}) {
    for (double s = -200; s <= 200; s += 1) {
      const int rows = static_cast<int>(std::trunc((s + 40 * (s > 0 ? 1 : s < 0 ? -1 : 0)) / 80));
      const int expected = std::clamp(r0 + rows, 0, 121);
      const auto aim = age_list_tap(s);
      const auto snap = age_list_snap(r0 * 80.0, aim.D, aim.T);
      EXPECT_LE(std::abs(snap.offset - r0 * 80.0), 40) << "row " << r0 << " tap " << s;
      double offset = snap.offset, spd = snap.scr_spd;
      coast_to_rest(offset, spd);
      EXPECT_EQ(offset, expected * 80.0) << "row " << r0 << " tap " << s;
      if (std::abs(s) < 40) {
        EXPECT_EQ(expected, r0);
      }
    }
  }
}

TEST(YearListMotion, ATapNearTheCentreSettlesAListCaughtBetweenRows) {
  // The list was left between rows: a tap on the centre brings the nearest row back.
  for (const double off : {1120.0 + 30, 1120.0 - 30, 1120.0 + 39, 1120.0 - 1, 1120.0 + 0.5}) {
    const auto aim = age_list_tap(12);
    EXPECT_EQ(aim.D, 0);
    EXPECT_EQ(aim.T, 0);
    const auto snap = age_list_snap(off, aim.D, aim.T);
    double offset = snap.offset, spd = snap.scr_spd;
    coast_to_rest(offset, spd);
    EXPECT_DOUBLE_EQ(offset, 1120) << off;
  }
}

TEST(YearListMotion, FlingsStopOnARowAndNoFartherThanOneAtTheCap) {
  const auto capped = age_list_fling(1120, 90);
  EXPECT_EQ(capped.T, 45);
  EXPECT_EQ(capped.D, 44 * 45);
  for (const double spd : {91.0, 150.0, 4000.0}) {
    const auto a = age_list_fling(1120, spd);
    EXPECT_EQ(a.D, capped.D) << spd;
    EXPECT_EQ(a.T, capped.T) << spd;
    const auto b = age_list_fling(1120, -spd);
    EXPECT_EQ(b.D, -capped.D) << spd;
    EXPECT_EQ(b.T, -capped.T) << spd;
  }
  // Wherever a release leaves the list and however fast, it comes to rest exactly on a row, within a row of
  // where the fling aimed, and never beyond the cap's travel.
  const double big = 1e6;
  for (double start = 4000; start < 4160; start += 7) {
    for (double spd = -120; spd <= 120; spd += 3) {
      const auto a = age_list_fling(start, spd);
      const auto snap = age_list_snap(start, a.D, a.T);
      double offset = snap.offset, s = snap.scr_spd;
      coast_to_rest(offset, s, big);
      EXPECT_EQ(std::fmod(offset, 80), 0) << start << " " << spd;
      EXPECT_LE(std::abs(offset - start), 44 * 45 + 80) << start << " " << spd;
      if (a.T == 0) {
        EXPECT_EQ(age_list_row(offset), age_list_row(start)) << start << " " << spd;
      }
    }
  }
}

TEST(YearListMotion, AFlingTooSlowToReachTheNextRowSettlesBack) {
  // Speed 10: T = 5 travels 20 pixels, not enough to bring another row nearer.
  const auto a = age_list_fling(1120, 10);
  EXPECT_EQ(a.D, 0);
  EXPECT_EQ(a.T, 0);
}

TEST(YearListMotion, BothEndsClampAndStopTheNextFrame) {
  struct row {
    double offset, spd, stop;
  };
  for (const row r : {row{20, -30, 0}, row{MAX_OFFSET - 20, 30, MAX_OFFSET}, row{0, -90, 0},
                      row{MAX_OFFSET, 90, MAX_OFFSET}}) {
    double offset = r.offset, spd = r.spd;
    age_list_coast(offset, spd, 0, MAX_OFFSET);
    EXPECT_EQ(offset, r.stop);
    EXPECT_EQ(std::abs(spd), 1);
    age_list_coast(offset, spd, 0, MAX_OFFSET);
    EXPECT_EQ(spd, 0);
    EXPECT_EQ(offset, r.stop);
  }
}

TEST(YearListMotion, ASpeedLeftToItselfCoversTTimesTMinusOne) {
  for (const double T : {1.0, 2.0, 9.0, 45.0, -7.0}) {
    double offset = 5000, spd = 2 * T;
    coast_to_rest(offset, spd, 1e6);
    EXPECT_EQ(offset - 5000, T * (std::abs(T) - 1)) << T;
  }
}

}  // namespace
