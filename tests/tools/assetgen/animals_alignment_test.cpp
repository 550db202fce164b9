// Where the colouring canvas draws a part's picture against where the rig draws the same slot: with the home
// point, the rest scale 0.8 and each part's zoom, the canvas arithmetic (centre of the part at rest, zoomed rig
// position, corner offset, quarter turn of stored-turned regions) must put every corner of the picture within
// 2 px of the rig's own corner of that attachment. Also the sizes: the animal fits the stage at rest and its
// 200 x 200 menu picture at its menu scale; each part at its zoom is large but whole.
#include "animals_support.hpp"

namespace cz_assets_test {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double HOME_X = 440, HOME_Y = 330;  // the stage's home point, left of the tool bar
constexpr double SCALE_START = 0.8;

struct pt {
  double x, y;
};

// Screen corners UL, UR, BR, BL of the upright attachment with the rig at (px, py) and scale s (y flipped).
std::vector<pt> rig_corners(const json& att, const bone_world& b, double px, double py, double s) {
  const double w = att["width"], h = att["height"], r = att.value("rotation", 0.0) * PI / 180;
  const double ax = att.value("x", 0.0), ay = att.value("y", 0.0);
  std::vector<pt> out;
  for (auto [lx, ly] : {pt{-w / 2, h / 2}, pt{w / 2, h / 2}, pt{w / 2, -h / 2}, pt{-w / 2, -h / 2}}) {
    const double qx = lx * std::cos(r) - ly * std::sin(r) + ax, qy = lx * std::sin(r) + ly * std::cos(r) + ay;
    out.push_back({px + s * (b.a * qx + b.b * qy + b.x), py - s * (b.c * qx + b.d * qy + b.y)});
  }
  return out;
}

TEST(AnimalAlignment, CanvasPictureCoversTheRigSlotAtEveryZoom) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    const auto world = setup_pose(rig);
    const json& skin = *default_skin(rig);
    for (size_t k = 0; k < e.parts.size(); ++k) {
      const std::string& s = e.parts[k][0];
      SCOPED_TRACE(s);
      const json& slot = *slot_of(rig, s);
      const json& att = skin[s][s];
      const bone_world& bone = world.at(slot["bone"]);
      const cut_region r = find_region(lines, s);
      const double part_x = att.value("x", 0.0), part_y = att.value("y", 0.0);
      const double part_rotation = att.value("rotation", 0.0);
      const double ws = r.rotate ? r.h : r.w, hs = r.rotate ? r.w : r.h;  // the cut image
      const double scale_end = e.zoom[k];
      // Bone at rest, then the part's centre at rest.
      const double wx = HOME_X + SCALE_START * bone.x, wy = HOME_Y - SCALE_START * bone.y;
      const double L = std::hypot(part_x, part_y) / 2 * SCALE_START;
      const double th = std::atan2(part_y, part_x) - part_rotation * PI / 180;
      const double cx = wx + L * std::cos(th), cy = wy - L * std::sin(th);
      const double sc = (scale_end - SCALE_START) / SCALE_START + 1;
      const double scax = HOME_X + (HOME_X - cx) * sc, scay = HOME_Y + (HOME_Y - cy) * sc;
      const double ox = r.rotate ? hs / 2 : -ws / 2, oy = -(r.rotate ? ws / 2 : hs / 2);
      const double scppx = HOME_X + ox * scale_end, scppy = HOME_Y + oy * scale_end;
      // Canvas pixel (u, v) on screen; upright corner (X, Y) of the picture is stored at (Y, W - X) when turned.
      auto canvas = [&](double X, double Y) {
        const double W = r.w;
        const double u = r.rotate ? Y : X, v = r.rotate ? W - X : Y;
        return r.rotate ? pt{scppx - v * scale_end, scppy + u * scale_end}
                        : pt{scppx + u * scale_end, scppy + v * scale_end};
      };
      const std::vector<pt> want = rig_corners(att, bone, scax, scay, scale_end);
      const std::vector<pt> got = {canvas(0, 0), canvas(r.w, 0), canvas(r.w, r.h), canvas(0, r.h)};
      for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c].x, want[c].x, 2.0) << "corner " << c << (r.rotate ? " (turned region)" : "");
        EXPECT_NEAR(got[c].y, want[c].y, 2.0) << "corner " << c << (r.rotate ? " (turned region)" : "");
      }
    }
  }
}

// Bounds of every slot of the setup pose, in picture pixels around the rig's origin (y down).
void bounds(const json& rig, double b[4]) {
  const auto world = setup_pose(rig);
  const json& skin = *default_skin(rig);
  b[0] = b[1] = 1e9;
  b[2] = b[3] = -1e9;
  for (const auto& slot : rig["slots"]) {
    const std::string s = slot["name"];
    for (const pt& p : rig_corners(skin[s][slot["attachment"].get<std::string>()], world.at(slot["bone"]), 0, 0, 1)) {
      b[0] = std::min(b[0], p.x);
      b[1] = std::min(b[1], p.y);
      b[2] = std::max(b[2], p.x);
      b[3] = std::max(b[3], p.y);
    }
  }
}

TEST(AnimalAlignment, AnimalFitsTheStageTheMenuPictureAndEachZoom) {
  CZ_NEED_ASSETS();
  // The stage left of the tool bar (about 150 px) and below the top strip of buttons (about 90 px).
  constexpr double STAGE_X0 = 0, STAGE_X1 = 1024 - 150, STAGE_Y0 = 90, STAGE_Y1 = 575;
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    double b[4];
    bounds(rig, b);
    EXPECT_GE(HOME_X + SCALE_START * b[0], STAGE_X0);
    EXPECT_LE(HOME_X + SCALE_START * b[2], STAGE_X1);
    EXPECT_GE(HOME_Y + SCALE_START * b[1], STAGE_Y0);
    EXPECT_LE(HOME_Y + SCALE_START * b[3], STAGE_Y1);
    if (menu_scale(e) > 0) {
      // The still picture is drawn with the rig's origin at its centre.
      for (int i = 0; i < 4; ++i) EXPECT_LE(std::abs(b[i]) * menu_scale(e), 100.0);
      EXPECT_GE((b[2] - b[0]) * menu_scale(e), 60.0) << "too small to recognise in the menu";
    }
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    for (size_t k = 0; k < e.parts.size(); ++k) {
      const cut_region r = find_region(lines, e.parts[k][0]);
      SCOPED_TRACE(e.parts[k][0]);
      // Zoomed, the part is centred on the home point: it must fit around it.
      EXPECT_LE(r.w * e.zoom[k] / 2, std::min(HOME_X - STAGE_X0, STAGE_X1 - HOME_X));
      EXPECT_LE(r.h * e.zoom[k] / 2, std::min(HOME_Y - STAGE_Y0, STAGE_Y1 - HOME_Y));
      EXPECT_GE(std::max(r.w, r.h) * e.zoom[k], 45.0) << "too small to paint";
    }
  }
}

}  // namespace
}  // namespace cz_assets_test
