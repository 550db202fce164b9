// The slot-table reader's skipping rules and placement look-up, and the atlas cutter: the page found above the
// region, the substring match and its order, the cut of a turned region, and the page gone after every call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/rig_data.hpp"
#include "game/globals.hpp"
#include "game/shell/image_cache.hpp"

namespace {

namespace fs = std::filesystem;
using game::find_atlas_region;
using game::read_slot_table;

fs::path scratch(const std::string& name) {
  const char* root = std::getenv("CZ_TEST_TMP");
  fs::path dir = fs::path(root ? root : "/tmp/cz-test") / ("rig_data_" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(SlotTable, OnlyPlainSlotsCountInFileOrder) {
  const auto t = read_slot_table(R"({"slots": [
      {"name": "shadow", "bone": "root", "color": "ffffff59", "attachment": "shadow"},
      {"name": "tail", "bone": "tail", "attachment": "tail"},
      {"name": "bb", "bone": "root", "attachment": "bb"},
      {"name": "glow", "bone": "root", "attachment": "glow", "blend": "additive"},
      {"name": "empty", "bone": "root"},
      {"name": "tinted", "bone": "root", "color": "ff0000ff"},
      {"name": "numbered", "bone": "root", "attachment": 3},
      "not an object",
      {"name": "head", "bone": "head", "attachment": "head-art"}
  ]})");
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].slot, "tail");
  EXPECT_EQ(t[1].slot, "head");
  EXPECT_EQ(t[1].attachment, "head-art");
  EXPECT_EQ(t[1].bone, "head");
}

// The other sections (bones, animations: most of a skeleton) are skipped as they are read; keys of the same
// names deep inside them are not the table's, and a broken file is broken wherever the fault is.
TEST(SlotTable, OtherSectionsAreSkippedAndStillChecked) {
  const auto t = read_slot_table(R"({
    "animations": {"dance": {"slots": {"head": {"attachment": [{"name": "x"}]}}, "skins": 5}},
    "slots": [{"name": "head", "bone": "head", "attachment": "head"}],
    "bones": [{"name": "head", "slots": []}],
    "skins": [{"name": "default", "attachments": {"head": {"head": {"x": 3, "slots": 1}}}}]})");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].slot, "head");
  EXPECT_EQ(t[0].x, 3);
  EXPECT_TRUE(read_slot_table(R"({"slots": [{"name": "a", "bone": "b", "attachment": "c"}],
                                  "animations": {"dance": [1, 2,]}})").empty());
}

TEST(SlotTable, PlacementComesFromTheDefaultSkinAbsentMembersZero) {
  const auto t = read_slot_table(R"({
    "slots": [{"name": "head", "bone": "head", "attachment": "head"},
              {"name": "ear", "bone": "ear", "attachment": "ear"},
              {"name": "leg", "bone": "leg", "attachment": "leg"}],
    "skins": [
      {"name": "spots", "attachments": {"head": {"head": {"x": 99, "y": 99, "rotation": 99}}}},
      {"name": "default", "attachments": {
          "head": {"head": {"x": 12.5, "y": -40, "rotation": 90, "width": 10, "height": 10}},
          "ear": {"ear": {"y": 7}},
          "leg": {"other": {"x": 5}}}},
      {"name": "default", "attachments": {"leg": {"leg": {"x": 55}}}}
    ]})");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].x, 12.5);
  EXPECT_EQ(t[0].y, -40);
  EXPECT_EQ(t[0].rotation, 90);
  EXPECT_EQ(t[1].x, 0);
  EXPECT_EQ(t[1].y, 7);
  EXPECT_EQ(t[1].rotation, 0) << "no rotation member reads as 0";
  EXPECT_EQ(t[2].x, 0) << "only the first default skin is read, and only the slot's own attachment";
}

TEST(SlotTable, BrokenInputGivesAnEmptyOrUnplacedTable) {
  EXPECT_TRUE(read_slot_table("").empty());
  EXPECT_TRUE(read_slot_table("{ not json").empty());
  EXPECT_TRUE(read_slot_table("[1, 2]").empty());
  EXPECT_TRUE(read_slot_table(R"({"slots": {"name": "head"}})").empty());
  // Skins in the older object layout are not read: the records keep only their names.
  const auto t = read_slot_table(R"({"slots": [{"name": "a", "bone": "b", "attachment": "c"}],
                                     "skins": {"default": {"a": {"c": {"x": 4}}}}})");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].x, 0);
}

const std::vector<std::string> TWO_PAGE_ATLAS = {
    "",
    "first.png",
    "size: 64,64",
    "format: RGBA8888",
    "filter: Linear,Linear",
    "repeat: none",
    "rabbit-ear-1",
    "  rotate: false",
    "  xy: 1, 2",
    "  size: 3, 4",
    "  orig: 3, 4",
    "  offset: 0, 0",
    "  index: -1",
    "",
    "second.png",
    "size: 64,64",
    "ear-1",
    "  rotate: true",
    "  xy: 10, 20",
    "  size: 120, 80",
    "  orig: 120, 80",
    "  offset: 0, 0",
    "  index: -1",
    "broken",
    "  rotate: false",
};

TEST(AtlasLines, SubstringMatchFirstLineWinsWithItsPage) {
  struct row {
    const char* name;
    bool found;
    bool readable;
    const char* page;
    bool rotated;
    int x, y, w, h;
  };
  const row rows[] = {
      {"rabbit-ear-1", true, true, "first", false, 1, 2, 3, 4},
      // "ear-1" stands inside "rabbit-ear-1", which comes first in this atlas.
      {"ear-1", true, true, "first", false, 1, 2, 3, 4},
      // The trap of the substring rule: "ear" is inside the page's "filter: Linear,Linear" line.
      {"ear", true, false, "first", false, 0, 0, 0, 0},
      {"missing", false, false, "", false, 0, 0, 0, 0},
      {"", false, false, "", false, 0, 0, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = find_atlas_region(TWO_PAGE_ATLAS, r.name);
    EXPECT_EQ(got.found, r.found);
    EXPECT_EQ(got.readable, r.readable);
    if (!r.readable) continue;
    EXPECT_EQ(got.page, r.page);
    EXPECT_EQ(got.rotated, r.rotated);
    EXPECT_EQ(got.x, r.x);
    EXPECT_EQ(got.y, r.y);
    EXPECT_EQ(got.width, r.w);
    EXPECT_EQ(got.height, r.h);
  }
  // With the order turned round, "ear-1" finds its own region on the second page.
  std::vector<std::string> lines(TWO_PAGE_ATLAS.begin() + 14, TWO_PAGE_ATLAS.end());
  lines.insert(lines.end(), TWO_PAGE_ATLAS.begin(), TWO_PAGE_ATLAS.begin() + 14);
  const auto own = find_atlas_region(lines, "ear-1");
  EXPECT_EQ(own.page, "second");
  EXPECT_TRUE(own.rotated);
  EXPECT_EQ(own.x, 10);
  EXPECT_EQ(own.height, 80);
  // A region cut short at the end of the file is found but cannot be read.
  const auto broken = find_atlas_region(TWO_PAGE_ATLAS, "broken");
  EXPECT_TRUE(broken.found);
  EXPECT_FALSE(broken.readable);
}

// A game world with a renderer and storage over a small asset tree of our own.
struct atlas_world {
  explicit atlas_world(const std::string& name)
      : root(scratch(name)), store(root / "assets", root / "data"), rigs(gfx) {
    fs::create_directories(root / "assets" / "coloring_animal/animals/toy");
    w.ctx().store = &store;
    w.ctx().gfx = &gfx;
    w.ctx().rigs = &rigs;
    auto g = std::make_shared<game::game_globals>();
    g->rig_host = &rigs;
    w.set_game(g);
    game::init_builtin_sprites(w);
  }
  fs::path animal_dir() const { return root / "assets" / "coloring_animal/animals/toy"; }
  void write_atlas(const std::string& text) {
    FILE* f = std::fopen((animal_dir() / "toy.atlas").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  fs::path root;
  engine::storage store;
  engine::gfx::renderer gfx;
  engine::rig_gfx_host rigs;
  engine::world w;
};

// Every pixel of the page tells where it stands: r = x, g = y, b = 7, alpha varied.
engine::gfx::pixmap coded_page(int w, int h) {
  engine::gfx::pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.set(x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, static_cast<uint8_t>(40 + (x + y) % 200)});
  return p;
}

constexpr const char* TOY_ATLAS =
    "\ntoy.png\nsize: 200,160\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "wing\n  rotate: true\n  xy: 10, 20\n  size: 120, 80\n  orig: 120, 80\n  offset: 0, 0\n  index: -1\n"
    "beak\n  rotate: false\n  xy: 150, 5\n  size: 30, 12\n  orig: 30, 12\n  offset: 0, 0\n  index: -1\n";

TEST(AtlasCut, TurnedRegionIsCutAsStoredAndThePageIsDeleted) {
  atlas_world a("turned");
  const auto page = coded_page(200, 160);
  ASSERT_TRUE(engine::gfx::png_save((a.animal_dir() / "toy.png").string(), page));
  a.write_atlas(TOY_ATLAS);

  game::rig_data_reader caller;
  game::get_data_from_atlas(a.w, caller, "toy", "wing");
  ASSERT_FALSE(caller.spr_vemba_part.none());
  EXPECT_EQ(caller.part_angle, 270);
  const auto* img = a.gfx.image_get(caller.spr_vemba_part.image);
  ASSERT_NE(img, nullptr);
  // Size 120 x 80 stored turned: 80 wide, 120 high, cut at (10, 20), origin at its centre.
  EXPECT_EQ(img->w(), 80);
  EXPECT_EQ(img->h(), 120);
  EXPECT_EQ(img->xorig, 40);
  EXPECT_EQ(img->yorig, 60);
  for (auto [x, y] : {std::pair{0, 0}, {79, 0}, {0, 119}, {79, 119}, {33, 71}})
    EXPECT_EQ(img->frames[0].at(x, y), page.at(10 + x, 20 + y)) << x << "," << y;
  // The page does not stay loaded: its cache name is stale and a second call reads the file again.
  EXPECT_TRUE(game::cached_sprite(a.w, "spr_vemba_atlastoy").none());

  game::rig_data_reader again;
  game::get_data_from_atlas(a.w, again, "toy", "beak");
  ASSERT_FALSE(again.spr_vemba_part.none());
  EXPECT_EQ(again.part_angle, 0);
  const auto* beak = a.gfx.image_get(again.spr_vemba_part.image);
  EXPECT_EQ(beak->w(), 30);
  EXPECT_EQ(beak->h(), 12);
  EXPECT_EQ(beak->xorig, 15);
  EXPECT_EQ(beak->frames[0].at(29, 11), page.at(179, 16));
  EXPECT_TRUE(game::cached_sprite(a.w, "spr_vemba_atlastoy").none());
  EXPECT_NE(again.spr_vemba_part, caller.spr_vemba_part);
}

TEST(AtlasCut, UnknownAttachmentLoadsNothing) {
  atlas_world a("unknown");
  ASSERT_TRUE(engine::gfx::png_save((a.animal_dir() / "toy.png").string(), coded_page(200, 160)));
  a.write_atlas(TOY_ATLAS);
  const size_t before = game::live_sprite_count(a.w);
  const size_t queued = game::G(a.w).load_res.size();
  game::rig_data_reader caller;
  caller.part_angle = 90;
  game::get_data_from_atlas(a.w, caller, "toy", "tail");
  EXPECT_TRUE(caller.spr_vemba_part.none());
  EXPECT_EQ(caller.part_angle, 0);
  EXPECT_EQ(game::live_sprite_count(a.w), before);
  EXPECT_EQ(game::G(a.w).load_res.size(), queued) << "no page was loaded";
}

TEST(AtlasCut, MissingPageCutsFromThePlaceholderAndKeepsIt) {
  atlas_world a("nopage");
  a.write_atlas(TOY_ATLAS);  // no toy.png
  game::rig_data_reader caller;
  game::get_data_from_atlas(a.w, caller, "toy", "beak");
  const game::sprite_ref gear = game::G(a.w).spr_gear;
  EXPECT_TRUE(game::sprite_exists(a.w, gear)) << "the placeholder is never deleted";
  // The placeholder is 32 x 32 here: the region at (150, 5) lies outside it, so nothing can be cut.
  EXPECT_TRUE(caller.spr_vemba_part.none());
  game::get_data_from_atlas(a.w, caller, "toy", "wing");
  EXPECT_EQ(caller.part_angle, 270);
  EXPECT_TRUE(game::sprite_exists(a.w, gear));
}

TEST(SlotTableFile, ReadsTheRigFileOfTheAssetTree) {
  atlas_world a("json");
  FILE* f = std::fopen((a.animal_dir() / "toy.json").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::string text = R"({"slots": [{"name": "wing", "bone": "w", "attachment": "wing"}],
      "skins": [{"name": "default", "attachments": {"wing": {"wing": {"x": 3, "y": 4, "rotation": -90}}}}]})";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  game::rig_data_reader caller;
  caller.ls_slot_data.push_back({"old", "old", "old"});
  game::get_attch_from_json(a.w, caller, "coloring_animal/animals/toy/toy.json");
  ASSERT_EQ(caller.ls_slot_data.size(), 1u);
  EXPECT_EQ(caller.ls_slot_data[0].rotation, -90);
  game::get_attch_from_json(a.w, caller, "coloring_animal/animals/toy/none.json");
  EXPECT_TRUE(caller.ls_slot_data.empty());
}

}  // namespace
