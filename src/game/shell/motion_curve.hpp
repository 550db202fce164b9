// Motion curves: a position walked from 0 to 1 at a speed set from the distance, and the moving entity placed
// by the value of a curve channel at that position. Also the small helper equals_to_oneof.
// The channels of curve set 1 are data (motion_curve_data.cpp).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/entity.hpp"

namespace game {

// One channel: a function from position 0..1 to a value (0 at the start, 1 at the end for easings).
using curve_channel = std::function<double(double)>;

struct curve_set {
  std::vector<curve_channel> channels;
};

// The curve set of the given number, or null when there is none (only set 1 exists).
const curve_set* find_curve_set(int number);

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(const curve_set* set, double speed = 0);
  explicit AnimationCurve(int set_number, double speed = 0) : AnimationCurve(find_curve_set(set_number), speed) {}

  const curve_set* curve = nullptr;
  double curv_pos = 0;
  double curv_spd = 0;

  // The channel's value at curv_pos, or first moves curv_pos to pos. 0 for a channel the set lacks.
  double evaluate(int channel);
  double evaluate(int channel, double pos);
  // Advances curv_pos by curv_spd (kept within 0..1.01); with restart, a finished motion starts over first.
  double move(bool restart = false);
  void clear() { curv_pos = 0; }
  size_t channel_count() const { return curve ? curve->channels.size() : 0; }
};

// What a moving entity keeps for its motion.
struct curve_motion {
  std::array<double, 2> st{0, 0};
  std::array<double, 2> tr{0, 0};
};

// Prepares a motion of e from where it stands to target: 1024 units take 10 / speed seconds.
void start_move_by_curve_custom(engine::entity& e, curve_motion& m, AnimationCurve& curve, double speed,
                                std::array<double, 2> target, bool by_distance = true);
// One frame of the motion: place e at the curve's current position, then advance.
void move_by_curve(engine::entity& e, AnimationCurve& curve, std::array<double, 2> start, std::array<double, 2> target,
                   std::array<int, 2> channels = {0, 0});

template <class T, class... C>
bool equals_to_oneof(const T& value, const C&... candidates) {
  return ((value == candidates) || ...);
}

}  // namespace game
