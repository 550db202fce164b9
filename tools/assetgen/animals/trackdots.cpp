// Outline walk (Moore neighbour tracing of the first opaque pixel's shape), then dots dropped whenever the walk
// is a chosen distance from the last dot. The distance is picked in 24..30 so that the gap that closes the loop
// is about as long as the others.
#include "animals/trackdots.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

#include "common/image.hpp"

namespace assetgen::animals {
namespace {

struct pt {
  int x, y;
  bool operator==(const pt& o) const { return x == o.x && y == o.y; }
};

// Clockwise on screen (y down), starting east.
constexpr int DX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int DY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

int dir_of(int dx, int dy) {
  for (int i = 0; i < 8; ++i)
    if (DX[i] == dx && DY[i] == dy) return i;
  return 0;
}

std::vector<pt> outline(cairo_surface_t* img) {
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  cairo_surface_flush(img);
  auto inside = [&](int x, int y) { return common::alpha_at(img, x, y) >= 128; };
  pt s{-1, -1};
  for (int y = 0; y < h && s.x < 0; ++y)
    for (int x = 0; x < w; ++x)
      if (inside(x, y)) {
        s = {x, y};
        break;
      }
  std::vector<pt> out;
  if (s.x < 0) return out;
  pt c = s;
  int back = 4;  // entered from the west: everything left of the first pixel is outside
  const size_t cap = static_cast<size_t>(w) * h * 4 + 16;
  while (out.size() < cap) {
    out.push_back(c);
    bool moved = false;
    for (int k = 1; k <= 8; ++k) {
      const int d = (back + k) % 8;
      const pt n{c.x + DX[d], c.y + DY[d]};
      if (!inside(n.x, n.y)) continue;
      const int pd = (d + 7) % 8;
      const pt prev{c.x + DX[pd], c.y + DY[pd]};
      back = dir_of(prev.x - n.x, prev.y - n.y);
      c = n;
      moved = true;
      break;
    }
    if (!moved) break;  // a lone pixel
    // Jacob's stop: back at the start, about to repeat the first step.
    if (c == s && out.size() > 2) break;
  }
  return out;
}

std::vector<pt> drop_dots(const std::vector<pt>& line, double d) {
  std::vector<pt> dots;
  if (line.empty()) return dots;
  dots.push_back(line[0]);
  pt last = line[0];
  for (size_t i = 1; i < line.size(); ++i) {
    const double dist = std::hypot(line[i].x - last.x, line[i].y - last.y);
    if (dist >= d) {
      dots.push_back(line[i]);
      last = line[i];
    }
  }
  return dots;
}

double closing_gap(const std::vector<pt>& dots) {
  return std::hypot(dots.back().x - dots.front().x, dots.back().y - dots.front().y);
}

}  // namespace

std::vector<int> trace_dots(cairo_surface_t* image) {
  const std::vector<pt> line = outline(image);
  std::vector<pt> best;
  double best_cost = 1e18;
  for (int i = 0; i <= 120; ++i) {
    const double d = 24.2 + i * 0.045;
    std::vector<pt> dots = drop_dots(line, d);
    if (dots.size() < 2) continue;
    const double g = closing_gap(dots);
    // A closing gap far shorter than the others would bunch two dots together: drop the last one then.
    if (g < d * 0.5 && dots.size() > 7) dots.pop_back();
    const double cost = std::abs(closing_gap(dots) - d) + std::abs(d - 26.0) * 0.05;
    if (cost < best_cost) {
      best_cost = cost;
      best = dots;
    }
  }
  // Small parts: closer dots rather than fewer than seven.
  for (double d = 23; best.size() < 7 && d >= 4; d -= 1) best = drop_dots(line, d);
  std::vector<int> flat;
  for (const pt& p : best) {
    flat.push_back(p.x);
    flat.push_back(p.y);
  }
  return flat;
}

std::string trackdots_source(const std::vector<trackdots_row>& rows) {
  std::string s =
      "// The trace dots of every part of every animal: points along the outline of the part's picture, in the\n"
      "// picture's atlas orientation (pixels, origin top-left, y down), in outline order, x0, y0, x1, y1, ...\n"
      "// Written by the asset generator (assetgen, tools/assetgen/animals) from the same pictures it puts into\n"
      "// the atlases; regenerate it with the generator rather than editing it, a test checks the two agree.\n"
      "#include \"game/canvas/trackdots_table.hpp\"\n\n"
      "namespace game {\n\n"
      "const std::vector<trackdots_entry>& trackdots_table() {\n"
      "  static const std::vector<trackdots_entry> table = {\n";
  for (const auto& r : rows) {
    std::string line = "      {\"" + r.animal + "\", \"" + r.slot + "\", {";
    for (size_t i = 0; i < r.points.size(); ++i) {
      std::string n = (i ? ", " : "") + std::to_string(r.points[i]);
      if (line.size() + n.size() > 116) {
        s += line + (i ? "," : "") + "\n";
        line = "        " + std::to_string(r.points[i]);
      } else {
        line += n;
      }
    }
    s += line + "}},\n";
  }
  s += "  };\n  return table;\n}\n\n}  // namespace game\n";
  return s;
}

}  // namespace assetgen::animals
