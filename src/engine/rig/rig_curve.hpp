// Curves between two animation keys: linear, stepped (hold) or a cubic Bézier from (0,0) to (1,1).
// The Bézier is sampled at nine parameter steps when loaded and read back by linear interpolation between the
// samples, which is how rig editors preview it; x is the fraction of time between the keys, y of the value.
#pragma once

#include <array>

namespace engine {

struct rig_curve {
  enum class kind { linear, stepped, bezier };
  kind type = kind::linear;
  std::array<float, 18> samples{};  // nine (x, y) points at t = 0.1 ... 0.9

  static rig_curve linear() { return {}; }
  static rig_curve stepped() {
    rig_curve c;
    c.type = kind::stepped;
    return c;
  }
  // Control points (cx1, cy1) and (cx2, cy2); x values are clamped into [0, 1] so that time never runs back.
  static rig_curve bezier(double cx1, double cy1, double cx2, double cy2);

  // Value fraction for a time fraction in [0, 1].
  double apply(double x) const;
};

}  // namespace engine
