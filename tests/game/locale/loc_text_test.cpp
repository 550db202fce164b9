// The interface texts: every key of every language, byte for byte, against a fixture written out
// independently of the table (one line a text: code, key, text, tab-separated), and the English fallback.
#include "game/locale/loc_text.hpp"

#include "game/globals.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row of the fixture. The fields stay raw bytes, so a comparison with the table also catches a
// difference in encoding or spacing.
struct expected_text {
  std::string code, key, text;
};

// Splits each line at its first two tabs. For "en", "ok", "OK" the tabs sit at 2 and 5, so the
// pieces start at 0, 3 and 6. A later tab would stay in the text.
std::vector<expected_text> read_fixture() {
  // Binary mode keeps the bytes as they are on disk, so no line-end translation can alter a text.
  std::ifstream in(std::string(CZ_TEST_DATA_DIR) + "/texts.tsv", std::ios::binary);
  std::vector<expected_text> rows;
  std::string line;
  while (std::getline(in, line)) {
    const auto a = line.find('\t');
    const auto b = line.find('\t', a + 1);
    // A line without two tabs is skipped. With no tab at all, a + 1 wraps round to 0 and the
    // second search finds nothing either.
    if (a == std::string::npos || b == std::string::npos) continue;
    rows.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
  }
  return rows;
}

TEST(LocText, EveryKeyOfEveryLanguageMatchesByteForByte) {
  const std::vector<expected_text> rows = read_fixture();
  // A missing file gives no rows, and the loop below would then pass without comparing anything.
  ASSERT_EQ(rows.size(), game::LOC_KEY_COUNT * game::LOC_LANGUAGE_COUNT) << "fixture unreadable?";
  std::set<std::string> codes;
  for (const expected_text& row : rows) {
    codes.insert(row.code);
    std::vector<std::string> loc_key, loc_val;
    game::ums_scr_loc_text(loc_key, loc_val, row.code);
    EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, row.key), row.text) << row.code << " " << row.key;
  }
  // The row count alone would not show one language standing in for another; the set does.
  EXPECT_EQ(codes.size(), game::LOC_LANGUAGE_COUNT);
}

TEST(LocText, TwentyCodesInTheirOrder) {
  const char* order[] = {"ru", "en", "ar", "de", "es", "fa", "fr", "he", "id", "it",
                         "ko", "nl", "pl", "pt", "ro", "th", "tr", "uk", "vi", "zh"};
  for (std::size_t i = 0; i < game::LOC_LANGUAGE_COUNT; ++i) EXPECT_EQ(game::LOC_TEXTS[i].code, order[i]);
}

TEST(LocText, PunctuationAndSpacingAreKept) {
  // The expected literal for texts[5] is split after \x99 because a hex escape takes in every hex
  // digit that follows, here the "a" of "autres".
  const auto fr = game::loc_language_for("fr");
  // Typographic apostrophe (U+2019) in one text, the plain one in another.
  EXPECT_EQ(fr.texts[5], "D\xE2\x80\x99" "autres jeux");
  EXPECT_EQ(fr.texts[4], "D'accord");
  EXPECT_EQ(fr.texts[2], "Aimez-vous notre jeu ?");
  // One word serves "ok" and "yes" in Hebrew, Korean and Chinese.
  for (const char* code : {"he", "ko", "zh"}) {
    const auto& l = game::loc_language_for(code);
    EXPECT_EQ(l.texts[4], l.texts[8]) << code;
  }
}

TEST(LocText, CodesOutsideTheTwentyAreServedInEnglish) {
  std::vector<std::string> english_key, english;
  game::ums_scr_loc_text(english_key, english, "en");
  // Pins the reference list to real English; otherwise two lists wrong in the same way would
  // compare equal.
  ASSERT_EQ(english.front(), "Are you sure you want to quit?");
  // Matching is exact: another case, a shortened or lengthened code and the empty string all count
  // as unknown.
  for (const char* code : {"XX", "hi", "", "EN", "e", "english", "ja"}) {
    std::vector<std::string> loc_key, loc_val;
    game::ums_scr_loc_text(loc_key, loc_val, code);
    EXPECT_EQ(loc_val, english) << "code \"" << code << "\"";
    EXPECT_FALSE(game::loc_has_language(code));
  }
}

TEST(LocText, ChangingTheLanguageReplacesTextsAndKeepsKeys) {
  std::vector<std::string> loc_key, loc_val;
  game::ums_scr_loc_text(loc_key, loc_val, "XX");
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "ok"), "OK");
  const std::vector<std::string> keys_before = loc_key;
  // The call receives only the texts, so lookups stay right only while each language lists its
  // texts in the same key order.
  game::ums_scr_change_loc(loc_val, "ru");
  EXPECT_EQ(loc_key, keys_before);
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "ok"), "Ок");
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "terms_of_use"), "Условия использования");
  game::ums_scr_change_loc(loc_val, "zh");
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "rate_it"), "請給我們評價吧!");
  // Texts are replaced, not appended: after two changes an appending version would hold three
  // times as many texts as keys.
  EXPECT_EQ(loc_val.size(), loc_key.size());
}

TEST(LocText, TheGamesCurrentLanguageChoosesTheTexts) {
  game::game_globals g;  // a first start: no language chosen yet
  std::vector<std::string> loc_key, loc_val;
  game::ums_scr_loc_text(g, loc_key, loc_val);
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "yes"), "Yes");
  // Setting the code does not touch lists already built; the change call has to follow.
  g.current_mod = "tr";
  game::ums_scr_change_loc(g, loc_val);
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "yes"), "Evet");
  // "exit" is a key of the lists, yet this lookup does not consult them.
  EXPECT_EQ(game::get_text(g, "exit"), "Undefined string!");
}

TEST(LocText, UnknownKeyOfTheListsGivesTheUndefinedText) {
  std::vector<std::string> loc_key, loc_val;
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "exit"), game::UNDEFINED_STRING);  // lists never built
  game::ums_scr_loc_text(loc_key, loc_val, "de");
  EXPECT_EQ(game::ums_get_loc_text(loc_key, loc_val, "no_such_key"), game::UNDEFINED_STRING);
}

TEST(LocText, ParagraphLookupKnowsNoKeyYet) {
  for (const char* key : {"exit", "about", ""}) {
    for (const char* lang : {"en", "ru", "XX"}) EXPECT_EQ(game::get_text(key, lang), "Undefined string!");
  }
}

}  // namespace
