// The generated animal rigs against the catalogue: slots spelled as the game looks them up, part slots plain
// enough for the slot table, default attachments, upright art, animations of every name the game plays.
#include <set>

#include "animals_support.hpp"

namespace cz_assets_test {
namespace {

using assetgen::animals::required_animations;

TEST(AnimalRigs, EveryCatalogueSlotIsAPlainSlotWithItsOwnDefaultAttachment) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const json* skin = default_skin(rig);
    ASSERT_NE(skin, nullptr);
    for (const auto& part : e.parts) {
      for (size_t i = 0; i < part.size(); ++i) {
        const std::string& s = part[i];
        SCOPED_TRACE(s);
        const json* slot = slot_of(rig, s);
        ASSERT_NE(slot, nullptr) << "slot missing";
        // The slot table skips slots with any member beyond these three.
        EXPECT_EQ(slot->size(), 3u);
        // slot_of matched on the name, so with bone and attachment also present the count of three
        // leaves no room for another member such as color or blend.
        EXPECT_TRUE(slot->contains("bone"));
        ASSERT_TRUE(slot->contains("attachment"));
        const std::string att = (*slot)["attachment"];
        // Only the first slot must show an attachment of its own name; a part's further slots may
        // show a differently named one, as long as the skin holds it under that slot.
        if (i == 0) { EXPECT_EQ(att, s) << "a part's first slot shows the attachment named like the slot"; }
        ASSERT_TRUE(skin->contains(s) && (*skin)[s].contains(att));
        // Readers such as the placement test use value() with a default of 0, so a missing key
        // would pass there as a real zero; here it has to be written out.
        for (const char* k : {"x", "y", "rotation", "width", "height"}) EXPECT_TRUE((*skin)[s][att].contains(k)) << k;
      }
    }
  }
}

TEST(AnimalRigs, BonesAreOrderedRootHalvesAndArtStandsUpright) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    std::set<std::string> seen;
    for (const auto& b : rig["bones"]) {
      // setup_pose walks the bones once and looks each parent up with at(), so a parent listed
      // after its child would make it throw.
      if (b.contains("parent")) { EXPECT_TRUE(seen.count(b["parent"])) << "parent after child: " << b["name"]; }
      seen.insert(b["name"]);
    }
    const json& root = rig["bones"][0];
    EXPECT_FALSE(root.contains("parent"));
    EXPECT_EQ(root.value("scaleX", 1.0), 0.5);
    EXPECT_EQ(root.value("scaleY", 1.0), 0.5);
    for (const char* b : {"head", "body", "tail"}) EXPECT_TRUE(seen.count(b)) << b;
    const auto world = setup_pose(rig);
    const json& skin = *default_skin(rig);
    for (const auto& part : e.parts) {
      const json& slot = *slot_of(rig, part[0]);
      ASSERT_TRUE(seen.count(slot["bone"]));
      const double rot = skin[part[0]][part[0]].value("rotation", 0.0);
      const double bone_rot = world.at(slot["bone"]).rot;
      // setup_pose adds rotations down the parent chain, so upright art must cancel its bone's
      // total turn up to whole circles. A bone at 90 with art at 270 sums to 360, remainder 0; a
      // sum of 359.99 gives -0.01 and still passes, where a plain modulo would leave 359.99.
      EXPECT_NEAR(std::remainder(rot + bone_rot, 360.0), 0.0, 0.02) << part[0];
    }
  }
}

TEST(AnimalRigs, EveryNamedAnimationExistsHasLengthAndStartsAtRest) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    std::set<std::string> bones;
    for (const auto& b : rig["bones"]) bones.insert(b["name"]);
    const std::vector<std::string> names = required_animations(e);
    // The loop below walks only the names in this list, so a name dropped from the list itself
    // would go unnoticed without these two checks.
    if (e.name == "zebra") { EXPECT_NE(std::find(names.begin(), names.end(), "final"), names.end()); }
    if (e.name == "seal") { EXPECT_NE(std::find(names.begin(), names.end(), "progess_1"), names.end()); }
    for (const auto& n : names) {
      SCOPED_TRACE(n);
      ASSERT_TRUE(rig["animations"].contains(n)) << "animation missing";
      const json& a = rig["animations"][n];
      EXPECT_GT(duration(a), 0.2);
      // First keys equal the setup pose, so a rig held on frame 0 lines up with the canvas.
      for (const auto& [bone, tls] : a["bones"].items()) {
        EXPECT_TRUE(bones.count(bone)) << bone;
        for (const auto& [kind, keys] : tls.items()) {
          ASSERT_FALSE(keys.empty());
          const json& k = keys[0];
          EXPECT_EQ(k.value("time", 0.0), 0.0);
          // Keys are relative to the setup pose: rotate and translate add to it, scale multiplies
          // it. Rest is therefore 0 for the first two and 1 for scale, which are also the values
          // taken when a key leaves a field out.
          if (kind == "rotate") { EXPECT_NEAR(k.value("angle", 0.0), 0.0, 0.01) << bone; }
          if (kind == "translate") { EXPECT_NEAR(std::abs(k.value("x", 0.0)) + std::abs(k.value("y", 0.0)), 0, 0.01); }
          if (kind == "scale") { EXPECT_NEAR(k.value("x", 1.0) + k.value("y", 1.0), 2.0, 0.01) << bone; }
        }
      }
    }
  }
}

TEST(AnimalRigs, DancesMoveTheAnimalAndDifferFromEachOther) {
  CZ_NEED_ASSETS();
  for (const catalogue_entry& e : catalogue()) {
    SCOPED_TRACE(e.name);
    const json rig = read_json(animal_dir(e.name) / (e.name + ".json"));
    const auto dances = assetgen::animals::dance_list(e.name);
    std::set<std::string> dumps;
    // Entries 1 to 3 of the list are compared; entry 0 is not looked at here.
    for (int i = 1; i <= 3; ++i) {
      const json& a = rig["animations"][dances[i]];
      EXPECT_GE(duration(a), 2.0) << dances[i] << " is a dance of a few seconds";
      EXPECT_GE(a["bones"].size(), 3u) << dances[i] << " moves several bones";
      // json objects keep their keys sorted, so equal animations dump to equal text. Two identical
      // dances would collapse into one entry and leave the set at 2 instead of 3.
      dumps.insert(a.dump());
    }
    EXPECT_EQ(dumps.size(), 3u);
  }
}

}  // namespace
}  // namespace cz_assets_test
