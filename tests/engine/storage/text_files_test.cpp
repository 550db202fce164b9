/*
 * Checks splitting text into lines, joining lines back, and reading and writing whole text files
 * through engine::storage. A line feed ends a line instead of separating two, which is what lets
 * split and join undo each other.
 */
#include "engine/storage/text_files.hpp"

#include <gtest/gtest.h>

#include "engine/storage/storage.hpp"
#include "scratch.hpp"

namespace {

using lines = std::vector<std::string>;

TEST(TextFiles, SplitsIntoLinesWithoutTheirEnds) {
  const struct {
    std::string text;
    lines want;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"a\nb", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"\n", {""}},
      {"a\n\nb\n\n", {"a", "", "b", ""}},
      {"lone\rreturn\n", {"lone\rreturn"}},
      {"last\r", {"last\r"}},
      {"\xEF\xBB\xBF" "bom", {"\xEF\xBB\xBF" "bom"}},  // bytes are not interpreted
      {"猫\n🐘", {"猫", "🐘"}},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::text_read_lines(c.text), c.want) << '"' << c.text << '"';
}

TEST(TextFiles, JoinedLinesSplitBackTheSame) {
  // {} and {""} must stay distinct: the first joins to no bytes at all, the second to a single
  // "\n".
  const lines cases[] = {{}, {""}, {"", ""}, {"a"}, {"a", "", "b"}, {"atlas.png", "size: 64,64", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(engine::text_read_lines(engine::text_write_lines(c)), c);
  }
  EXPECT_EQ(engine::text_write_lines({"a", "b"}), "a\nb\n");
}

TEST(TextFiles, ReadsEitherRootAndWritesWritableStorage) {
  const auto dir = storage_test::scratch("text");
  storage_test::put(dir / "assets/coloring_animal/animals/cat/cat.atlas", "cat.png\nsize: 8,8\n");
  engine::storage s(dir / "assets", dir / "data");
  EXPECT_EQ(engine::file_read_text(s, "coloring_animal/animals/cat/cat.atlas"), "cat.png\nsize: 8,8\n");
  // The file is in neither root yet, so the read gives an empty optional; the write below creates
  // it under data.
  EXPECT_FALSE(engine::file_read_text(s, "first_start.txt"));
  ASSERT_TRUE(engine::file_write_text(s, "first_start.txt", "kek"));
  EXPECT_EQ(storage_test::get(dir / "data/first_start.txt"), "kek");
  EXPECT_TRUE(s.exists("first_start.txt"));
  storage_test::log_capture log;
  // An absolute path would bypass the writable root, so it is refused.
  EXPECT_FALSE(engine::file_write_text(s, "/tmp/first_start.txt", "kek"));
}

}  // namespace
