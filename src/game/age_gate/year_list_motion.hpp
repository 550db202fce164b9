// The year list's motion as plain arithmetic, apart from the entity that holds it: the per-frame scroll, the
// distance and speed a release aims for (a fling or a tap), and the snap that makes the list stop on a row.
// Units: pixels and pixels per frame; rows are AGE_ROW_SPACE apart, row r is centred at offset 80 r.
// A speed of 2T left to itself loses 2 per frame and covers T (T - 1) pixels before it stops.
#pragma once

namespace game {

inline constexpr double AGE_ROW_SPACE = 80;
// A release never flings faster than this (pixels per frame): at most 44 x 45 pixels of travel.
inline constexpr double AGE_MAX_FLING = 90;
// A held finger that has moved farther than this from where it went down is a drag.
inline constexpr double AGE_DRAG_SLOP = 10;

// The row nearest an offset (halves away from zero).
int age_list_row(double offset);

// Where a release aims: D pixels of travel, T half the starting speed.
struct list_aim {
  double D = 0;
  double T = 0;
};
// A fling released at `scr_spd`: capped at AGE_MAX_FLING, T = speed / 2 truncated, D = (|T| - 1) |T| with T's
// sign; a fling that would stop on the row it started from settles there instead (0, 0).
list_aim age_list_fling(double offset, double scr_spd);
// A tap `s` pixels below the list's centre (negative above), brought to whole rows (a tap within 40 pixels of
// the centre is the centre row); the smallest speed whose travel reaches that far.
list_aim age_list_tap(double s);

// The snap of a release: a shift made at once (at most 40 pixels) and the speed the list then starts with, so
// that it stops exactly on a row.
struct list_snap {
  double offset = 0;   // the offset after the shift
  double scr_spd = 0;  // 2 x the chosen T
};
list_snap age_list_snap(double offset, double D, double T);

// One frame of the list left to itself: the speed loses 2 (stopping rather than turning), moves the offset,
// and an end of [min_offset, max_offset] clamps the offset and leaves a speed of 1 with the old sign, to stop next frame.
void age_list_coast(double& offset, double& scr_spd, double min_offset, double max_offset);

}  // namespace game
