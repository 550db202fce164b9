// The animal atlases as the part cutter reads them: the first line that mentions a part's first slot is that
// slot's own region line, the region holds the part's picture, and the preview equals the cut.
#include "animals_support.hpp"

namespace cz_assets_test {
namespace {

TEST(AnimalAtlas, FirstMentionOfEveryPartIsItsOwnRegionLine) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    ASSERT_FALSE(lines.empty());
    for (const auto& part : e.parts) {
      const cut_region r = find_region(lines, part[0]);
      ASSERT_TRUE(r.found) << part[0];
      EXPECT_EQ(r.line, part[0]) << "the cutter would take the line \"" << r.line << "\" for " << part[0];
    }
  }
}

// The orig and offset lines are not read by the cutter, so regions must not be stripped.
TEST(AnimalAtlas, RegionsAreUnstrippedAndSomeAreStoredTurned) {
  CZ_NEED_ASSETS();
  int turned = 0, upright = 0;
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    for (size_t i = 0; i + 6 < lines.size(); ++i) {
      if (lines[i].rfind("  rotate:", 0) != 0) continue;
      const std::string size = lines[i + 2].substr(lines[i + 2].find(':'));
      EXPECT_EQ(lines[i + 3], "  orig" + size) << lines[i - 1];
      EXPECT_EQ(lines[i + 4], "  offset: 0, 0") << lines[i - 1];
      (lines[i] == "  rotate: true" ? turned : upright)++;
    }
  }
  EXPECT_GT(turned, 17);
  EXPECT_GT(upright, 17);
}

TEST(AnimalAtlas, EveryPartCutsOutNonEmptyAndMatchesItsPreviewAndAttachment) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const auto lines = lines_of(read_text(animal_dir(e.name) / (e.name + ".atlas")));
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const json& skin = *default_skin(rig);
    for (const auto& part : e.parts) {
      const std::string& s = part[0];
      SCOPED_TRACE(s);
      const cut_region r = find_region(lines, s);
      ASSERT_TRUE(r.found);
      png page = read_png(animal_dir(e.name) / (r.page + ".png"));
      ASSERT_TRUE(page);
      // Stored extent on the page: turned regions lie h wide and w tall.
      const int sw = r.rotate ? r.h : r.w, sh = r.rotate ? r.w : r.h;
      ASSERT_LE(r.x + sw, cairo_image_surface_get_width(page.get()));
      ASSERT_LE(r.y + sh, cairo_image_surface_get_height(page.get()));
      png preview = read_png(animal_dir(e.name) / ("preview_" + s + ".png"));
      ASSERT_TRUE(preview);
      ASSERT_EQ(cairo_image_surface_get_width(preview.get()), sw);
      ASSERT_EQ(cairo_image_surface_get_height(preview.get()), sh);
      int opaque = 0, differ = 0;
      for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
          const int a = alpha(page.get(), r.x + x, r.y + y);
          opaque += a > 128;
          differ += std::abs(a - alpha(preview.get(), x, y)) > 2;
        }
      EXPECT_GT(opaque, sw * sh / 8) << "the part's picture is mostly empty";
      EXPECT_EQ(differ, 0) << "the preview is not the atlas region";
      // Skeleton units are twice atlas pixels; the attachment is the upright size.
      EXPECT_DOUBLE_EQ(skin[s][s]["width"].get<double>(), 2.0 * r.w);
      EXPECT_DOUBLE_EQ(skin[s][s]["height"].get<double>(), 2.0 * r.h);
    }
  }
}

}  // namespace
}  // namespace cz_assets_test
