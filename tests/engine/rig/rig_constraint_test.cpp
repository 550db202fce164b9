// Constraints against numbers worked from the format's rules (geometry by hand; the path ones with
// data/worked_numbers.py): two-bone ik under a parent scaled in x only, ik mixes, stretch and compress, ik keys,
// local and relative transform constraints, chained bones along a path and the path's measuring rule.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/rig/rig.hpp"
#include "engine/rig/rig_loader.hpp"
#include "rig_test_support.hpp"

using namespace engine;
using nlohmann::json;

namespace {

// A rig of data/, changed by `patch` before it is read.
rig load(const std::string& file, const std::function<void(json&)>& patch = {}) {
  std::ifstream in(rig_test::data_path(file));
  json j = json::parse(in, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << file;
  if (patch) patch(j);
  auto data = parse_rig_data(j.dump(), {}, file);
  EXPECT_TRUE(data) << file;
  return rig(data);
}

const rig_bone_pose& bone(const rig& r, const char* name) {
  const int i = r.data()->find_bone(name);
  EXPECT_GE(i, 0) << name;
  return r.bone_pose(std::max(i, 0));
}

double angle_of(const rig_bone_pose& p) { return std::atan2(p.c, p.a) * 180 / M_PI; }

void expect_at(const rig_bone_pose& p, double x, double y, const char* what) {
  EXPECT_NEAR(p.world_x, x, 1e-5) << what;
  EXPECT_NEAR(p.world_y, y, 1e-5) << what;
}

void expect_matrix(const rig_bone_pose& p, double a, double b, double c, double d, const char* what) {
  EXPECT_NEAR(p.a, a, 1e-5) << what;
  EXPECT_NEAR(p.b, b, 1e-5) << what;
  EXPECT_NEAR(p.c, c, 1e-5) << what;
  EXPECT_NEAR(p.d, d, 1e-5) << what;
}

}  // namespace

// upper: length 10, scale (2, 1); lower at (5, 3) on it, length 10. With unequal parent scales the child's local
// y is dropped, so the elbow is 10 from the shoulder, and in the parent's turned frame the tip runs on the
// ellipse (10 + 20 cos t, 10 sin t). A target at distance √200 is reached at t = 90° with the tip at (10, ±10).
TEST(RigConstraint, TwoBoneIkUnderAParentScaledInXOnly) {
  struct ik_case {
    const char* name;
    double tx, ty;
    bool bend_positive;
    double upper_angle, elbow_x, elbow_y, hand_x, hand_y;
  } cases[] = {
      // The target (10, 10) turned 30°: the parent turns 30°, the child 90° from it.
      {"reach", 3.6602540378, 13.6602540378, true, 30, 8.660254, 5, 3.660254, 13.660254},
      // Bending the other way the tip is (10, -10) in the parent's frame: 75° + 45°.
      {"reach bending back", 3.6602540378, 13.6602540378, false, 120, -5, 8.660254, 3.660254, 13.660254},
      // Farther than the ellipse's farthest point (30 along the axis): straight out.
      {"out of reach", 40, 0, true, 0, 10, 0, 30, 0},
      // Nearer than its nearest point, √(200/3) at cos t = −2/3: the tip stops there on the way to the target.
      {"too near", 0, 2, true, -24.094843, 9.128709, -4.082483, 0, 8.164966},
  };
  for (const ik_case& c : cases) {
    SCOPED_TRACE(c.name);
    rig r = load("ik_scaled.json", [&](json& j) {
      j["bones"][4]["x"] = c.tx;
      j["bones"][4]["y"] = c.ty;
      j["ik"][0]["bendPositive"] = c.bend_positive;
    });
    const rig_bone_pose& upper = bone(r, "upper");
    EXPECT_NEAR(angle_of(upper), c.upper_angle, 1e-4);
    EXPECT_NEAR(std::hypot(upper.a, upper.c), 2, 1e-9);  // the parent keeps its scale
    expect_at(bone(r, "lower"), c.elbow_x, c.elbow_y, "elbow");
    expect_at(bone(r, "hand"), c.hand_x, c.hand_y, "hand");
    EXPECT_EQ(bone(r, "lower").ay, 0);
  }
  // The whole of the child's matrix in the first case: the parent's [[√3, −½], [1, √3/2]] times a quarter turn.
  rig r = load("ik_scaled.json");
  expect_matrix(bone(r, "lower"), -0.5, -1.732051, 0.866025, -1, "lower");
}

// upper from the origin, length 10, setup rotation −60; lower at its end, length 10; target (10, 10). The full
// solution is the right angle at (10, 0): upper 0°, lower +90° from it. A mix moves each bone that fraction of
// its own way: upper −60 → 0, lower 0 → 90 relative to upper.
TEST(RigConstraint, TwoBoneIkMixesEachBoneItsOwnWay) {
  struct mix_case {
    double mix, upper_angle, lower_angle, elbow_x, elbow_y, hand_x, hand_y;
  } cases[] = {
      {1, 0, 90, 10, 0, 10, 10},
      {0.5, -30, 15, 8.660254, -5, 18.319512, -2.411810},
      {0, -60, -60, 5, -8.660254, 10, -17.320508},
  };
  for (const mix_case& c : cases) {
    SCOPED_TRACE(c.mix);
    rig r = load("ik_mix.json", [&](json& j) { j["ik"][0]["mix"] = c.mix; });
    EXPECT_NEAR(angle_of(bone(r, "upper")), c.upper_angle, 1e-5);
    EXPECT_NEAR(angle_of(bone(r, "lower")), c.lower_angle, 1e-5);
    expect_at(bone(r, "lower"), c.elbow_x, c.elbow_y, "elbow");
    expect_at(bone(r, "hand"), c.hand_x, c.hand_y, "hand");
  }
}

TEST(RigConstraint, TwoBoneIkAtMixZeroStillPosesTheChildFromItsLocals) {
  // A transform constraint ahead of the ik turns the lower bone to 45°; the ik at mix 0 poses it again from its
  // own locals under the upper bone (−60°), where skipping the ik would leave it at 45°.
  rig r = load("ik_mix.json", [](json& j) {
    j["ik"][0]["mix"] = 0;
    j["transform"] = json::array({json{{"name", "turn"}, {"order", 0}, {"bones", {"lower"}}, {"target", "turner"},
                                       {"translateMix", 0}, {"scaleMix", 0}, {"shearMix", 0}}});
  });
  EXPECT_NEAR(angle_of(bone(r, "lower")), -60, 1e-6);
  expect_at(bone(r, "hand"), 10, -17.320508, "hand");
}

TEST(RigConstraint, TwoBoneStretchScalesTheParentByTheMix) {
  // Straight chain 10 + 10 along x, target 30 away: full stretch scales the parent by 30 / 20; half the mix by
  // 1 + 0.5 · 0.5. The child keeps its own scale and rides on the stretched parent.
  struct stretch_case {
    bool stretch;
    double mix, scale, elbow_x, hand_x;
  } cases[] = {{true, 1, 1.5, 15, 30}, {true, 0.5, 1.25, 12.5, 25}, {false, 1, 1, 10, 20}};
  for (const stretch_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stretch << " " << c.mix);
    rig r = load("ik_mix.json", [&](json& j) {
      j["bones"][1]["rotation"] = 0;
      j["bones"][4]["x"] = 30;
      j["bones"][4]["y"] = 0;
      j["ik"][0]["mix"] = c.mix;
      j["ik"][0]["stretch"] = c.stretch;
    });
    expect_matrix(bone(r, "upper"), c.scale, 0, 0, 1, "upper");
    expect_at(bone(r, "lower"), c.elbow_x, 0, "elbow");
    expect_at(bone(r, "hand"), c.hand_x, 0, "hand");
    EXPECT_NEAR(bone(r, "lower").ascale_x, 1, 1e-12);
  }
}

TEST(RigConstraint, AnimationKeysTheIkMixAndBend) {
  // Mix keyed 0 → 1 over the first second, then the bend flips: at 2 s the elbow is at (0, 10), upper 90°,
  // lower back to 0° in the world.
  rig r = load("ik_mix.json");
  ASSERT_TRUE(r.set_animation("reach", false));
  struct key_case {
    double time, upper_angle, lower_angle, elbow_x, elbow_y, hand_x, hand_y;
  } cases[] = {{0.5, -30, 15, 8.660254, -5, 18.319512, -2.411810}, {1, 0, 90, 10, 0, 10, 10}, {2, 90, 0, 0, 10, 10, 10}};
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.time);
    r.set_time(c.time);
    EXPECT_NEAR(angle_of(bone(r, "upper")), c.upper_angle, 1e-5);
    EXPECT_NEAR(angle_of(bone(r, "lower")), c.lower_angle, 1e-5);
    expect_at(bone(r, "lower"), c.elbow_x, c.elbow_y, "elbow");
    expect_at(bone(r, "hand"), c.hand_x, c.hand_y, "hand");
  }
}

// One bone at (0, −20), rotation 15, length 5. The aim (6, −12) is 10 away at atan2(8, 6) = 53.130102°; (1.5, −18)
// is 2.5 away in the same direction. Stretch reaches a far target, compress a near one, each scaled by the mix.
TEST(RigConstraint, OneBoneIkStretchCompressAndMix) {
  struct one_case {
    const char* name;
    bool stretch, compress, uniform;
    double mix, aim_x, aim_y, angle, scale_x, scale_y;
  } cases[] = {
      {"aim only", false, false, false, 1, 6, -12, 53.130102, 1, 1},
      {"stretch", true, false, false, 1, 6, -12, 53.130102, 2, 1},
      {"stretch uniform", true, false, true, 1, 6, -12, 53.130102, 2, 2},
      {"stretch at half mix", true, false, false, 0.5, 6, -12, 34.065051, 1.5, 1},
      {"compress", false, true, false, 1, 1.5, -18, 53.130102, 0.5, 1},
      {"compress, target far", false, true, false, 1, 6, -12, 53.130102, 1, 1},
      {"stretch, target near", true, false, false, 1, 1.5, -18, 53.130102, 1, 1},
      {"mix 0", true, false, false, 0, 6, -12, 15, 1, 1},
  };
  for (const one_case& c : cases) {
    SCOPED_TRACE(c.name);
    rig r = load("ik_one.json", [&](json& j) {
      j["bones"][2]["x"] = c.aim_x;
      j["bones"][2]["y"] = c.aim_y;
      j["ik"][0]["mix"] = c.mix;
      j["ik"][0]["stretch"] = c.stretch;
      j["ik"][0]["compress"] = c.compress;
      j["ik"][0]["uniform"] = c.uniform;
    });
    const double t = c.angle * M_PI / 180;
    expect_matrix(bone(r, "single"), c.scale_x * std::cos(t), -c.scale_y * std::sin(t), c.scale_x * std::sin(t),
                  c.scale_y * std::cos(t), c.name);
  }
}

TEST(RigConstraint, AnimationKeysOneBoneStretch) {
  // Keys: mix 1 without stretch at 0, mix 1 with stretch at 1, mix 0.5 with stretch at 2. Half way between the
  // last two the mix is 0.75 and the flags are the earlier key's.
  rig r = load("ik_one.json");
  ASSERT_TRUE(r.set_animation("grow", false));
  struct key_case {
    double time, angle, scale;
  } cases[] = {{0.5, 53.130102, 1}, {1, 53.130102, 2}, {1.5, 43.597577, 1.75}, {2, 34.065051, 1.5}};
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.time);
    r.set_time(c.time);
    const rig_bone_pose& p = bone(r, "single");
    EXPECT_NEAR(angle_of(p), c.angle, 1e-5);
    EXPECT_NEAR(std::hypot(p.a, p.c), c.scale, 1e-6);
  }
}

// follower hangs on a holder turned 90°, at (2, 0) with rotation 10 (world: (0, 2) at 100°); the target is at
// (10, 20), rotation 60, scale x 2, under the root. Mixes: rotate 1, translate 0.5, scale 0.5.
TEST(RigConstraint, TransformConstraintWorldLocalAbsoluteRelative) {
  struct tc_case {
    const char* name;
    bool local, relative;
    double x, y, a, b, c, d;
  } cases[] = {
      // World, absolute: to the target's 60°, half way to (10, 20), x axis half way from 1 to 2 long.
      {"world absolute", false, false, 5, 11, 0.75, -0.866025, 1.299038, 0.5},
      // World, relative: 100° + 60°, (0, 2) + half of (10, 20), x axis × (1 + 0.5 · (2 − 1)).
      {"world relative", false, true, 5, 12, -1.409539, -0.342020, 0.513030, -0.939693},
      // Local, absolute: local rotation 10 → 60 (world 150), local (2, 0) half way to (10, 20) = (6, 10), which the
      // holder turns to (−10, 6); scale 1.5.
      {"local absolute", true, false, -10, 6, -1.299038, -0.5, 0.75, -0.866025},
      // Local, relative: 10 + 60 (world 160), (2, 0) + half of (10, 20) = (7, 10) → (−10, 7); scale 1.5.
      {"local relative", true, true, -10, 7, -1.409539, -0.342020, 0.513030, -0.939693},
  };
  for (const tc_case& c : cases) {
    SCOPED_TRACE(c.name);
    rig r = load("transform.json", [&](json& j) {
      j["transform"][0]["local"] = c.local;
      j["transform"][0]["relative"] = c.relative;
    });
    const rig_bone_pose& f = bone(r, "follower");
    expect_at(f, c.x, c.y, "follower");
    expect_matrix(f, c.a, c.b, c.c, c.d, "follower");
    // What hangs on the follower goes with it.
    expect_at(bone(r, "tip"), c.x + 5 * c.a, c.y + 5 * c.c, "tip");
  }
}

TEST(RigConstraint, PathChainStartsEachLinkAtThePreviousLinksEnd) {
  // The path runs (0, 0) → (10, 0) → (10, 10) in two straight legs; links 8, 8 and 4 long, chain rotation.
  // Points along it at 0, 8, 16, 20: (0, 0), (8, 0), (10, 6), (10, 10). Link 2 points from (8, 0) at (10, 6),
  // 71.565051°; its end, 8 further that way, is where link 3 starts (not at (10, 6)) and it points at (10, 10).
  rig r = load("path_chain.json");
  struct link {
    const char* name;
    double x, y, angle;
  } links[] = {{"link1", 0, 0, 0}, {"link2", 8, 0, 71.565051}, {"link3", 10.529822, 7.589466, 102.396190}};
  for (const link& l : links) {
    SCOPED_TRACE(l.name);
    expect_at(bone(r, l.name), l.x, l.y, l.name);
    EXPECT_NEAR(angle_of(bone(r, l.name)), l.angle, 1e-5);
  }
}

TEST(RigConstraint, PathLengthIsMeasuredByTheFormatsRule) {
  // One arch (0, 0) (0, 30) (30, 30) (30, 0): 58.521573 long on the format's 4 chords (its true length is
  // 60); 20 along it lands at (6.456692, 18.877755) heading 43.724664°; a quarter of it at (3.170285, 14.493706)
  // heading 61.633786°.
  struct ride_case {
    const char* mode;
    double position, x, y, angle;
  } cases[] = {{"fixed", 20, 6.456692, 18.877755, 43.724664}, {"percent", 0.25, 3.170285, 14.493706, 61.633786}};
  for (const ride_case& c : cases) {
    SCOPED_TRACE(c.mode);
    rig r = load("path_curve.json", [&](json& j) {
      j["path"][0]["positionMode"] = c.mode;
      j["path"][0]["position"] = c.position;
    });
    expect_at(bone(r, "rider"), c.x, c.y, "rider");
    EXPECT_NEAR(angle_of(bone(r, "rider")), c.angle, 1e-5);
  }
}

TEST(RigConstraint, PathWithoutConstantSpeedUsesTheFilesLengths) {
  // The file says the arch is 40 long: 20 along it is t = 0.5, the top of the arch, heading along x.
  rig r = load("path_curve.json", [](json& j) {
    json& arch = j["skins"][0]["attachments"]["arch"]["arch"];
    arch["constantSpeed"] = false;
    arch["lengths"] = {40, 0};
  });
  expect_at(bone(r, "rider"), 15, 22.5, "rider");
  EXPECT_NEAR(angle_of(bone(r, "rider")), 0, 1e-6);
}
