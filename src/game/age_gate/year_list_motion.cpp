#include "game/age_gate/year_list_motion.hpp"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

double sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

int age_list_row(double offset) { return static_cast<int>(std::round(offset / AGE_ROW_SPACE)); }

list_aim age_list_fling(double offset, double scr_spd) {
  const double spd = std::clamp(scr_spd, -AGE_MAX_FLING, AGE_MAX_FLING);
  list_aim a;
  a.T = std::trunc(spd / 2);
  a.D = (std::abs(a.T) - 1) * std::abs(a.T) * sign(a.T);
  if (age_list_row(offset + a.D) == age_list_row(offset)) a = {};
  return a;
}

list_aim age_list_tap(double s) {
  const double whole = std::trunc((s + AGE_ROW_SPACE / 2 * sign(s)) / AGE_ROW_SPACE) * AGE_ROW_SPACE;
  list_aim a;
  // The loop runs at least once, so a tap on the centre row leaves (0, 0).
  do {
    a.D += 2 * a.T;
    a.T += sign(whole);
  } while (std::abs(a.D) < std::abs(whole));
  return a;
}

list_snap age_list_snap(double offset, double D, double T) {
  // r: how far the stop would miss a row (fmod keeps the sign of offset + D).
  double r = std::fmod(offset + D, AGE_ROW_SPACE);
  if (r > AGE_ROW_SPACE / 2) r -= AGE_ROW_SPACE;
  const double sigma = sign(r);
  const double dir = T == 0 ? -1 : sigma * sign(T);
  // Each step changes the speed by one unit and follows how the miss changes; stop once it no longer shrinks.
  double best = AGE_ROW_SPACE, best_T = T;
  while (std::abs(best) >= std::abs(r) && best != 0) {
    best = r;
    best_T = T;
    if (dir > 0) {
      T -= sigma;
      r -= 2 * T * dir;
    } else {
      r -= 2 * T * dir;
      T -= sigma;
    }
  }
  return {offset - best, 2 * best_T};
}

void age_list_coast(double& offset, double& scr_spd, double min_offset, double max_offset) {
  if (scr_spd == 0) return;
  const double s = sign(scr_spd);
  const double slower = scr_spd - 2 * s;
  if (sign(slower) != s) {
    scr_spd = 0;
    return;
  }
  scr_spd = slower;
  offset += scr_spd;
  if (offset < min_offset || offset > max_offset) {
    offset = std::clamp(offset, min_offset, max_offset);
    scr_spd = s;
  }
}

}  // namespace game
