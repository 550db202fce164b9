// The pack index parser: good packs are kept in order, a bad pack is dropped alone, names never escape.
#include "engine/services/pack_index.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/log.hpp"

namespace {

using engine::services::is_safe_relative_name;
using engine::services::parse_manifest;
using engine::services::parse_pack_index;

// Stands in for a real digest: 64 lowercase hex digits pass the parser, while 64 uppercase ones or
// just "abc" get the pack dropped, as DropsOnlyTheBadPack shows.
const std::string HASH(64, 'a');

// The size is pasted in without quotes, so a caller can pass "-1" or "1.5" and have it reach the
// parser as a JSON number, not a string.
std::string file_entry(const std::string& name, const std::string& size = "10", const std::string& hash = HASH) {
  return R"({"name":")" + name + R"(","size":)" + size + R"(,"sha256":")" + hash + "\"}";
}

// Puts the files under test into the middle pack of three, so a parser that stops at a bad pack,
// or loses a neighbour, shows up. The last pack has neither version nor files and still has to be
// accepted.
std::string index_with(const std::string& bad_pack_files) {
  return R"({"version":1,"packs":{"sound/fr":{"version":2,"files":[)" + file_entry("a.ogg") +
         R"(]},"sound/de":{"version":1,"files":[)" + bad_pack_files + R"(]},"sound/ar":{"files":[]}}})";
}

class PackIndex : public ::testing::Test {
 protected:
  void SetUp() override { engine::log_set_stderr(false); }
  void TearDown() override { engine::log_set_stderr(true); }
};

TEST_F(PackIndex, KeepsOrderAndFields) {
  const auto index = parse_pack_index(index_with(file_entry("b.ogg", "5") + "," + file_entry("sub/c.ogg", "7")));
  ASSERT_TRUE(index);
  ASSERT_EQ(index->packs.size(), 3u);
  // The index's order, not sorted: the language scene lists flags in it.
  EXPECT_EQ(index->packs[0].name, "sound/fr");
  EXPECT_EQ(index->packs[1].name, "sound/de");
  EXPECT_EQ(index->packs[2].name, "sound/ar");
  EXPECT_EQ(index->packs[0].version, 2);
  // The sum of the two file sizes passed in above, 5 + 7.
  EXPECT_EQ(index->packs[1].total_size(), 12u);
  EXPECT_EQ(index->packs[1].files[1].name, "sub/c.ogg");
}

TEST_F(PackIndex, DropsOnlyTheBadPack) {
  // Each entry has one defect and leaves the whole index valid JSON, so a refusal comes from the
  // pack's own rules. The four backslashes in the source are two in the JSON text, which decode to
  // one in the name. The entry that lists "ok.ogg" twice covers duplicates.
  const std::string bad_files[] = {
      file_entry("../escape.ogg"),
      file_entry("sub/../../x"),
      file_entry("/etc/passwd"),
      file_entry(".hidden"),
      file_entry("a\\\\b"),
      file_entry("a//b"),
      file_entry("ok.ogg", "-1"),
      file_entry("ok.ogg", "1.5"),
      file_entry("ok.ogg", "99999999999"),  // over the per-file bound
      file_entry("ok.ogg", "10", std::string(64, 'A')),
      file_entry("ok.ogg", "10", "abc"),
      file_entry("ok.ogg") + "," + file_entry("ok.ogg"),
      R"({"name":"ok.ogg","size":10})",
      R"("just a string")",
  };
  for (const std::string& files : bad_files) {
    // The index itself must still parse: only "sound/de" may go, and the packs on either side keep
    // their order.
    const auto index = parse_pack_index(index_with(files));
    ASSERT_TRUE(index) << files;
    ASSERT_EQ(index->packs.size(), 2u) << files;
    EXPECT_EQ(index->packs[0].name, "sound/fr") << files;
    EXPECT_EQ(index->packs[1].name, "sound/ar") << files;
  }
}

TEST_F(PackIndex, RejectsWhatIsNoIndex) {
  for (const char* text : {"", "[]", "{}", R"({"packs":[]})", "{\"packs\":{", "null", "\xff\xfe"}) {
    EXPECT_FALSE(parse_pack_index(text)) << text;
  }
  EXPECT_FALSE(parse_pack_index(std::string(engine::services::MAX_INDEX_BYTES + 1, ' ')));
}

TEST_F(PackIndex, SafeNames) {
  for (const char* ok : {"a", "sound/fr", "x.ogg", "a-b_c.1", "deep/er/file.ogg"}) EXPECT_TRUE(is_safe_relative_name(ok)) << ok;
  // These go straight to the check with no JSON decoding between, so "a\\b" here is a name with a
  // single backslash.
  for (const char* bad : {"", ".", "..", "../a", "a/..", "a/./b", "/a", "a/", "a//b", ".x", "a b", "a\\b", "ä",
                          "a\nb", "C:x"}) {
    EXPECT_FALSE(is_safe_relative_name(bad)) << bad;
  }
  EXPECT_FALSE(is_safe_relative_name(std::string(engine::services::MAX_NAME_CHARS + 1, 'a')));
}

TEST_F(PackIndex, ManifestRoundTrip) {
  const auto index = parse_pack_index(index_with(file_entry("b.ogg", "5")));
  ASSERT_TRUE(index);
  // Pack 1 is "sound/de", the one built from the argument of index_with.
  const auto back = parse_manifest(engine::services::manifest_json(index->packs[1]));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->name, "sound/de");
  EXPECT_EQ(back->version, 1);
  ASSERT_EQ(back->files.size(), 1u);
  EXPECT_EQ(back->files[0].size, 5u);
  // A manifest's pack name goes through a check of its own, so a manifest on disk can't name a
  // folder outside either.
  EXPECT_FALSE(parse_manifest(R"({"name":"../x","files":[]})"));
}

TEST_F(PackIndex, WrittenIndexReadsBackTheSame) {
  const auto index = parse_pack_index(index_with(file_entry("b.ogg", "5")));
  ASSERT_TRUE(index);
  // "sound/ar" came without a version, so this also proves that the value the parser filled in
  // survives being written and read again.
  const auto again = parse_pack_index(engine::services::index_json(*index));
  ASSERT_TRUE(again);
  ASSERT_EQ(again->packs.size(), index->packs.size());
  for (size_t i = 0; i < index->packs.size(); ++i) {
    EXPECT_EQ(again->packs[i].name, index->packs[i].name);
    EXPECT_EQ(again->packs[i].version, index->packs[i].version);
    EXPECT_EQ(again->packs[i].files.size(), index->packs[i].files.size());
  }
}

}  // namespace
