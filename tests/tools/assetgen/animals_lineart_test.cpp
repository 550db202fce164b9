// The line art of every part through the game's own rig player: each part's first slot has a lines slot right
// above it in draw order, on its bone, coloured so the game's slot table leaves it out; drawn alone, the lines
// lie on the part's outer edge within 2 px, at rest and in the middle of a dance, and they are an outline, not a
// second copy of the part. Pixels are found by tracing each drawn quad's page uvs back into the atlas page.
#include <set>

#include "animals_support.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_host.hpp"

namespace cz_assets_test {
namespace {

class page_host : public engine::rig_host {
 public:
  int load_image(const std::string& path) override {
    png p = read_png(path);
    if (!p) return -1;
    pages_.push_back(std::move(p));
    return static_cast<int>(pages_.size()) - 1;
  }
  bool image_size(int image, int& w, int& h) const override {
    if (image < 0 || image >= static_cast<int>(pages_.size())) return false;
    w = cairo_image_surface_get_width(pages_[image].get());
    h = cairo_image_surface_get_height(pages_[image].get());
    return true;
  }
  void draw_triangles(int image, std::span<const engine::rig_vertex> v, std::span<const uint32_t>,
                      engine::rig_blend) override {
    quads.push_back({image, {v.begin(), v.end()}});
  }
  cairo_surface_t* page(int i) const { return pages_[i].get(); }

  struct quad {
    int image;
    std::vector<engine::rig_vertex> v;
  };
  std::vector<quad> quads;

 private:
  std::vector<png> pages_;
};

struct pt {
  double x, y;
};

// The opaque pixels (alpha >= half) of one drawn quad, as screen points; `edge` keeps only those with a
// see-through neighbour: the outer edge of the picture.
std::vector<pt> drawn_pixels(const page_host& host, const page_host::quad& q, bool edge) {
  std::vector<pt> out;
  if (q.v.size() < 3) return out;
  cairo_surface_t* page = host.page(q.image);
  const int pw = cairo_image_surface_get_width(page), ph = cairo_image_surface_get_height(page);
  // Page pixel (U, V) -> screen, from three corners of the quad.
  const double u0 = q.v[0].u * pw, v0 = q.v[0].v * ph;
  const double du1 = q.v[1].u * pw - u0, dv1 = q.v[1].v * ph - v0;
  const double du2 = q.v[2].u * pw - u0, dv2 = q.v[2].v * ph - v0;
  const double det = du1 * dv2 - du2 * dv1;
  if (std::abs(det) < 1e-9) return out;
  const double dx1 = q.v[1].x - q.v[0].x, dy1 = q.v[1].y - q.v[0].y;
  const double dx2 = q.v[2].x - q.v[0].x, dy2 = q.v[2].y - q.v[0].y;
  auto to_screen = [&](double U, double V) {
    const double a = ((U - u0) * dv2 - (V - v0) * du2) / det, b = ((V - v0) * du1 - (U - u0) * dv1) / det;
    return pt{q.v[0].x + a * dx1 + b * dx2, q.v[0].y + a * dy1 + b * dy2};
  };
  double U0 = 1e9, V0 = 1e9, U1 = -1e9, V1 = -1e9;
  for (const auto& v : q.v) {
    U0 = std::min(U0, double(v.u) * pw), U1 = std::max(U1, double(v.u) * pw);
    V0 = std::min(V0, double(v.v) * ph), V1 = std::max(V1, double(v.v) * ph);
  }
  const int x0 = int(std::lround(U0)), x1 = int(std::lround(U1)), y0 = int(std::lround(V0)),
            y1 = int(std::lround(V1));
  auto solid = [&](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1 && alpha(page, x, y) >= 128; };
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      if (!solid(x, y)) continue;
      if (edge && solid(x - 1, y) && solid(x + 1, y) && solid(x, y - 1) && solid(x, y + 1)) continue;
      out.push_back(to_screen(x + 0.5, y + 0.5));
    }
  return out;
}

// Share of the points with no point of `grid` within 2 px.
double share_astray(const std::vector<pt>& pts, const std::set<std::pair<int, int>>& grid) {
  if (pts.empty()) return 1;
  int astray = 0;
  for (const pt& p : pts) {
    bool near = false;
    const int cx = int(std::lround(p.x)), cy = int(std::lround(p.y));
    for (int dy = -2; dy <= 2 && !near; ++dy)
      for (int dx = -2; dx <= 2 && !near; ++dx) near = grid.count({cx + dx, cy + dy}) > 0;
    astray += !near;
  }
  return double(astray) / pts.size();
}

std::set<std::pair<int, int>> grid_of(const std::vector<pt>& pts) {
  std::set<std::pair<int, int>> g;
  for (const pt& p : pts) g.insert({int(std::lround(p.x)), int(std::lround(p.y))});
  return g;
}

// Draws only `slot` of the rig as posed; the quad it drew.
page_host::quad draw_alone(engine::rig& r, page_host& host, const json& rig_json, const std::string& slot) {
  for (const auto& s : rig_json["slots"]) r.set_attachment(s["name"], s["name"] == slot ? slot : "");
  host.quads.clear();
  const engine::rig_placement at{440, 330, 1, 1, 0};
  r.set_placement(at);
  r.draw(host, at);
  for (const auto& s : rig_json["slots"]) r.set_attachment(s["name"], s.value("attachment", ""));
  return host.quads.size() == 1 ? host.quads[0] : page_host::quad{-1, {}};
}

TEST(AnimalLineArt, EveryPartHasItsLinesRightAboveItOutsideTheSlotTable) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const auto& slots = rig["slots"];
    for (const auto& part : e.parts) {
      const std::string& s = part[0];
      SCOPED_TRACE(s);
      size_t at = slots.size();
      for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i]["name"] == s) at = i;
      ASSERT_LT(at + 1, slots.size()) << "no slot above the part";
      const json& lines = slots[at + 1];
      EXPECT_EQ(lines["name"], s + "_lines") << "the slot right above the part is not its lines";
      EXPECT_EQ(lines["bone"], slots[at]["bone"]);
      EXPECT_EQ(lines.value("attachment", ""), s + "_lines");
      // A colour keeps it out of the slot table (only plain slots count there) without tinting the lines.
      EXPECT_EQ(lines.value("color", ""), "ffffffff");
      EXPECT_TRUE(default_skin(rig)->contains(s + "_lines"));
    }
  }
}

TEST(AnimalLineArt, LinesLieOnThePartsEdgeAtRestAndDancing) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const fs::path file = animal_dir(e.name) / (e.name + ".json");
    const json rig_json = read_json(file);
    page_host host;
    engine::rig r;
    ASSERT_TRUE(r.load(file.string(), host));
    const std::string dance = assetgen::animals::dance_list(e.name)[1];
    for (const char* pose : {"rest", "dance"}) {
      SCOPED_TRACE(pose);
      if (std::string(pose) == "dance") {
        ASSERT_TRUE(r.set_animation(dance));
        r.set_time(r.duration() * 0.37);
      }
      for (const auto& part : e.parts) {
        const std::string& s = part[0];
        SCOPED_TRACE(s);
        const page_host::quad pq = draw_alone(r, host, rig_json, s);
        const page_host::quad lq = draw_alone(r, host, rig_json, s + "_lines");
        ASSERT_GE(pq.image, 0) << "the part drew nothing";
        ASSERT_GE(lq.image, 0) << "the lines drew nothing";
        const std::vector<pt> part_edge = drawn_pixels(host, pq, true);
        const std::vector<pt> part_all = drawn_pixels(host, pq, false);
        const std::vector<pt> lines = drawn_pixels(host, lq, false);
        ASSERT_FALSE(part_edge.empty());
        ASSERT_FALSE(lines.empty()) << "the lines image is empty";
        // Round the whole edge, and nowhere off the part.
        EXPECT_LE(share_astray(part_edge, grid_of(lines)), 0.01) << "part edge without lines within 2 px";
        EXPECT_LE(share_astray(lines, grid_of(part_all)), 0.01) << "lines off the part by more than 2 px";
        // An outline, not the part again: the inside of the part stays clear for the child's paint.
        EXPECT_LT(lines.size(), part_all.size() * 0.8) << "the lines cover most of the part";
      }
    }
  }
}

}  // namespace
}  // namespace cz_assets_test
