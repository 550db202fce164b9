// Curve sampling for animation keys (see rig_curve.hpp).
#include "engine/rig/rig_curve.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

rig_curve rig_curve::bezier(double cx1, double cy1, double cx2, double cy2) {
  auto finite_or = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };
  // The finite check comes first because clamping NaN leaves NaN. Only x is bounded; y may leave
  // 0..1, so a curve can overshoot its keys.
  cx1 = std::clamp(finite_or(cx1, 0), 0.0, 1.0);
  cx2 = std::clamp(finite_or(cx2, 1), 0.0, 1.0);
  cy1 = finite_or(cy1, 0);
  cy2 = finite_or(cy2, 1);
  rig_curve c;
  c.type = kind::bezier;
  for (int i = 0; i < 9; ++i) {
    const double t = (i + 1) / 10.0, u = 1 - t;
    // The start point (0,0) adds nothing, so its weight is omitted; the end point (1,1) adds w3
    // alone. At t = 0.5 the weights are 0.375, 0.375 and 0.125.
    const double w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    c.samples[i * 2] = static_cast<float>(w1 * cx1 + w2 * cx2 + w3);
    c.samples[i * 2 + 1] = static_cast<float>(w1 * cy1 + w2 * cy2 + w3);
  }
  return c;
}

double rig_curve::apply(double x) const {
  if (type == kind::linear) return x;
  if (type == kind::stepped) return 0;
  x = std::clamp(x, 0.0, 1.0);
  double px = 0, py = 0;
  for (int i = 0; i < 9; ++i) {
    const double sx = samples[i * 2], sy = samples[i * 2 + 1];
    // Sample x never decreases, so the first one at or past x closes the segment that began at
    // (px, py).
    if (sx >= x) {
      const double span = sx - px;
      return span <= 0 ? sy : py + (sy - py) * (x - px) / span;
    }
    px = sx;
    py = sy;
  }
  // Past the ninth sample, the last segment runs to the unstored end point (1,1).
  const double span = 1 - px;
  return span <= 0 ? 1 : py + (1 - py) * (x - px) / span;
}

}  // namespace engine
