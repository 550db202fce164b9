/*
 * Checks the ini document in memory and on its way through storage. Text is parsed into ordered
 * sections of entries, read by section and key with a default, changed in place, and turned back
 * into text that must parse to an equal document. Names that would not survive that trip are
 * refused on writing, with a log line. The last test adds the storage layer, where a file that is
 * absent or too large loads as an empty document.
 */
#include "engine/storage/ini.hpp"

#include <gtest/gtest.h>

#include "engine/storage/storage.hpp"
#include "scratch.hpp"

namespace {

TEST(Ini, ReadsSectionsEntriesAndTheUsualHandEdits) {
  // The input starts with a UTF-8 byte order mark and its first line ends in CRLF; neither may end
  // up in a name or value.
  const engine::ini doc = engine::ini::parse(
      "\xEF\xBB\xBF"
      "top = before any section\r\n"
      "; a comment\n"
      "# another\n"
      "[consent]\n"
      "  init = 1  \n"
      "[cat]\n"
      "preview_head=270.5\n"
      "name = \"Tom \\\"the\\\" cat\\n\" trailing ignored\n"
      "path = C:\\games\\zoo\n"
      "empty =\n"
      "preview_head = 271\n"
      "[ consent ]\n"
      "extra=x=y\n"
      "no equals sign\n"
      "[unclosed\n"
      "= no key\n");
  // The three are the line without an equals sign, the header without its bracket and the entry
  // without a key. Comment lines are not counted.
  EXPECT_EQ(doc.skipped_lines(), 3u);
  EXPECT_EQ(doc.read_string("", "top", "?"), "before any section");
  EXPECT_EQ(doc.read_real("consent", "init", 0), 1);
  EXPECT_EQ(doc.read_real("cat", "preview_head", 0), 271);  // the later value wins
  // A quoted value has its escapes resolved and ends at the closing quote, so the rest of the line
  // is dropped. The unquoted path below keeps its backslashes as they are.
  EXPECT_EQ(doc.read_string("cat", "name", "?"), "Tom \"the\" cat\n");
  EXPECT_EQ(doc.read_string("cat", "path", "?"), "C:\\games\\zoo");
  EXPECT_EQ(doc.read_string("cat", "empty", "?"), "");
  EXPECT_EQ(doc.read_string("consent", "extra", "?"), "x=y");  // a reopened section gathers its entries
  // The sections are the unnamed one, consent and cat. The second consent header, spaces trimmed,
  // opens no new one.
  ASSERT_EQ(doc.sections().size(), 3u);
  // Index 2 is cat. Its repeated preview_head counts once, which leaves preview_head, name, path
  // and empty.
  EXPECT_EQ(doc.sections()[2].entries.size(), 4u);
}

TEST(Ini, AbsentOrUnreadableNumbersReadAsTheirDefault) {
  const engine::ini doc = engine::ini::parse("[s]\nn=12\nplus=+3\nq=\"7\"\nword=seven\nhalf=3x\nblank=\n");
  const struct {
    const char* sec;
    const char* key;
    double want;
  } cases[] = {{"s", "n", 12},     {"s", "plus", 3},   {"s", "q", 7},           {"s", "word", -1},
               {"s", "half", -1},  {"s", "blank", -1}, {"s", "missing", -1},    {"other", "n", -1}};
  // The default of -1 is none of the stored numbers, so it shows clearly when a value was not
  // accepted. A number must fill the whole value: 3x is not read as 3.
  for (const auto& c : cases) EXPECT_EQ(doc.read_real(c.sec, c.key, -1), c.want) << c.sec << "/" << c.key;
  EXPECT_EQ(doc.read_string("s", "missing", "dflt"), "dflt");
}

TEST(Ini, WrittenValuesReadBackExactly) {
  engine::ini doc;
  // Compared for exact equality, so the writer has to keep enough digits for values such as 0.1
  // and 1/3 and cope with very small and very large ones.
  const double numbers[] = {0, 270, -13.25, 0.1, 1.0 / 3, 1e-300, 123456789012345678.0};
  for (size_t i = 0; i < std::size(numbers); ++i)
    ASSERT_TRUE(doc.write_real("numbers", "n" + std::to_string(i), numbers[i]));
  // Written without quotes or escapes, several of these would come back changed: outer spaces
  // would be trimmed and a line break would end the entry early.
  const char* texts[] = {"", "plain", "  padded  ", "quote \" and \\ backslash", "line\nbreak\r\ttab",
                         "Ça va, 猫, 🐘", "; not a comment", "[not a section]", "a = b"};
  for (size_t i = 0; i < std::size(texts); ++i) ASSERT_TRUE(doc.write_string("texts", "t" + std::to_string(i), texts[i]));

  const engine::ini back = engine::ini::parse(doc.to_text());
  EXPECT_EQ(back, doc);
  EXPECT_EQ(back.skipped_lines(), 0u);
  for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(back.read_real("numbers", "n" + std::to_string(i), -1), numbers[i]);
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(back.read_string("texts", "t" + std::to_string(i), "?"), texts[i]);
  EXPECT_NE(doc.to_text().find("n1=270\n"), std::string::npos) << "numbers are written bare and short";
}

TEST(Ini, RefusesNamesTheFormatCannotHold) {
  engine::ini doc;
  storage_test::log_capture log;
  // Each name would read back as something else: an equals sign splits the key too early, a
  // leading bracket, semicolon or hash turns the line into a header or comment, outer spaces get
  // trimmed, and a line break cuts the line in two.
  const struct {
    const char* sec;
    const char* key;
  } bad[] = {{"s", ""}, {"s", "a=b"}, {"s", "[k"}, {"s", ";k"}, {"s", "#k"}, {"s", " k"}, {"s", "k\n"},
             {"s\n", "k"}, {" s", "k"}};
  for (const auto& b : bad) EXPECT_FALSE(doc.write_real(b.sec, b.key, 1)) << b.sec << "/" << b.key;
  // A refused write must not leave an empty section behind either.
  EXPECT_TRUE(doc.sections().empty());
  EXPECT_EQ(log.lines().size(), std::size(bad));
  EXPECT_TRUE(doc.write_real("", "k", 1));  // the section before any header is a real one
  // Spaces and hyphens inside a name are fine; spaces are refused at its edges.
  EXPECT_TRUE(doc.write_real("hear-1 tale", "preview_offset_x_hear-1", 1));
  EXPECT_EQ(engine::ini::parse(doc.to_text()), doc);
}

TEST(Ini, ReplacesAndRemovesEntriesInPlace) {
  engine::ini doc = engine::ini::parse("[a]\nx=1\ny=2\n[b]\nz=3\n");
  doc.write_real("a", "x", 10);
  doc.write_string("b", "w", "new");
  // The changed x keeps its place and the new w goes to the end of its section. Text is written in
  // quotes, numbers are not.
  EXPECT_EQ(doc.to_text(), "[a]\nx=10\ny=2\n[b]\nz=3\nw=\"new\"\n");
  EXPECT_TRUE(doc.remove_key("a", "y"));
  EXPECT_FALSE(doc.remove_key("a", "y"));
  EXPECT_TRUE(doc.remove_section("b"));
  EXPECT_EQ(doc.to_text(), "[a]\nx=10\n");
}

TEST(Ini, LoadAndSaveThroughStorage) {
  const auto dir = storage_test::scratch("ini");
  engine::storage s(dir / "assets", dir / "data");
  // The consent marker: absent file, absent entry, both read as 0.
  engine::ini consent = engine::ini_load(s, "consent_info");
  EXPECT_EQ(consent.read_real("consent", "init", 0), 0);
  // This changes the document in memory; the file appears with ini_save, and loading it again
  // proves the value went through storage.
  consent.write_real("consent", "init", 1);
  ASSERT_TRUE(engine::ini_save(s, "consent_info", consent));
  EXPECT_EQ(engine::ini_load(s, "consent_info").read_real("consent", "init", 0), 1);

  // The placement file lives in a folder the first save creates.
  engine::ini place = engine::ini_load(s, "coloring_animal/attachment_rotation.ini");
  place.write_real("cat", "preview_head", 270 + 12.5);
  place.write_real("cat", "preview_offset_x_head", -3);
  ASSERT_TRUE(engine::ini_save(s, "coloring_animal/attachment_rotation.ini", place));
  EXPECT_EQ(engine::ini_load(s, "coloring_animal/attachment_rotation.ini").read_real("cat", "preview_head", 0), 282.5);

  // The file is one byte over the limit. The log line checked below tells the refusal from a file
  // that simply has no entries.
  storage_test::put(dir / "data/huge.ini", std::string(engine::INI_MAX_FILE_BYTES + 1, '\n'));
  storage_test::log_capture log;
  EXPECT_TRUE(engine::ini_load(s, "huge.ini").sections().empty());
  EXPECT_FALSE(log.lines().empty());
}

}  // namespace
