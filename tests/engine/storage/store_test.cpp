/*
 * Exercises the key-value store from single values up to files on disk. A kv_map is encoded under
 * a key into a file image with a magic, version, length and check, and kv_decode turns it back or
 * gives an empty optional when the image or the key does not fit. The entry parser is also called
 * directly, without that outer layer, so malformed fields reach it. The last tests go through
 * engine::storage in a scratch directory and compare with a stored file, which pins the layout
 * itself.
 */
#include "engine/storage/store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/storage/storage.hpp"
#include "scratch.hpp"

namespace {

using engine::kv_datetime;
using engine::kv_map;
using engine::kv_value;

// The engine keeps no key; these tests use one of their own.
constexpr std::string_view KEY = "test/protected-store";

// Mixes numbers, a text, both booleans and a date-time, so one encoded map takes the parser
// through several value kinds.
kv_map sample() {
  return kv_map{{"rate", 0},
                {"music", 1},
                {"lang", "XX"},
                {"run", 41},
                {"first_enter_pc", false},
                {"first_auto", true},
                {"last_showFlex", engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15)}};
}

TEST(KvStore, RoundTripsEveryKindOfValue) {
  const struct {
    const char* what;
    kv_value value;
  } cases[] = {
      {"zero", 0},
      {"whole number", 3},
      {"negative fraction", -2.5},
      {"large", 1e300},
      {"smallest denormal", std::numeric_limits<double>::denorm_min()},
      {"negative zero", -0.0},
      {"empty text", ""},
      {"ascii text", "XX"},
      {"unicode text", "Ça va, 猫, Кот, 🐘"},
      {"text with NUL and line breaks", std::string("a\0b\r\nc", 6)},
      {"true", true},
      {"false", false},
      {"date-time", engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15)},
      {"date-time before 1970", engine::kv_datetime_utc(1969, 12, 31, 23, 59, 59.25)},
  };
  for (const auto& c : cases) {
    // The same value sits under an ASCII key and a multi-byte one, so a key length counted in
    // characters instead of bytes would show up.
    const kv_map m{{"k", c.value}, {"ключ 🔑", c.value}};
    const auto back = engine::kv_decode(*engine::kv_encode(m, KEY), KEY);
    ASSERT_TRUE(back) << c.what;
    EXPECT_EQ(*back, m) << c.what;
    EXPECT_EQ(back->at("k").kind(), c.value.kind()) << c.what;
  }
  // -0.0 == 0.0 holds for doubles, so the map comparison above would pass even with the sign lost.
  // Only the sign bit tells the two apart.
  const double neg_zero = *engine::kv_decode(*engine::kv_encode({{"z", -0.0}}, KEY), KEY)->at("z").number();
  EXPECT_TRUE(std::signbit(neg_zero));
}

TEST(KvStore, EmptyMapRoundTripsAndDiffersFromMissing) {
  const auto back = engine::kv_decode(*engine::kv_encode({}, KEY), KEY);
  // The optional must be engaged although the map holds nothing; that is how a caller tells an
  // empty store from an unreadable one.
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->empty());
}

TEST(KvStore, KindsStayApartWhenBuilt) {
  // The traps of a bare variant: a literal must be a text, an int a number, a bool a boolean.
  EXPECT_EQ(kv_value("XX").kind(), engine::kv_kind::text);
  EXPECT_EQ(kv_value(7).kind(), engine::kv_kind::number);
  EXPECT_EQ(kv_value(7u).kind(), engine::kv_kind::number);
  EXPECT_EQ(kv_value(true).kind(), engine::kv_kind::boolean);
  EXPECT_EQ(kv_value(kv_datetime{5}).kind(), engine::kv_kind::datetime);
  // Both sides carry 5, so they can differ only if the comparison takes the kind into account.
  EXPECT_NE(kv_value(kv_datetime{5}), kv_value(5));
}

TEST(KvStore, TypedReadsFallBackOnMissingOrOtherKind) {
  const kv_map m = sample();
  EXPECT_EQ(engine::kv_number(m, "run", -1), 41);
  EXPECT_EQ(engine::kv_number(m, "lang", -1), -1);
  EXPECT_EQ(engine::kv_number(m, "absent", -1), -1);
  EXPECT_EQ(engine::kv_text(m, "lang", "?"), "XX");
  EXPECT_EQ(engine::kv_text(m, "run", "?"), "?");
  EXPECT_TRUE(engine::kv_bool(m, "first_auto", false));
  // 41 is non-zero, yet a number is not converted to a boolean: the fallback comes back.
  EXPECT_FALSE(engine::kv_bool(m, "run", false));
  // 2001-06-12 is day 11485 after 1970-01-01, which makes 992304000 seconds; 10:49:15 adds 38955.
  EXPECT_EQ(engine::kv_time(m, "last_showFlex", {}).seconds, 992342955.0);
  EXPECT_EQ(engine::kv_time(m, "run", kv_datetime{7}).seconds, 7);
}

TEST(KvStore, DateTimeArithmetic) {
  const kv_datetime t = engine::kv_datetime_utc(2024, 2, 28, 12, 0, 0);
  EXPECT_EQ(engine::kv_add_days(t, 2), engine::kv_datetime_utc(2024, 3, 1, 12, 0, 0));  // leap day between
  // Fractions of a day must survive both ways: 2.5 days are 216000 seconds.
  EXPECT_DOUBLE_EQ(engine::kv_days_between(t, engine::kv_add_days(t, 2.5)), 2.5);
  EXPECT_EQ(engine::kv_datetime_utc(1970, 1, 1, 0, 0, 0).seconds, 0);
  EXPECT_LT(engine::kv_datetime_utc(2001, 6, 12, 10, 49, 15), t);
}

TEST(KvStore, DamagedFilesReadAsMissing) {
  const std::string good = *engine::kv_encode(sample(), KEY);
  // Works on a copy, so each damaged image differs from the good one in exactly one bit.
  const auto flip = [&](size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 0x01);
    return s;
  };
  std::string huge_length = good;
  // Bytes 8 to 11 are the length field. With all bits set, a reader that added to it or allocated
  // by it before checking could overflow or run out of memory.
  huge_length[8] = huge_length[9] = huge_length[10] = huge_length[11] = '\xff';
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"plain text", "{\"music\": 1, \"sound\": 1}"},
      {"only the magic", "CZKV"},
      {"cut by one byte", good.substr(0, good.size() - 1)},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"one byte more", good + "x"},
      {"magic changed", flip(0)},
      {"version changed", flip(4)},
      {"length changed", flip(8)},
      {"length field huge", huge_length},
      {"a value edited", flip(good.size() / 2)},
      {"check edited", flip(good.size() - 1)},
      {"zeros of the right size", std::string(good.size(), '\0')},
      {"written under another key", *engine::kv_encode(sample(), "another build's key")},
  };
  for (const auto& c : cases) EXPECT_FALSE(engine::kv_decode(c.bytes, KEY)) << c.what;
}

TEST(KvStore, EntryParserRefusesMalformedAndOversizedFields) {
  // These are the bare entries with no key or check, so a bad field is judged by the parser
  // itself. The layout is a 4-byte little-endian count, then per entry a 4-byte key length, the
  // key, a kind byte and the value. "text of 1 byte" reads as count 1, key length 1, "k", kind 2,
  // text length 1, "t": 4 + 4 + 1 + 1 + 4 + 1 = 15 bytes.
  const std::string good = engine::kv_encode_entries(sample());
  // Each refused case has an accepted neighbour one change away, so a refusal is for the reason named.
  const struct {
    const char* what;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"the sample", good, true},
      {"trailing byte", good + '\0', false},
      {"no entries", std::string("\0\0\0\0", 4), true},
      {"count beyond the bytes", std::string("\xff\xff\xff\xff", 4), false},
      {"key length beyond the bytes", std::string("\x01\0\0\0\xff\xff\xff\x7f", 8), false},
      {"text of 1 byte", std::string("\x01\0\0\0\x01\0\0\0k\x02\x01\0\0\0t", 15), true},
      {"text length beyond the bytes", std::string("\x01\0\0\0\x01\0\0\0k\x02\xff\xff\xff\xff", 14), false},
      {"boolean 1", std::string("\x01\0\0\0\x01\0\0\0k\x03\x01", 11), true},
      {"boolean 2", std::string("\x01\0\0\0\x01\0\0\0k\x03\x02", 11), false},
      {"unknown kind", std::string("\x01\0\0\0\x01\0\0\0k\x09\x01", 11), false},
      {"number of 8 bytes", std::string("\x01\0\0\0\x01\0\0\0k\x01\0\0\0\0\0\0\0\0", 18), true},
      {"number cut short", std::string("\x01\0\0\0\x01\0\0\0k\x01\0\0\0", 13), false},
      {"keys in order", std::string("\x02\0\0\0\x01\0\0\0a\x03\x01\x01\0\0\0k\x03\x00", 18), true},
      {"repeated key", std::string("\x02\0\0\0\x01\0\0\0k\x03\x01\x01\0\0\0k\x03\x00", 18), false},
      {"keys out of order", std::string("\x02\0\0\0\x01\0\0\0k\x03\x01\x01\0\0\0a\x03\x00", 18), false},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::kv_decode_entries(c.bytes).has_value(), c.accepted) << c.what;
}

TEST(KvStore, RefusesToEncodeAMapThatCouldNotBeReadBack) {
  // The text alone fills the whole limit, so the key and the length fields push the file past it,
  // and the encoder must refuse what a load would reject.
  EXPECT_FALSE(engine::kv_encode({{"big", std::string(engine::KV_MAX_FILE_BYTES, 'x')}}, KEY));
  EXPECT_TRUE(engine::kv_encode({{"fits", std::string(engine::KV_MAX_FILE_BYTES / 2, 'x')}}, KEY));
}

TEST(KvStore, LoadAndSaveThroughStorage) {
  const auto dir = storage_test::scratch("kv");
  engine::storage s(dir / "assets", dir / "data");
  // Capturing starts before the first load, so the emptiness check below covers that load too.
  storage_test::log_capture log;
  EXPECT_FALSE(engine::kv_load(s, "setting.json", KEY));
  EXPECT_TRUE(log.lines().empty()) << "a missing store is the normal first start, not worth a warning";

  ASSERT_TRUE(engine::kv_save(s, "setting.json", sample(), KEY));
  EXPECT_EQ(engine::kv_load(s, "setting.json", KEY), sample());

  // Edited by hand, or replaced by something huge: both read as missing and say why.
  std::string bytes = storage_test::get(dir / "data/setting.json");
  // One flipped bit leaves the file size as it was, so the damage has to be found from the
  // content.
  bytes[20] ^= 0x40;
  storage_test::put(dir / "data/setting.json", bytes);
  EXPECT_FALSE(engine::kv_load(s, "setting.json", KEY));
  // One byte over the limit is the smallest file that must be refused for its size.
  storage_test::put(dir / "data/upd.map", std::string(engine::KV_MAX_FILE_BYTES + 1, 'x'));
  EXPECT_FALSE(engine::kv_load(s, "upd.map", KEY));
  ASSERT_EQ(log.lines().size(), 3u);
  // Lines keep the order of the loads: the edited file comes first, the oversized one second.
  EXPECT_NE(log.lines()[0].find("integrity"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[1].find("longer than"), std::string::npos) << log.lines()[1];

  // The name climbs out of the writable root, so the save must report failure.
  EXPECT_FALSE(engine::kv_save(s, "../escape.json", sample(), KEY));
}

}  // namespace

namespace {

// A file written by an earlier build: a change of the layout would silently reset every player's settings, so
// it must be a deliberate one that also updates this file. (The game's own test checks it reads under the
// game's key, tests/game/shell/stores_test.cpp.)
TEST(KvStore, ReadsAFileOfTheFirstLayout) {
  constexpr std::string_view written_under = "crayonzoo/protected-store/1";
  const auto bytes = storage_test::get(std::filesystem::path(CZ_TEST_DATA_DIR) / "setting_v1.store");
  const auto m = engine::kv_decode(bytes, written_under);
  ASSERT_TRUE(m);
  EXPECT_EQ(*m, (kv_map{{"rate", 0}, {"music", 1}, {"sound", 1}, {"lang", "XX"}, {"run", 3}}));
  // Encoding must be deterministic: the same map and key give the same bytes. A random salt or a
  // timestamp in the file would break this even if reading still worked.
  EXPECT_EQ(engine::kv_encode(*m, written_under), bytes);
}

}  // namespace
