/*
 * Measures a path as the sum of its straight segments and finds a point by walking them from the
 * start. Lengths are recomputed on each call, so at() costs two passes over the points.
 */
#include "engine/runtime/path.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

double path::length() const {
  double total = 0;
  for (size_t i = 1; i < points_.size(); ++i)
    total += std::hypot(points_[i].x - points_[i - 1].x, points_[i].y - points_[i - 1].y);
  return total;
}

path_point path::at(double position) const {
  if (points_.empty()) return {};
  if (points_.size() == 1) return points_.front();
  const double total = length();
  if (!(total > 0)) return points_.front();
  double want = std::clamp(position, 0.0, 1.0) * total;
  for (size_t i = 1; i < points_.size(); ++i) {
    const path_point& a = points_[i - 1];
    const path_point& b = points_[i];
    const double seg = std::hypot(b.x - a.x, b.y - a.y);
    // With segments of 5 and 10, position 0.5 wants 7.5: the first takes 5, leaving 2.5, a quarter
    // into the second. The last segment takes any rounding remainder.
    if (want <= seg || i + 1 == points_.size()) {
      const double t = seg > 0 ? std::clamp(want / seg, 0.0, 1.0) : 1.0;
      return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.speed_factor + (b.speed_factor - a.speed_factor) * t};
    }
    want -= seg;
  }
  return points_.back();
}

}  // namespace engine
