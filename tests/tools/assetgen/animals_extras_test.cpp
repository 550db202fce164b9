// The rigs and images beside the animals: prompt hand, finale, start logo, the image cache's built-ins, the
// next-animal pictures, the dot image and the default preview placement.
#include "animals_support.hpp"

namespace cz_assets_test {
namespace {

// A rig whose atlas page loads and whose every slot has a region.
void expect_loadable_rig(const fs::path& json_file) {
  SCOPED_TRACE(json_file.string());
  ASSERT_TRUE(fs::exists(json_file));
  const json rig = read_json(json_file);
  fs::path atlas = json_file;
  atlas.replace_extension(".atlas");
  const auto lines = lines_of(read_text(atlas));
  for (const auto& s : rig["slots"]) {
    const cut_region r = find_region(lines, s["attachment"]);
    ASSERT_TRUE(r.found) << s["attachment"];
    EXPECT_TRUE(read_png(json_file.parent_path() / (r.page + ".png"))) << r.page;
  }
}

TEST(AnimalExtras, PromptHandHasItsFourAnimations) {
  CZ_NEED_ASSETS();
  const fs::path f = assets() / "prompt/anim_help_hand.json";
  expect_loadable_rig(f);
  const json rig = read_json(f);
  for (const char* a : {"action_2_0", "action_2_1", "action_2_2", "action_0"}) {
    ASSERT_TRUE(rig["animations"].contains(a)) << a;
    EXPECT_GT(duration(rig["animations"][a]), 0.1) << a;
  }
}

TEST(AnimalExtras, FinalePlaysWellPastFrame38) {
  CZ_NEED_ASSETS();
  const fs::path f = assets() / "UI/win_end/zastavka.json";
  expect_loadable_rig(f);
  const json rig = read_json(f);
  ASSERT_FALSE(rig["animations"].empty());
  // The first animation is the one a rig plays when nothing else is chosen.
  EXPECT_GE(duration(rig["animations"].begin().value()) * 60, 38 * 2);
  EXPECT_GE(rig["slots"].size(), 20u);
}

TEST(AnimalExtras, LogoSequenceAndBuiltIns) {
  CZ_NEED_ASSETS();
  const json logo = read_json(assets() / "misc/spr_logo.json");
  const int frames = logo["frames"], fw = logo["frame_w"], fh = logo["frame_h"];
  EXPECT_GE(frames, 24);
  EXPECT_GT(logo["image_speed"].get<double>(), 0);
  png strip = read_png(assets() / logo["file"].get<std::string>());
  ASSERT_TRUE(strip);
  EXPECT_EQ(cairo_image_surface_get_width(strip.get()), frames * fw);
  EXPECT_EQ(cairo_image_surface_get_height(strip.get()), fh);
  EXPECT_TRUE(read_png(assets() / "misc/builtin/spr_gear.png"));
  expect_loadable_rig(assets() / "misc/builtin/spr_sprite_kind_spine_mesh.json");
  expect_loadable_rig(assets() / "misc/builtin/skeleton_fake.json");
  EXPECT_TRUE(read_json(assets() / "misc/builtin/skeleton_fake.json")["animations"].contains("final_idle"));
}

TEST(AnimalExtras, NextAnimalPicturesDotAndPlacement) {
  CZ_NEED_ASSETS();
  EXPECT_TRUE(read_png(assets() / "coloring_animal/trackdot.png"));
  const std::string ini = read_text(assets() / "coloring_animal/attachment_rotation.ini");
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    png p = read_png(assets() / "coloring_animal/next_animal" / (e.name + ".png"));
    if (menu_scale(e) == 0) {
      EXPECT_FALSE(p) << "the hippo is never offered";
      continue;
    }
    ASSERT_TRUE(p);
    EXPECT_NEAR(cairo_image_surface_get_width(p.get()), 200, 40);
    EXPECT_NE(ini.find("[" + e.name + "]"), std::string::npos);
  }
}

// Read back as the menu reads it; absent entries would read as 0.
double ini_value(const std::string& ini, const std::string& section, const std::string& key) {
  const size_t s = ini.find("[" + section + "]\n");
  if (s == std::string::npos) return 0;
  const size_t end = ini.find("\n[", s + 1);
  const size_t k = ini.find("\n" + key + " = ", s);
  if (k == std::string::npos || k > end) return 0;
  return std::stod(ini.substr(k + key.size() + 4));
}

// Without a painted picture the menu hangs the shipped preview on the part's slot with these entries: they must
// put it where the rig's own art is, as a committed part would be (turned regions 270 degrees further).
TEST(AnimalExtras, DefaultPlacementHangsEachPreviewOnItsOwnArt) {
  CZ_NEED_ASSETS();
  const std::string ini = read_text(assets() / "coloring_animal/attachment_rotation.ini");
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const json& skin = *default_skin(rig);
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    for (const auto& part : e.parts) {
      const std::string& s = part[0];
      SCOPED_TRACE(s);
      const json& att = skin[s][s];
      const bool turned = find_region(lines, s).rotate;
      EXPECT_NEAR(ini_value(ini, e.name, "preview_" + s), att.value("rotation", 0.0) + (turned ? 270 : 0), 0.01);
      EXPECT_NEAR(ini_value(ini, e.name, "preview_offset_x_" + s), att.value("x", 0.0), 0.01);
      EXPECT_NEAR(ini_value(ini, e.name, "preview_offset_y_" + s), att.value("y", 0.0), 0.01);
    }
  }
}

}  // namespace
}  // namespace cz_assets_test
