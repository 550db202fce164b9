// World transforms of every transform mode against numbers worked by hand from the format's formulas, the
// placement seen from the game's side, and ik constraints with one and two bones.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_loader.hpp"
#include "rig_test_support.hpp"

using namespace engine;

namespace {

struct mode_case {
  const char* bone;
  double a, b, c, d, x, y;
};

// Parent: rotation 90, scaleX 2 at (10, 0), so its matrix is [[0, -1], [2, 0]]; each child sits at (5, 1) with
// rotation 30 and scaleX 1.5. The mirror parent has scaleY -1 and rotation 45, which separates noScale (keeps the
// reflection) from noScaleOrReflection.
const mode_case MODE_CASES[] = {
    {"normal", -0.750000, -0.866025, 2.598076, -1.000000, 9, 10},
    {"only_translation", 1.299038, -0.500000, 0.750000, 0.866025, 9, 10},
    {"no_rotation", 1.299038, -0.500000, 1.500000, 1.732051, 9, 10},
    {"no_scale", -0.416025, -0.960769, 1.441153, -0.277350, 9, 10},
    {"no_scale_or_reflection", -0.416025, -0.960769, 1.441153, -0.277350, 9, 10},
    {"mirror_no_scale", 0.819152, 0.573576, 0.573576, -0.819152, -2.585786, 1.414214},
    {"mirror_no_scale_or_reflection", 0.819152, -0.573576, 0.573576, 0.819152, -2.585786, 1.414214},
    {"sheared", -0.173648, -2.819078, 1.969616, -2.052121, 10, 2},
};

rig load(const std::string& file) {
  rig_test::recording_host host;
  rig r;
  EXPECT_TRUE(r.load(rig_test::data_path(file), host)) << file;
  return r;
}

}  // namespace

TEST(RigPose, EveryTransformModeMatchesWorkedNumbers) {
  rig_test::log_recorder logs;
  rig r = load("modes.json");
  for (const mode_case& c : MODE_CASES) {
    SCOPED_TRACE(c.bone);
    const int i = r.data()->find_bone(c.bone);
    ASSERT_GE(i, 0);
    const rig_bone_pose& p = r.bone_pose(i);
    EXPECT_NEAR(p.a, c.a, 1e-5);
    EXPECT_NEAR(p.b, c.b, 1e-5);
    EXPECT_NEAR(p.c, c.c, 1e-5);
    EXPECT_NEAR(p.d, c.d, 1e-5);
    EXPECT_NEAR(p.world_x, c.x, 1e-5);
    EXPECT_NEAR(p.world_y, c.y, 1e-5);
  }
}

TEST(RigPose, BoneStateAppliesPlacementWithScreenYDown) {
  rig r = load("modes.json");
  // Skeleton scale 2 doubles every skeleton-space position; then a quarter turn counter-clockwise and the flip.
  r.set_placement({100, 50, 2, 2, 90});
  rig_bone_state s;
  ASSERT_TRUE(r.bone_state("normal", s));
  EXPECT_NEAR(s.world_x, 18, 1e-6);
  EXPECT_NEAR(s.world_y, 20, 1e-6);
  // Turning (18, 20) by 90° counter-clockwise in y up gives (-20, 18); on screen y runs down.
  EXPECT_NEAR(s.x, 100 - 20, 1e-6);
  EXPECT_NEAR(s.y, 50 - 18, 1e-6);
  ASSERT_TRUE(r.bone_state("parent", s));
  EXPECT_NEAR(std::fabs(s.angle), 180, 1e-6);  // 90 of the bone plus 90 of the placement
  rig_test::log_recorder logs;
  EXPECT_FALSE(r.bone_state("nope", s));
  EXPECT_TRUE(logs.any_contains("nope"));
}

namespace {

const char* IK_RIG = R"({
  "bones": [
    { "name": "root" },
    { "name": "upper", "parent": "root", "length": 10 },
    { "name": "lower", "parent": "upper", "x": 10, "length": 10 },
    { "name": "target", "parent": "root", "x": 12, "y": 8 },
    { "name": "single", "parent": "root", "x": 0, "y": -20, "rotation": 15, "length": 5 },
    { "name": "aim", "parent": "root", "x": -3, "y": -24 }
  ],
  "ik": [
    { "name": "two", "bones": [ "upper", "lower" ], "target": "target", "bendPositive": BEND },
    { "name": "one", "order": 1, "bones": [ "single" ], "target": "aim" }
  ]
})";

std::shared_ptr<const rig_data> ik_rig(bool bend_positive) {
  std::string text = IK_RIG;
  text.replace(text.find("BEND"), 4, bend_positive ? "true" : "false");
  return parse_rig_data(text, {}, "ik.json");
}

double tip_x(const rig_bone_pose& p, double length) { return p.world_x + p.a * length; }
double tip_y(const rig_bone_pose& p, double length) { return p.world_y + p.c * length; }

}  // namespace

TEST(RigPose, IkOneBoneAimsAtTarget) {
  rig r(ik_rig(true));
  const rig_bone_pose& p = r.bone_pose(r.data()->find_bone("single"));
  const double angle = std::atan2(p.c, p.a) * 180 / M_PI;
  // From (0, -20) to (-3, -24): atan2(-4, -3).
  EXPECT_NEAR(angle, std::atan2(-4.0, -3.0) * 180 / M_PI, 1e-6);
}

TEST(RigPose, IkTwoBonesReachTargetOnTheBendSide) {
  for (bool bend : {true, false}) {
    SCOPED_TRACE(bend);
    rig r(ik_rig(bend));
    const rig_bone_pose& up = r.bone_pose(r.data()->find_bone("upper"));
    const rig_bone_pose& low = r.bone_pose(r.data()->find_bone("lower"));
    EXPECT_NEAR(tip_x(low, 10), 12, 1e-6);
    EXPECT_NEAR(tip_y(low, 10), 8, 1e-6);
    // The elbow keeps the upper bone's length from the shoulder.
    EXPECT_NEAR(std::hypot(low.world_x - up.world_x, low.world_y - up.world_y), 10, 1e-6);
    // Positive bend: the lower bone turns counter-clockwise from the upper, so the elbow is clockwise of the
    // shoulder-target line (negative cross product).
    const double cross = 12 * low.world_y - 8 * low.world_x;
    EXPECT_EQ(cross < 0, bend);
  }
}

TEST(RigPose, IkOutOfReachStretchesStraight) {
  std::string text = IK_RIG;
  text.replace(text.find("BEND"), 4, "true");
  text.replace(text.find("\"x\": 12, \"y\": 8"), 15, "\"x\": 30, \"y\": 0");
  rig r(parse_rig_data(text, {}, "ik.json"));
  const rig_bone_pose& low = r.bone_pose(r.data()->find_bone("lower"));
  EXPECT_NEAR(tip_x(low, 10), 20, 1e-6);  // no stretch asked: straight towards the target, full length
  EXPECT_NEAR(tip_y(low, 10), 0, 1e-6);
}

TEST(RigPose, TransformConstraintMixesTowardsItsTarget) {
  rig r(parse_rig_data(R"({
    "bones": [
      { "name": "root" },
      { "name": "target", "parent": "root", "x": 10, "y": 20, "rotation": 60 },
      { "name": "follower", "parent": "root", "x": 2, "rotation": 10 },
      { "name": "child", "parent": "follower", "x": 5 }
    ],
    "transform": [ { "name": "t", "bones": [ "follower" ], "target": "target", "rotation": 5,
                     "rotateMix": 1, "translateMix": 0.5, "scaleMix": 0, "shearMix": 0 } ]
  })", {}, "tc.json"));
  const rig_bone_pose& f = r.bone_pose(2);
  EXPECT_NEAR(std::atan2(f.c, f.a) * 180 / M_PI, 65, 1e-6);  // the target's 60 plus the offset 5
  EXPECT_NEAR(f.world_x, 6, 1e-6);                          // half way from (2, 0) to (10, 20)
  EXPECT_NEAR(f.world_y, 10, 1e-6);
  // Bones below the constrained one follow it.
  const rig_bone_pose& c = r.bone_pose(3);
  EXPECT_NEAR(c.world_x, 6 + 5 * std::cos(65 * M_PI / 180), 1e-6);
  EXPECT_NEAR(c.world_y, 10 + 5 * std::sin(65 * M_PI / 180), 1e-6);
}

TEST(RigPose, PathConstraintLaysBonesAlongThePath) {
  // A straight path from (0, 0) up to (0, 30), handles a third of the way: distance along it is its y.
  const std::string base = R"({
    "bones": [
      { "name": "root" },
      { "name": "c1", "parent": "root", "length": 10 },
      { "name": "c2", "parent": "c1", "x": 10, "length": 10 }
    ],
    "slots": [ { "name": "path", "bone": "root", "attachment": "line" } ],
    "skins": [ { "name": "default", "attachments": { "path": { "line": { "type": "path", "vertexCount": 6,
      "vertices": [0, -10, 0, 0, 0, 10,   0, 20, 0, 30, 0, 40] } } } } ],
    "path": [ { "name": "p", "bones": [ "c1", "c2" ], "target": "path", "position": 0.1, MIX } ]
  })";
  struct {
    const char* mix;
    double c1_y, c2_y, angle;
  } cases[] = {
      {R"("translateMix": 1, "rotateMix": 1)", 3, 13, 90},
      {R"("translateMix": 0.5, "rotateMix": 0.5)", 1.5, 0, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mix);
    std::string text = base;
    text.replace(text.find("MIX"), 3, c.mix);
    rig r(parse_rig_data(text, {}, "path.json"));
    const rig_bone_pose& c1 = r.bone_pose(1);
    EXPECT_NEAR(c1.world_x, 0, 1e-6);
    EXPECT_NEAR(c1.world_y, c.c1_y, 1e-6);
    EXPECT_NEAR(std::atan2(c1.c, c1.a) * 180 / M_PI, c.angle, 1e-6);
    if (c.c2_y != 0) {
      EXPECT_NEAR(r.bone_pose(2).world_x, 0, 1e-6);
      EXPECT_NEAR(r.bone_pose(2).world_y, c.c2_y, 1e-6);
    }
  }
}

TEST(RigPose, IkSoftnessEasesTheLastStretch) {
  // Shoulder at the origin, 10 + 10 long, target at distance 19 with softness 2: the soft zone starts at 18, so
  // the reach is pulled in by 1² / (4 · 2) along the line to the target.
  std::string text = IK_RIG;
  text.replace(text.find("BEND"), 4, "true, \"softness\": 2");
  text.replace(text.find("\"x\": 12, \"y\": 8"), 15, "\"x\": 19, \"y\": 0");
  rig r(parse_rig_data(text, {}, "ik.json"));
  const rig_bone_pose& low = r.bone_pose(r.data()->find_bone("lower"));
  EXPECT_NEAR(tip_x(low, 10), 19 - 1.0 / 8, 1e-6);
  EXPECT_NEAR(tip_y(low, 10), 0, 1e-6);
}
