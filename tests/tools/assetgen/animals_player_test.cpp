// The generated rigs through the game's own rig player: they load without complaint, carry every animation the
// game plays, and the part pictures the canvas draws land on the slot art the player draws. The player's
// triangles are recorded by a host that reads the page sizes from the PNG files; each part slot is drawn alone
// and its four corners, traced back through their page uvs to canvas pixels, are compared with the canvas's
// mapping of those pixels.
#include "animals_support.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_host.hpp"

namespace cz_assets_test {
namespace {

class recording_host : public engine::rig_host {
 public:
  int load_image(const std::string& path) override {
    png p = read_png(path);
    if (!p) return -1;
    sizes_.push_back({cairo_image_surface_get_width(p.get()), cairo_image_surface_get_height(p.get())});
    return static_cast<int>(sizes_.size()) - 1;
  }
  bool image_size(int image, int& w, int& h) const override {
    if (image < 0 || image >= static_cast<int>(sizes_.size())) return false;
    w = sizes_[image].first;
    h = sizes_[image].second;
    return true;
  }
  void draw_triangles(int, std::span<const engine::rig_vertex> v, std::span<const uint32_t>,
                      engine::rig_blend) override {
    drawn.insert(drawn.end(), v.begin(), v.end());
  }
  std::vector<engine::rig_vertex> drawn;

 private:
  std::vector<std::pair<int, int>> sizes_;
};

constexpr double HOME_X = 440, HOME_Y = 330, SCALE_START = 0.8, PI = 3.14159265358979323846;

TEST(AnimalPlayer, RigsLoadWithEveryAnimationTheGamePlays) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    recording_host host;
    engine::rig r;
    ASSERT_TRUE(r.load((animal_dir(e.name) / (e.name + ".json")).string(), host));
    for (const auto& n : assetgen::animals::required_animations(e)) {
      ASSERT_TRUE(r.set_animation(n)) << n;
      EXPECT_GT(r.duration(), 0.2) << n;
    }
  }
  for (const char* f : {"prompt/anim_help_hand.json", "UI/win_end/zastavka.json", "misc/builtin/skeleton_fake.json",
                        "misc/builtin/spr_sprite_kind_spine_mesh.json"}) {
    recording_host host;
    engine::rig r;
    EXPECT_TRUE(r.load((assets() / f).string(), host)) << f;
  }
}

TEST(AnimalPlayer, CanvasPictureLandsOnThePlayersSlotArt) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig_json = read_json(animal_dir(e.name) / (e.name + ".json"));
    const json& skin = *default_skin(rig_json);
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    for (size_t k = 0; k < e.parts.size(); ++k) {
      const std::string& s = e.parts[k][0];
      SCOPED_TRACE(s);
      recording_host host;
      engine::rig r;
      ASSERT_TRUE(r.load((animal_dir(e.name) / (e.name + ".json")).string(), host));
      const json& att = skin[s][s];
      const cut_region reg = find_region(lines, s);
      const double part_x = att.value("x", 0.0), part_y = att.value("y", 0.0), part_rot = att.value("rotation", 0.0);
      const double scale_end = e.zoom[k];
      // The canvas: the bone at rest, the part's centre, the zoomed rig position, the canvas corner.
      r.set_placement({HOME_X, HOME_Y, SCALE_START, SCALE_START, 0});
      engine::rig_bone_state b;
      ASSERT_TRUE(r.bone_state((*slot_of(rig_json, s))["bone"].get<std::string>(), b));
      const double L = std::hypot(part_x, part_y) / 2 * SCALE_START;
      const double th = std::atan2(part_y, part_x) - part_rot * PI / 180;
      const double cx = b.x + L * std::cos(th), cy = b.y - L * std::sin(th);
      const double sc = (scale_end - SCALE_START) / SCALE_START + 1;
      const double scax = HOME_X + (HOME_X - cx) * sc, scay = HOME_Y + (HOME_Y - cy) * sc;
      const double ws = reg.rotate ? reg.h : reg.w, hs = reg.rotate ? reg.w : reg.h;
      const double ox = reg.rotate ? hs / 2 : -ws / 2, oy = reg.rotate ? -ws / 2 : -hs / 2;
      const double scppx = HOME_X + ox * scale_end, scppy = HOME_Y + oy * scale_end;
      // The player: only this slot, at the zoomed position and scale.
      for (const auto& slot : rig_json["slots"])
        if (slot["name"] != s) r.clear_attachment(slot["name"]);
      const engine::rig_placement at{scax, scay, scale_end, scale_end, 0};
      r.set_placement(at);
      r.draw(host, at);
      ASSERT_EQ(host.drawn.size(), 4u);
      int pw = 0, ph = 0;
      ASSERT_TRUE(host.image_size(0, pw, ph));
      for (const engine::rig_vertex& v : host.drawn) {
        // Canvas pixel of this corner, from its page uv.
        const double u = v.u * pw - reg.x, w = v.v * ph - reg.y;
        const double X = reg.rotate ? scppx - w * scale_end : scppx + u * scale_end;
        const double Y = reg.rotate ? scppy + u * scale_end : scppy + w * scale_end;
        EXPECT_NEAR(X, v.x, 2.0) << (reg.rotate ? "turned region" : "upright region");
        EXPECT_NEAR(Y, v.y, 2.0) << (reg.rotate ? "turned region" : "upright region");
      }
    }
  }
}

TEST(AnimalPlayer, FinaleOutlastsFrame38AndTheHandsAnimationsPlay) {
  CZ_NEED_ASSETS();
  recording_host host;
  engine::rig fin;
  ASSERT_TRUE(fin.load((assets() / "UI/win_end/zastavka.json").string(), host));
  ASSERT_TRUE(fin.set_animation(fin.data()->animations.front().name, false));
  EXPECT_GT(fin.duration() * 60, 38 * 2);
  engine::rig hand;
  ASSERT_TRUE(hand.load((assets() / "prompt/anim_help_hand.json").string(), host));
  for (const char* a : {"action_2_0", "action_2_1", "action_2_2", "action_0"}) {
    ASSERT_TRUE(hand.set_animation(a, false)) << a;
    EXPECT_GT(hand.duration(), 0.1);
  }
}

}  // namespace
}  // namespace cz_assets_test
