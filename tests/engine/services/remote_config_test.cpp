// Remote configuration: defaults, a fetch that succeeds (file and loopback http), fetches that fail or never
// answer, and that values change only in step(), on the frame loop.
#include "engine/services/remote_config.hpp"

#include <gtest/gtest.h>

#include "engine/runtime/log.hpp"
#include "test_support.hpp"

namespace {

using engine::services::parse_config_defaults;
using engine::services::parse_remote_config;
using engine::services::remote_config;
using namespace cz_test;

// Names and values alternate, so this sets three names to "0". A fetched value that differs from 0
// therefore shows that it replaced a default.
constexpr const char* DEFAULTS = "inter_kitchen;0;inter_gym;0;inter_attic;0";

// Gives each test its own scratch folder and an empty service queue. Tests act as the frame loop
// themselves by calling step(), then read the answers from the queue.
class RemoteConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log_set_stderr(false);
    // The running test's name goes into the folder name, so two tests of this fixture never share
    // files.
    dir = scratch_dir(std::string("remote_config_") +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { engine::log_set_stderr(true); }

  // Steps frame by frame until the fetch is settled (or `max_frames` pass) and returns the callbacks.
  std::vector<engine::service_record> settle(remote_config& rc, long max_frames = 1000000) {
    // The short sleep gives the worker real time to finish between frames; without it the loop
    // could burn through its frames before a fetch is done. Records are taken once the loop ends,
    // so a count of one covers the whole run.
    std::vector<engine::service_record> out;
    for (long f = 0; f < max_frames && rc.fetch_pending(); ++f) {
      rc.step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    for (auto& r : queue.take_all()) out.push_back(r);
    return out;
  }

  std::filesystem::path dir;
  // As a fixture member the queue outlives the remote_config objects built on it inside the test
  // bodies.
  engine::service_queue queue;
};

TEST_F(RemoteConfig, DefaultsAndUnknownNames) {
  remote_config rc(queue, "", false, 10);
  // The last name has no value after it, so it must not read as a number.
  rc.init("inter_kitchen;0;greeting;hello;odd");
  EXPECT_EQ(rc.get_double("inter_kitchen"), 0.0);
  EXPECT_EQ(rc.get_string("inter_kitchen"), "0");
  EXPECT_EQ(rc.get_string("greeting"), "hello");
  // Text that is no number gives no value instead of 0, so a caller can tell it from a real zero.
  EXPECT_EQ(rc.get_double("greeting"), std::nullopt);
  EXPECT_EQ(rc.get_double("odd"), std::nullopt);
  EXPECT_EQ(rc.get_string("nobody"), std::nullopt);
}

TEST_F(RemoteConfig, NoSourceFailsAfterTheTimeLimitInFrames) {
  remote_config rc(queue, "", false, 30);
  rc.init(DEFAULTS);
  // The limit counts calls of step(): calls 1 to 29 stay silent and call 30 gives the failure
  // answer.
  for (int f = 1; f < 30; ++f) {
    rc.step();
    ASSERT_TRUE(queue.empty()) << "answered after " << f << " frames";
  }
  rc.step();
  const auto recs = queue.take_all();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].id(), "remote_config");
  EXPECT_EQ(recs[0].get_number("fetch"), 0.0);
  EXPECT_EQ(rc.get_double("inter_gym"), 0.0);
  // One answer per run: nothing more afterwards.
  for (int f = 0; f < 100; ++f) rc.step();
  EXPECT_TRUE(queue.empty());
}

TEST_F(RemoteConfig, FileFetchReplacesValuesOnTheFrameLoop) {
  write_bytes(dir / "config.json", R"({"inter_kitchen": 2.5, "inter_gym": "7", "motto": "be kind", "on": true})");
  remote_config rc(queue, (dir / "config.json").string(), false, 1000000);
  rc.init(DEFAULTS);
  // Waiting for the worker takes timing out of the test: if the old value is still there
  // afterwards, it is because step() has not run yet.
  rc.wait_idle();
  // The worker is done, but nothing changes before the frame loop takes the result in.
  EXPECT_EQ(rc.get_double("inter_kitchen"), 0.0);
  rc.step();
  const auto recs = queue.take_all();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].get_number("fetch"), 1.0);
  EXPECT_EQ(rc.get_double("inter_kitchen"), 2.5);
  // Values can be read both ways: the JSON string "7" reads as the number 7, and the JSON number
  // 2.5 reads as the text "2.5".
  EXPECT_EQ(rc.get_double("inter_gym"), 7.0);
  EXPECT_EQ(rc.get_string("inter_kitchen"), "2.5");
  EXPECT_EQ(rc.get_string("motto"), "be kind");
  EXPECT_EQ(rc.get_string("on"), "true");
  EXPECT_EQ(rc.get_double("inter_attic"), 0.0);  // not in the file: the default stays
}

TEST_F(RemoteConfig, FailedFetchesKeepTheDefaults) {
  // The closing brace is missing, though the pair itself is whole. A parser that kept what it had
  // read so far would show up as 2.5.
  write_bytes(dir / "broken.json", R"({"inter_kitchen": 2.5)");
  write_bytes(dir / "array.json", R"([1, 2])");
  // This is well-formed JSON that is too long: the text alone fills MAX_CONFIG_BYTES and the
  // wrapping adds 8 bytes, so size is the reason to refuse it.
  write_bytes(dir / "huge.json", "{\"a\":\"" + std::string(engine::services::MAX_CONFIG_BYTES, 'x') + "\"}");
  const std::string sources[] = {(dir / "missing.json").string(), (dir / "broken.json").string(),
                                 (dir / "array.json").string(), (dir / "huge.json").string(),
                                 "ftp://127.0.0.1/config.json"};
  for (const std::string& source : sources) {
    // All sources share the queue. settle() empties it each round, so the count of one belongs to
    // the current source.
    remote_config rc(queue, source, false, 1000000);
    rc.init(DEFAULTS);
    const auto recs = settle(rc);
    ASSERT_EQ(recs.size(), 1u) << source;
    EXPECT_EQ(recs[0].get_number("fetch"), 0.0) << source;
    EXPECT_EQ(rc.get_double("inter_kitchen"), 0.0) << source;
  }
}

TEST_F(RemoteConfig, OfflineIgnoresTheSource) {
  write_bytes(dir / "config.json", R"({"inter_kitchen": 2.5})");
  // The file is readable and holds 2.5, so a default of 0 after the run proves that the offline
  // flag kept it from being used. The answer still comes, as a failure.
  remote_config rc(queue, (dir / "config.json").string(), true, 5);
  rc.init(DEFAULTS);
  const auto recs = settle(rc);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].get_number("fetch"), 0.0);
  EXPECT_EQ(rc.get_double("inter_kitchen"), 0.0);
}

TEST_F(RemoteConfig, HttpFetch) {
  write_bytes(dir / "config.json", R"({"inter_attic": 3})");
  http_server server(dir);
  ASSERT_GT(server.port(), 0);
  remote_config rc(queue, server.base() + "/config.json", false, 1000000);
  rc.init(DEFAULTS);
  const auto recs = settle(rc);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].get_number("fetch"), 1.0);
  EXPECT_EQ(rc.get_double("inter_attic"), 3.0);
  EXPECT_EQ(rc.get_string("inter_attic"), "3");

  // The server is up but has no such file, so an error reply must count as a failed fetch and not
  // as an empty configuration.
  remote_config missing(queue, server.base() + "/nothing.json", false, 1000000);
  missing.init(DEFAULTS);
  const auto recs404 = settle(missing);
  ASSERT_EQ(recs404.size(), 1u);
  EXPECT_EQ(recs404[0].get_number("fetch"), 0.0);
}

TEST_F(RemoteConfig, ParsersKeepToTheirBounds) {
  // Null, array and object values are dropped, and so is the pair with an empty name; the rest of
  // the object still counts.
  const auto v = parse_remote_config(R"({"a": 1, "b": null, "c": [1], "d": {"x": 1}, "": 2, "e": "t"})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->size(), 2u);  // a and e
  EXPECT_FALSE(parse_remote_config("nope"));
  EXPECT_EQ(parse_config_defaults(""), (std::vector<std::pair<std::string, std::string>>{}));
  // A separator at the end gives the last name an empty value, so b is present and not dropped.
  EXPECT_EQ(parse_config_defaults("a;1;b;"),
            (std::vector<std::pair<std::string, std::string>>{{"a", "1"}, {"b", ""}}));
}

}  // namespace
