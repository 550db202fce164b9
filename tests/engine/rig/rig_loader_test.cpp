// Loading: the atlas text, and bad input of every kind the player promises to survive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_loader.hpp"
#include "rig_test_support.hpp"

using namespace engine;

// Feeds small literal atlas and rig texts to the loader and checks both what comes back and what
// is reported. The atlas parser returns its complaints in the `problems` of its result, while rig
// parsing gives null or usable data and writes to the log, so those tests create a log recorder
// before they load. Input that spoils the skeleton is refused; input that spoils one part still
// loads, and is then animated, posed and drawn. The last test goes through real files, so that
// page images and the atlas beside the JSON take part.
TEST(RigAtlas, PagesRegionsAndRotation) {
  const rig_atlas atlas = parse_rig_atlas(
      "\nfirst.png\nsize: 128,64\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
      "body/arm\n  rotate: true\n  xy: 10, 20\n  size: 120, 80\n  orig: 120, 80\n  offset: 0, 0\n  index: -1\n"
      "head\n  rotate: false\n  xy: 1,2\n  size: 3,4\n  split: 1, 1, 1, 1\n  pad: 0, 0, 0, 0\n  orig: 5,6\n"
      "  offset: 1,1\n  index: 2\n"
      "\nsecond.png\nsize: 32,32\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\ntail\n  rotate: false\n"
      "  xy: 0, 0\n  size: 8, 8\n  orig: 8, 8\n  offset: 0, 0\n  index: -1\n");
  // The `split` and `pad` lines of `head` must be accepted quietly, though nothing below reads
  // them.
  EXPECT_TRUE(atlas.problems.empty());
  ASSERT_EQ(atlas.pages.size(), 2u);
  EXPECT_EQ(atlas.pages[1].file, "second.png");
  ASSERT_EQ(atlas.regions.size(), 3u);
  const rig_atlas_region* arm = atlas.find("body/arm");
  ASSERT_NE(arm, nullptr);
  EXPECT_TRUE(arm->rotate);
  EXPECT_EQ(arm->x, 10);
  EXPECT_EQ(arm->y, 20);
  EXPECT_EQ(arm->width, 120);
  const rig_atlas_region* head = atlas.find("head");
  EXPECT_EQ(head->orig_width, 5);
  EXPECT_EQ(head->offset_y, 1);
  EXPECT_EQ(head->index, 2);
  // `page` counts from 0 in file order: `tail` follows the second page's header, so it gets 1.
  EXPECT_EQ(atlas.find("tail")->page, 1);
  // A rotated region is h wide and w tall on its page.
  const rig_region_uvs uv = region_uvs(*arm, 200, 200);
  // The 120 by 80 region spans 80/200 = 0.4 in u and 120/200 = 0.6 in v; without the swap for
  // rotation these two would be exchanged.
  EXPECT_FLOAT_EQ(uv.u2 - uv.u, 80 / 200.0f);
  EXPECT_FLOAT_EQ(uv.v2 - uv.v, 120 / 200.0f);
}

TEST(RigAtlas, GarbageIsReportedNotFatal) {
  const rig_atlas atlas = parse_rig_atlas("p.png\nsize: x,y\nr\n  xy: 1\n  size: 99999999, 2\n  rotate: true\n");
  EXPECT_GE(atlas.problems.size(), 2u);
  ASSERT_EQ(atlas.regions.size(), 1u);
  // The `rotate` line comes after the bad `xy` and `size` lines, so this shows that a bad value
  // does not end the reading of its region.
  EXPECT_TRUE(atlas.regions[0].rotate);
  EXPECT_TRUE(parse_rig_atlas("").regions.empty());
  EXPECT_TRUE(parse_rig_atlas(std::string(1000, ':')).regions.empty());
}

namespace {

// The pointers are borrowed: text built at run time must sit in a named string that outlives the
// table.
struct bad_case {
  const char* what;
  const char* json;
  bool loads;
  const char* logged;  // a piece of the log line that must appear
};

const char* SLOTS_AND_SKIN = R"(
  "slots": [ { "name": "s", "bone": "root", "attachment": "a" } ],
  "skins": [ { "name": "default", "attachments": { "s": { ATT } } } ])";

// `att` is a whole `"key": { ... }` pair, since it lands inside the slot's braces. The slot's
// setup attachment is `a`, so any other key leaves that name unresolved.
std::string with_attachment(const std::string& att) {
  std::string s = SLOTS_AND_SKIN;
  s.replace(s.find("ATT"), 3, att);
  return R"({ "bones": [ { "name": "root" } ],)" + s + "}";
}

}  // namespace

TEST(RigLoader, BadInputNeverCrashes) {
  const std::string unknown_type = with_attachment(R"("a": { "type": "hologram" })");
  const std::string absent = with_attachment(R"("b": { "width": 4, "height": 4 })");
  const std::string missing_region = with_attachment(R"("a": { "path": "nowhere", "width": 4, "height": 4 })");
  // Three uv pairs but 15 vertex numbers, so the vertices are read as weighted, five numbers each:
  // bone count, bone, x, y, weight. The first names bone 7 where only bone 0 exists.
  const std::string bad_weights = with_attachment(
      R"("a": { "type": "mesh", "uvs": [0,0, 1,0, 0,1], "vertices": [1, 7, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 0, 1, 1], "triangles": [0,1,2] })");
  // Six numbers for three uv pairs means plain vertices, numbered 0 to 2, so index 9 points past
  // them.
  const std::string bad_triangles = with_attachment(
      R"("a": { "type": "mesh", "uvs": [0,0, 1,0, 0,1], "vertices": [0,0, 1,0, 0,1], "triangles": [0,1,9] })");
  const std::string absent_key = R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "root" } ],
      "animations": { "a": { "slots": { "s": { "attachment": [ { "name": "ghost_part" } ] } } } } })";
  // The brackets balance, so the expected complaint is the array at the root, not malformed text.
  const std::string nested = std::string(5000, '[') + std::string(5000, ']');
  std::string many = "0, 0";
  // Starting from the one pair already there, this adds 299 more, which matches the `vertexCount`
  // of 300.
  for (int i = 1; i < 300; ++i) many += ", " + std::to_string(i % 7) + ", " + std::to_string(i % 5);
  const std::string huge_clip =
      with_attachment(R"("a": { "type": "clipping", "vertexCount": 300, "vertices": [)" + many + "] }");
  // `loads` is false where the text or the bone tree cannot be used, and true where the faulty
  // part can be dropped or replaced. The two number cases show the border: 1e400 does not fit a
  // double and fails as malformed, while 1e300 fits, is logged as out of range and still loads.
  const bad_case cases[] = {
      {"malformed json", R"({ "bones": [ { "name": "root" )", false, "malformed"},
      {"not an object", "[1, 2, 3]", false, "not a JSON object"},
      {"deep nesting", nested.c_str(), false, "not a JSON object"},
      {"no bones", R"({ "slots": [] })", false, "no bones"},
      {"missing parent", R"({ "bones": [ { "name": "root" }, { "name": "a", "parent": "ghost" } ] })", false,
       "parent ghost"},
      {"parent after child",
       R"({ "bones": [ { "name": "root" }, { "name": "a", "parent": "b" }, { "name": "b", "parent": "root" } ] })",
       false, "not defined before"},
      {"second root", R"({ "bones": [ { "name": "root" }, { "name": "other" } ] })", false, "no parent"},
      {"unknown attachment type", unknown_type.c_str(), true, "unknown attachment type"},
      {"absent setup attachment", absent.c_str(), true, "is in no skin"},
      {"clipping polygon too big to cut every frame", huge_clip.c_str(), true, "clipping polygon of 300"},
      {"missing atlas region", missing_region.c_str(), true, "missing"},
      {"weight naming no bone", bad_weights.c_str(), true, "bone 7"},
      {"triangle out of range", bad_triangles.c_str(), true, "triangle"},
      {"attachment key naming nothing", absent_key.c_str(), true, "ghost_part"},
      {"overflowing number", R"({ "bones": [ { "name": "root", "x": 1e400 } ] })", false, "malformed"},
      {"huge number", R"({ "bones": [ { "name": "root", "x": 1e300, "rotation": -4e12 } ] })", true, "out of range"},
      {"wrong types", R"({ "bones": [ { "name": "root", "x": "left", "scaleX": [1] } ], "slots": 7, "animations": [] })",
       true, "not a number"},
      {"unknown slot bone", R"({ "bones": [ { "name": "root" } ], "slots": [ { "name": "s", "bone": "zz" } ] })", true,
       "unknown bone"},
      {"animation of ghosts",
       R"({ "bones": [ { "name": "root" } ], "animations": { "a": { "bones": { "ghost": { "rotate": [ {} ] } },
           "slots": { "nobody": {} }, "drawOrder": [ { "offsets": [ { "slot": "x", "offset": 99 } ] } ],
           "events": [ { "name": "nothing" } ] } } })",
       true, "ghost"},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh recorder for each case, so a line logged by an earlier case cannot satisfy this one.
    rig_test::log_recorder logs;
    auto data = parse_rig_data(c.json, {}, "case.json");
    EXPECT_EQ(data != nullptr, c.loads);
    EXPECT_TRUE(logs.any_contains(c.logged)) << logs.all();
    EXPECT_TRUE(logs.any_contains("case.json")) << "every line names the file";
    // Refused cases stop here, after their log checks, as there is no data to build a rig from.
    if (!data) continue;
    // Whatever loaded can be posed, played and drawn.
    rig r(data);
    for (const auto& a : data->animations) {
      r.set_animation(a.name);
      r.advance(0.3);
    }
    rig_test::recording_host host;
    r.draw(host, {10, 10, 1, 1, 0});
    // Infinity or NaN in a parent's transform would spread to its children, so the check covers
    // every bone, not just the root.
    for (int i = 0; i < r.bone_count(); ++i) {
      EXPECT_TRUE(std::isfinite(r.bone_pose(i).a));
      EXPECT_TRUE(std::isfinite(r.bone_pose(i).world_x));
    }
  }
}

TEST(RigLoader, AbsentSetupAttachmentLeavesTheSlotEmpty) {
  rig_test::log_recorder logs;
  rig r(parse_rig_data(with_attachment(R"("b": { "width": 4, "height": 4 })"), {}, "case.json"));
  EXPECT_EQ(r.slot_pose(0).attachment, nullptr);
  // The slot itself stays usable: `b` is in the skin and can still be put on by name.
  EXPECT_TRUE(r.set_attachment("s", "b"));
}

TEST(RigLoader, PageThatFailsToLoadIsLoggedAndTheRestLoads) {
  const std::filesystem::path dir = std::filesystem::path(std::getenv("CZ_TEST_TMP") ? std::getenv("CZ_TEST_TMP")
                                                                                     : "/tmp") / "rig_loader";
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before `load`
  // reads it.
  std::ofstream(dir / "r.json") << with_attachment(R"("a": { "width": 4, "height": 4 })");
  std::ofstream(dir / "r.atlas") << "broken.png\nsize: 8,8\na\n  rotate: false\n  xy: 0, 0\n  size: 4, 4\n";
  rig_test::recording_host host;
  rig_test::log_recorder logs;
  rig r;
  // Only the JSON path is passed; the atlas is found beside it under the same stem, which is why
  // rewriting `r.atlas` below changes the next load.
  ASSERT_TRUE(r.load((dir / "r.json").string(), host));
  EXPECT_TRUE(logs.any_contains("failed to load")) << logs.all();
  ASSERT_NE(r.slot_pose(0).attachment, nullptr);
  // The attachment survives without its picture: -1 stands for no image, and drawing it must
  // produce no batch.
  EXPECT_EQ(r.slot_pose(0).attachment->image, -1);
  r.draw(host, {});
  EXPECT_TRUE(host.batches.empty());

  // A page name may not climb out of the atlas's folder.
  std::ofstream(dir / "r.atlas") << "../../etc/x.png\nsize: 8,8\n";
  // A new host, so `loaded` can hold only what the second load asked for.
  rig_test::recording_host host2;
  ASSERT_TRUE(r.load((dir / "r.json").string(), host2));
  EXPECT_TRUE(host2.loaded.empty());

  // A missing file fails and keeps what the instance had.
  EXPECT_FALSE(r.load((dir / "none.json").string(), host));
  EXPECT_TRUE(r.valid());
  // The earlier loads named `r.json`, so this line can only come from the failed call.
  EXPECT_TRUE(logs.any_contains("none.json"));
}
