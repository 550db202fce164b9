/*
 * Moves an entity along a curve over many frames. The start step stores both end points and turns
 * speed into a step per frame; each later call places the entity, then advances the shared
 * position.
 */
#include "game/shell/motion_curve.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime/world.hpp"

namespace game {

AnimationCurve::AnimationCurve(const curve_set* set, double speed) : curve(set), curv_spd(speed) {}

double AnimationCurve::evaluate(int channel) {
  if (!curve || channel < 0 || static_cast<size_t>(channel) >= curve->channels.size()) return 0;
  return curve->channels[static_cast<size_t>(channel)](curv_pos);
}

double AnimationCurve::evaluate(int channel, double pos) {
  curv_pos = pos;
  return evaluate(channel);
}

double AnimationCurve::move(bool restart) {
  if (restart && curv_pos >= 1) curv_pos = 0;
  // The ceiling lies above 1 so that a finished motion still reads as past the end.
  curv_pos = std::clamp(curv_pos + curv_spd, 0.0, 1.01);
  return curv_pos;
}

void start_move_by_curve_custom(engine::entity& e, curve_motion& m, AnimationCurve& curve, double speed,
                                std::array<double, 2> target, bool by_distance) {
  m.st = {e.x, e.y};
  m.tr = target;
  if (by_distance) {
    const double d = std::hypot(m.tr[0] - m.st[0], m.tr[1] - m.st[1]);
    const double f = e.w().fps();
    // With d = 512, speed 10 and 60 fps the step is 10240 / 307200 = 1/30, so half a second. A
    // zero distance would divide by zero.
    curve.curv_spd = d > 0 ? 1024 * speed / (10 * d * f) : 0.99;
  } else {
    curve.curv_spd = speed / 100;
  }
  // At least two frames per motion, and never backwards.
  curve.curv_spd = std::clamp(curve.curv_spd, 0.0, 0.99);
  curve.clear();
}

void move_by_curve(engine::entity& e, AnimationCurve& curve, std::array<double, 2> start, std::array<double, 2> target,
                   std::array<int, 2> channels) {
  const double dx = target[0] - start[0];
  const double dy = target[1] - start[1];
  if (curve.curv_pos < 1) {
    e.x = start[0] + dx * curve.evaluate(channels[0]);
    e.y = start[1] + dy * curve.evaluate(channels[1]);
  } else {
    // Pinned to 1 so the last placement reads the curve's exact end. The closing move then leaves
    // curv_pos one step in, so another call replays the motion.
    curve.curv_pos = 1;
    e.x = start[0] + dx * curve.evaluate(channels[0]);
    e.y = start[1] + dy * curve.evaluate(channels[1]);
    curve.clear();
  }
  curve.move();
}

}  // namespace game
