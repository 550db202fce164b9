// Straight open paths of points, each with a speed factor, and an entity's progress along one.
// Owns: path geometry (length, point at a position, speed factor at a position).
// Not here: moving entities (world.cpp advances every entity's path state once per frame).
#pragma once

#include <vector>

namespace engine {

struct path_point {
  double x = 0, y = 0;
  double speed_factor = 1.0;  // 1 = the nominal speed, 0.5 = half of it
};

class path {
 public:
  path() = default;
  path(std::initializer_list<path_point> points) : points_(points) {}

  void clear() { points_.clear(); }
  void add_point(double x, double y, double speed_factor = 1.0) { points_.push_back({x, y, speed_factor}); }
  const std::vector<path_point>& points() const { return points_; }
  bool empty() const { return points_.empty(); }

  double length() const;
  // Position 0 is the first point and 1 the last, measured along the length.
  path_point at(double position) const;

 private:
  std::vector<path_point> points_;
};

enum class path_end_action { stop, restart };

// One entity's run along a path: started with path_start, advanced by the world after the step handlers.
struct path_run {
  path route;
  bool active = false;
  double position = 0;  // 0..1
  double speed = 0;     // nominal world units per frame; negative runs backwards
  path_end_action end_action = path_end_action::stop;
  bool absolute = true;       // false: the path is relative to where the entity stood at the start
  double origin_x = 0, origin_y = 0;
};

}  // namespace engine
