// Curve set 1. Channels 0, 1, 3 and 4 are motions from 0 to 1; channel 2 maps the width slider's knob position
// (0 at the left, 1 at the right) to a stroke scale.
//   0  picker strip in and out: a quick ease-out that settles with a hint of bounce
//   1  tool bar leaving: an ease-in-out, so it gathers speed and glides off
//   2  stroke width: 0.25 (a fine pencil line) to 1.6 (a broad sweep), eased so the fine end has more room
//   3  slider and eraser flying off: a short wind-up backwards, then away
//   4  dance buttons arriving: an ease-out with a small overshoot
#include <cmath>

#include "game/shell/motion_curve.hpp"

namespace game {
namespace {

double ease_in_out(double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }
// The classic "back" easings: c1 sets how far past the end (or before the start) the motion swings.
double ease_out_back(double t, double c1) {
  const double c3 = c1 + 1;
  return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
}
double ease_in_back(double t, double c1) {
  const double c3 = c1 + 1;
  return c3 * t * t * t - c1 * t * t;
}

const curve_set set_1{{
    [](double t) { return ease_out_back(t, 0.6); },
    [](double t) { return ease_in_out(t); },
    [](double t) { return 0.25 + 1.35 * std::pow(t, 1.6); },
    [](double t) { return ease_in_back(t, 1.2); },
    [](double t) { return ease_out_back(t, 1.1); },
}};

}  // namespace

const curve_set* find_curve_set(int number) { return number == 1 ? &set_1 : nullptr; }

}  // namespace game
