// Skins: a setup attachment only another skin has appears when that skin is set, attachments follow the skin
// through animation changes and attachment keys; rigdump dresses a rig in a skin and shows looped times.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/rig/rig.hpp"
#include "rig_test_support.hpp"

using namespace engine;

namespace {

rig load_skins(rig_test::recording_host& host) {
  rig r;
  EXPECT_TRUE(r.load(rig_test::data_path("skins.json"), host));
  return r;
}

std::string attachment_path(const rig& r, const char* slot) {
  const rig_slot_pose& s = r.slot_pose(r.data()->find_slot(slot));
  return s.attachment ? s.attachment->path : "(none)";
}

}  // namespace

TEST(RigSkin, SetupAttachmentsOfTheSkinInForceAppear) {
  rig_test::recording_host host;
  rig_test::log_recorder logs;
  rig r = load_skins(host);
  // In the default skin the hat slot's setup key names nothing; the loader does not call it missing, since the
  // party skin has it.
  EXPECT_FALSE(logs.any_contains("hat")) << logs.all();
  EXPECT_EQ(attachment_path(r, "hat"), "(none)");
  EXPECT_EQ(attachment_path(r, "eyes"), "eyes");

  ASSERT_TRUE(r.set_skin("party"));
  EXPECT_EQ(attachment_path(r, "hat"), "party_hat");
  EXPECT_EQ(attachment_path(r, "eyes"), "party_eyes");  // the same key, the new skin's attachment
  EXPECT_EQ(attachment_path(r, "body"), "body");        // only the default skin has it: it stays

  // A change of animation restores the setup pose in the skin in force; attachment keys resolve in it too.
  ASSERT_TRUE(r.set_animation("blink"));
  EXPECT_EQ(attachment_path(r, "hat"), "party_hat");
  r.set_time(0.75);
  EXPECT_EQ(attachment_path(r, "eyes"), "(none)");
  r.set_time(1.2);
  EXPECT_EQ(attachment_path(r, "eyes"), "party_eyes");

  // A skin without the hat leaves the slot empty again; eyes fall back to the default skin's.
  ASSERT_TRUE(r.set_skin("plain"));
  EXPECT_EQ(attachment_path(r, "hat"), "(none)");
  ASSERT_TRUE(r.set_animation("blink"));
  EXPECT_EQ(attachment_path(r, "eyes"), "eyes");
  EXPECT_FALSE(r.set_skin("nope"));
  EXPECT_EQ(r.skin_name(), "plain");
}

TEST(RigSkin, SkinDoesNotUndoWhatTheGameSet) {
  rig_test::recording_host host;
  rig r = load_skins(host);
  ASSERT_TRUE(r.set_attachment("eyes", ""));
  ASSERT_TRUE(r.set_skin("party"));
  EXPECT_EQ(attachment_path(r, "eyes"), "(none)");
  EXPECT_EQ(attachment_path(r, "hat"), "party_hat");
}

namespace {

// Runs rigdump with the arguments and returns its standard output; status in `status`.
std::string run_rigdump(const std::string& args, int& status) {
  const std::string command = std::string(CZ_BINARY_DIR) + "/rigdump " + args + " 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  status = pclose(pipe.release());
  return out;
}

std::string slot_attachment(const nlohmann::json& dump, const std::string& slot) {
  for (const auto& s : dump["slots"])
    if (s["name"] == slot) return s["attachment"].is_null() ? "(none)" : s["attachment"].get<std::string>();
  return "(no slot)";
}

}  // namespace

TEST(RigDump, SkinAndLoopedTime) {
  int status = 0;
  const std::string rig_file = rig_test::data_path("skins.json");
  std::string out = run_rigdump(rig_file + " --skin party", status);
  if (status == -1 || out.empty()) GTEST_SKIP() << "no rigdump beside the tests in " << CZ_BINARY_DIR;
  nlohmann::json dump = nlohmann::json::parse(out, nullptr, false);
  ASSERT_FALSE(dump.is_discarded()) << out;
  EXPECT_EQ(dump["skin"], "party");
  EXPECT_EQ(slot_attachment(dump, "hat"), "hat");

  // blink lasts 1 s: at 2.75 s looping it is at 0.75 (eyes shut); played once it holds the end (eyes open).
  dump = nlohmann::json::parse(run_rigdump(rig_file + " blink 2.75 --loop", status), nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(dump["time"].get<double>(), 0.75, 1e-9);
  EXPECT_TRUE(dump["loop"].get<bool>());
  EXPECT_EQ(slot_attachment(dump, "eyes"), "(none)");
  dump = nlohmann::json::parse(run_rigdump(rig_file + " blink 2.75", status), nullptr, false);
  EXPECT_NEAR(dump["time"].get<double>(), 1, 1e-9);
  EXPECT_EQ(slot_attachment(dump, "eyes"), "eyes");

  // An unknown skin is an error, not a silent default.
  run_rigdump(rig_file + " --skin nope", status);
  EXPECT_NE(status, 0);
}

TEST(RigSkin, SkinRequiredBonesAndConstraintsFollowTheSkin) {
  // feather (on head) and the transform constraint lift (head to perch at (5, 20)) are skin-required; only the
  // party skin lists them. Before any skin is set, and in a skin without them, the feather is not posed, its
  // plume does not draw and the head stays at (0, 10).
  rig_test::recording_host host;
  rig r = load_skins(host);
  const int feather = r.data()->find_bone("feather");
  const int head = r.data()->find_bone("head");
  auto plume_drawn = [&] {
    rig_test::recording_host h;
    r.draw(h, {0, 0, 1, 1, 0});
    size_t n = 0;
    for (const auto& b : h.batches) n += b.vertices.size();
    return n;
  };
  const size_t without = plume_drawn();
  EXPECT_FALSE(r.bone_active(feather));
  EXPECT_NEAR(r.bone_pose(head).world_y, 10, 1e-9);

  ASSERT_TRUE(r.set_skin("party"));
  EXPECT_TRUE(r.bone_active(feather));
  EXPECT_NEAR(r.bone_pose(head).world_x, 5, 1e-9);
  EXPECT_NEAR(r.bone_pose(head).world_y, 20, 1e-9);
  EXPECT_NEAR(r.bone_pose(feather).world_y, 24, 1e-9);
  EXPECT_EQ(plume_drawn(), without + 4 + 4);  // the plume, and the party hat

  ASSERT_TRUE(r.set_skin("plain"));
  EXPECT_FALSE(r.bone_active(feather));
  EXPECT_NEAR(r.bone_pose(head).world_y, 10, 1e-9);
}
