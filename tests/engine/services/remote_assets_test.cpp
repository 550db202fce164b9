// The voice-pack service end to end: folder and loopback-http sources, the byte-exact check answers, the
// download callbacks, and that a failed download never changes what is installed.
#include "engine/services/remote_assets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_download.hpp"
#include "engine/storage/storage.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::services::remote_assets;
using namespace cz_test;

// Answers are compared as whole strings, so even a change in key order or spacing of the JSON
// would fail these tests.
constexpr const char* READY = R"({"r":"ready"})";

// Only the version number depends on the argument. The two files hold the same bytes in version 1
// and 2, so a test that moves to version 2 changes nothing but the index, unless it spoils a file
// itself.
source_pack french(long long version = 1) {
  return {"sound/fr", version, {{"intro_cat.ogg", filler(300 * 1024, 1)}, {"part_head.ogg", filler(5000, 2)}}};
}
source_pack german() { return {"sound/de", 1, {{"intro_cat.ogg", filler(4000, 3)}}}; }

class RemoteAssets : public ::testing::Test {
 protected:
  // The scratch folder carries the test's name, so tests don't see each other's files. The source
  // is written before any service exists, because a service may look at its index as soon as it is
  // built.
  void SetUp() override {
    engine::log_set_stderr(false);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    root = scratch_dir("remote_assets_" + name);
    source = root / "source";
    data = root / "data";
    fs::create_directories(root / "assets");
    fs::create_directories(data);
    write_source(source, {french(), german()});
    st = std::make_unique<engine::storage>(root / "assets", data);
  }
  void TearDown() override { engine::log_set_stderr(true); }

  // The service works on the fixture's storage and queue. Tests keep it in a local variable, so it
  // is gone before the fixture's members are destroyed.
  std::unique_ptr<remote_assets> service(const std::string& location, bool offline = false) {
    return std::make_unique<remote_assets>(*st, queue, location, offline, 60);
  }

  // Installs a pack through a folder download, the way a player gets one.
  void install(remote_assets& ra, const std::string& pack) {
    // A failed ASSERT in here returns from this helper only; the calling test goes on to its next
    // line.
    ASSERT_EQ(ra.download(pack), R"({"r":"start"})");
    const auto recs = records_until_end(queue);
    ASSERT_FALSE(recs.empty());
    ASSERT_EQ(recs.back().get_string("status"), "complete");
    // The end record alone is not enough for callers that go on to edit or compare the files, so
    // this also waits until the service has no work left.
    ra.wait_idle();
  }

  // Everything installed under "sound/", file by file, to compare before and after a failed download.
  std::map<std::string, std::string> installed_tree() const {
    std::map<std::string, std::string> out;
    if (!fs::exists(data / "sound")) return out;
    for (const auto& e : fs::recursive_directory_iterator(data / "sound")) {
      // Keys are relative to the data folder, such as "sound/fr/intro_cat.ogg", and values are the
      // full contents, so comparing two maps finds added, removed and changed files, the pack's
      // manifest included.
      if (e.is_regular_file()) out[fs::relative(e.path(), data).string()] = read_bytes(e.path());
    }
    return out;
  }

  bool staging_empty() const {
    const fs::path s = data / engine::services::PACK_STAGING_DIR;
    // A staging folder that was removed and one left behind empty both count: what matters is that
    // no partial files remain.
    return !fs::exists(s) || fs::is_empty(s);
  }

  fs::path root, source, data;
  std::unique_ptr<engine::storage> st;
  engine::service_queue queue;
};

std::vector<std::string> listing(remote_assets& ra, const std::string& folder = "./sound/") {
  std::vector<std::string> out;
  // An empty name ends the walk. Names come back without the folder, "fr" and not "sound/fr", so a
  // caller has to put "sound/" in front before check or download.
  for (std::string n = ra.find_start(folder); !n.empty(); n = ra.find_next()) out.push_back(n);
  return out;
}

TEST_F(RemoteAssets, ListsPacksInIndexOrder) {
  auto ra = service(source.string());
  EXPECT_EQ(listing(*ra), (std::vector<std::string>{"fr", "de"}));
  EXPECT_EQ(listing(*ra, "sound"), (std::vector<std::string>{"fr", "de"}));
  EXPECT_TRUE(listing(*ra, "./music/").empty());
  // The walk over "./music/" just above found nothing; asking for one more name must go on giving
  // an empty one.
  EXPECT_EQ(ra->find_next(), "");
  EXPECT_TRUE(ra->source_reachable());
}

TEST_F(RemoteAssets, FolderDownloadInstallsAndChecksReady) {
  auto ra = service(source.string());
  EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"missing"})");
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
  const auto recs = records_until_end(queue);
  ASSERT_GE(recs.size(), 2u);
  EXPECT_EQ(recs.back().get_string("status"), "complete");
  // 307200 + 5000 = 312200 bytes: total_size covers the whole pack, not the file being fetched.
  const double total = 300 * 1024 + 5000;
  // Below any real count, so a first record with 0 bytes downloaded passes the comparison.
  double last = -1;
  // The last record is the end record and is left out; all before it must be progress records
  // whose count never falls.
  for (size_t i = 0; i + 1 < recs.size(); ++i) {
    EXPECT_EQ(recs[i].get_string("status"), "download");
    EXPECT_EQ(recs[i].get_number("total_size"), total);
    const double now = *recs[i].get_number("downloaded_size");
    EXPECT_GE(now, last);
    last = now;
  }
  // Progress has to reach the full 312200 before "complete" arrives, or a progress bar would stop
  // short.
  EXPECT_EQ(last, total);
  ra->wait_idle();
  EXPECT_EQ(read_bytes(data / "sound/fr/intro_cat.ogg"), filler(300 * 1024, 1));
  EXPECT_EQ(ra->check("sound/fr"), READY);
  EXPECT_EQ(ra->check("sound/de"), R"({"r":"not_ready","reason":"missing"})");
  EXPECT_TRUE(staging_empty());
  // The source's copy is what a read of the voice resolves to.
  EXPECT_EQ(st->resolve_read("sound/fr/part_head.ogg"), data / "sound/fr/part_head.ogg");
}

TEST_F(RemoteAssets, CheckAnswersAreExact) {
  auto ra = service(source.string());
  install(*ra, "sound/fr");
  EXPECT_EQ(ra->check("sound/fr"), READY);

  // Same size, one byte changed: only the hash can tell.
  std::string bytes = read_bytes(data / "sound/fr/part_head.ogg");
  // Flips the lowest bit of one byte. The same line further down flips it back, which restores the
  // original file exactly.
  bytes[100] ^= 1;
  write_bytes(data / "sound/fr/part_head.ogg", bytes);
  EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"damaged"})");
  bytes[100] ^= 1;
  write_bytes(data / "sound/fr/part_head.ogg", bytes);
  EXPECT_EQ(ra->check("sound/fr"), READY);

  // A lost file makes the pack "damaged", not "missing": "missing" is the answer for a pack that
  // isn't installed at all.
  fs::remove(data / "sound/fr/intro_cat.ogg");
  EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"damaged"})");
  install(*ra, "sound/fr");

  // With an unreadable manifest the pack is "damaged" too, although its audio files are intact.
  // The install that follows proves that a download can repair such a folder.
  write_bytes(data / "sound/fr" / engine::services::PACK_MANIFEST, "{not json");
  EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"damaged"})");
  install(*ra, "sound/fr");

  // The source moves on to version 2: the installed version 1 must be fetched again.
  write_source(source, {french(2), german()});
  // The index is read off the frame loop: the next probe sees the change.
  ra->refresh_reachable();
  ra->wait_idle();
  // The bytes of both versions are equal, so this answer can only come from comparing version
  // numbers.
  EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"outdated"})");

  // In turn: no "sound/" in front, a step upwards, nothing after the slash, uppercase letters, and
  // a folder other than "sound". Both calls must refuse with the same answer, and download must do
  // so before it starts anything.
  for (const char* bad : {"fr", "sound/../x", "sound/", "sound/FR", "music/fr"}) {
    EXPECT_EQ(ra->check(bad), R"({"r":"error","reason":"bad_name"})") << bad;
    EXPECT_EQ(ra->download(bad), R"({"r":"error","reason":"bad_name"})") << bad;
  }
}

TEST_F(RemoteAssets, InstalledPackStaysListedWhenTheSourceIsGone) {
  auto ra = service(source.string());
  install(*ra, "sound/de");
  // With the source gone, the listing can only come from what is installed. "fr" was offered by
  // the source but never installed, so it drops out.
  fs::remove_all(source);
  ra->refresh_reachable();
  ra->wait_idle();
  EXPECT_EQ(listing(*ra), (std::vector<std::string>{"de"}));
  EXPECT_FALSE(ra->source_reachable());
  EXPECT_EQ(ra->check("sound/de"), READY);
}

TEST_F(RemoteAssets, OneDownloadAtATime) {
  // The slow first file keeps the download running while the next requests come in; at full speed
  // it might be over before they were made.
  http_server server(source, {"--slow", "sound/fr/intro_cat.ogg"});
  ASSERT_GT(server.port(), 0);
  auto ra = service(server.base());
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
  EXPECT_EQ(ra->download("sound/de"), R"({"r":"busy"})");
  // Asking again for the pack already under way is refused like any other; it neither joins nor
  // restarts the download.
  EXPECT_EQ(ra->download("sound/fr"), R"({"r":"busy"})");
  ra->cancel();
  // Takes the cancelled download's records off the queue, so that the last check of this test sees
  // only those of "sound/de".
  records_until_end(queue);
  ra->wait_idle();
  // The refused request started nothing.
  EXPECT_FALSE(fs::exists(data / "sound/de"));
  // Right after an end the slot is free again.
  EXPECT_EQ(ra->download("sound/de"), R"({"r":"start"})");
  EXPECT_EQ(records_until_end(queue).back().get_string("status"), "complete");
}

TEST_F(RemoteAssets, OfflineStartsNothing) {
  auto ra = service(source.string(), true);
  EXPECT_EQ(ra->download("sound/fr"), R"({"r":"offline"})");
  ra->wait_idle();
  // The refusal is the return value alone: no record follows, so a caller must not wait for an end
  // after "offline".
  EXPECT_TRUE(queue.take_all().empty());
}

TEST_F(RemoteAssets, HttpDownloadReportsProgressAndCompletes) {
  http_server server(source);
  ASSERT_GT(server.port(), 0);
  // The other tests pass the base without a slash at the end; both forms have to reach the same
  // files.
  auto ra = service(server.base() + "/");
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
  const auto recs = records_until_end(queue);
  ASSERT_GE(recs.size(), 3u);  // 0, some progress, the end
  EXPECT_EQ(recs.back().get_string("status"), "complete");
  // The record just before the end already shows all 312200 bytes.
  EXPECT_EQ(recs[recs.size() - 2].get_number("downloaded_size"), 300 * 1024 + 5000);
  ra->wait_idle();
  EXPECT_EQ(ra->check("sound/fr"), READY);
  EXPECT_TRUE(ra->source_reachable());
  EXPECT_EQ(listing(*ra), (std::vector<std::string>{"fr", "de"}));
}

// Each case starts from version 1 of "sound/fr" installed, then a download of version 2 goes wrong.
struct failure_case {
  const char* name;
  const char* reason;
  std::vector<std::string> server_args;
  // Runs after version 2 has been written and before the server starts. It is null where the
  // server's own arguments cause the failure.
  std::function<void(const fs::path& source)> spoil;
};

TEST_F(RemoteAssets, HttpFailuresLeaveTheInstalledPackUntouched) {
  const std::vector<failure_case> cases = {
      {"404", "not_found", {}, [](const fs::path& s) { fs::remove(s / "sound/fr/part_head.ogg"); }},
      {"server stops mid-file", "network", {"--cut", "sound/fr/intro_cat.ogg"}, nullptr},
      {"wrong checksum", "checksum", {},
       [](const fs::path& s) {
         // Changes the content but not the length, so the size check passes and only the checksum
         // can catch it.
         std::string b = read_bytes(s / "sound/fr/part_head.ogg");
         b[0] ^= 0x55;
         write_bytes(s / "sound/fr/part_head.ogg", b);
       }},
      {"longer than the index says", "size", {},
       [](const fs::path& s) { write_bytes(s / "sound/fr/part_head.ogg", filler(6000, 2)); }},
      {"name with ../", "unknown_pack", {},
       [](const fs::path& s) {
         auto j = index_json({french(2), german()});
         // The parser drops just this pack and keeps "sound/de", so the index stays readable and
         // the reason is "unknown_pack" rather than "index".
         j["packs"]["sound/fr"]["files"][0]["name"] = "../../escape.ogg";
         // What a server would hand out for that name, were it asked.
         write_bytes(s / "escape.ogg", filler(300 * 1024, 1));
         write_bytes(s / "index.json", j.dump());
       }},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both folders are rebuilt for each case, so damage done by one case can't reach the next.
    fs::remove_all(source);
    fs::remove_all(data);
    fs::create_directories(data);
    write_source(source, {french(1), german()});
    {
      // The inner block ends this service before the next one is built on the same data folder.
      auto folder = service(source.string());
      install(*folder, "sound/fr");
    }
    const auto before = installed_tree();
    ASSERT_FALSE(before.empty());

    // Order matters: write_source puts a good version 2 in place first, and spoil then breaks it.
    // The other way round the damage would be overwritten.
    write_source(source, {french(2), german()});
    if (c.spoil) c.spoil(source);
    http_server server(source, c.server_args);
    ASSERT_GT(server.port(), 0);
    auto ra = service(server.base());
    ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
    const auto recs = records_until_end(queue);
    ASSERT_FALSE(recs.empty());
    // The download was accepted with "start", so its failure can only be told through the queue,
    // as the last record.
    EXPECT_EQ(recs.back().get_string("status"), "error");
    EXPECT_EQ(recs.back().get_string("reason"), c.reason);
    ra->wait_idle();
    // Compares every installed file byte for byte: version 1 must be whole, with nothing of
    // version 2 mixed in.
    EXPECT_EQ(installed_tree(), before);
    EXPECT_TRUE(staging_empty());
    EXPECT_FALSE(fs::exists(data / "escape.ogg"));
  }
}

TEST_F(RemoteAssets, CancelMidwayLeavesTheInstalledPackUntouched) {
  {
    auto folder = service(source.string());
    install(*folder, "sound/fr");
  }
  const auto before = installed_tree();
  write_source(source, {french(2), german()});
  http_server server(source, {"--slow", "sound/fr/intro_cat.ogg"});
  ASSERT_GT(server.port(), 0);
  auto ra = service(server.base());
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");

  // Wait until bytes of the slow file have arrived, then cancel.
  bool midway = false;
  std::vector<engine::service_record> recs;
  // Bounds the wait, so a download that never reports any bytes fails the test instead of hanging
  // it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!midway && std::chrono::steady_clock::now() < deadline) {
    // take_all empties the queue, so the progress records seen here are gone; the later call
    // collects only what follows. A count of 0 doesn't end the loop, as no byte has arrived yet.
    for (auto& r : queue.take_all()) {
      const auto got = r.get_number("downloaded_size");
      if (got && *got > 0) midway = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(midway);
  ra->cancel();
  recs = records_until_end(queue);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().get_string("status"), "error");
  EXPECT_EQ(recs.back().get_string("reason"), "cancelled");
  ra->wait_idle();
  EXPECT_EQ(installed_tree(), before);
  EXPECT_TRUE(staging_empty());
}

TEST_F(RemoteAssets, UnreachableHttpSource) {
  // A port that nothing listens on: the server is gone by the time the service asks.
  std::string base;
  {
    // Starting a real server and letting it go at the end of the block yields a well-formed
    // address with a port that was just in use.
    http_server server(source);
    base = server.base();
  }
  auto ra = service(base);
  ra->wait_idle();  // the index probe has given up
  EXPECT_FALSE(ra->source_reachable());
  EXPECT_TRUE(listing(*ra).empty());
  // An unreachable source doesn't refuse the request: it is accepted, and the failure follows as
  // an "error" record with the reason "index".
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
  const auto recs = records_until_end(queue);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().get_string("status"), "error");
  EXPECT_EQ(recs.back().get_string("reason"), "index");
}

TEST_F(RemoteAssets, NoSourceSet) {
  // The working folder holds an index: an unset source must not pick it up.
  const fs::path cwd = fs::current_path();
  // Entered before the service is built, so both its first look at the source and the later
  // download happen where an index.json lies within reach.
  fs::current_path(source);
  auto ra = service("");
  EXPECT_TRUE(listing(*ra).empty());
  EXPECT_FALSE(ra->source_reachable());
  ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
  const auto recs = records_until_end(queue);
  // Goes back only after the end record, so the whole download has run with the misleading folder
  // as the current one.
  fs::current_path(cwd);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().get_string("reason"), "index");
}

TEST_F(RemoteAssets, LeftoverStagingIsClearedAtStart) {
  // Planted before the service is built, like the remains of a run that broke off in the middle of
  // a file.
  write_bytes(data / engine::services::PACK_STAGING_DIR / "sound_fr-1-0/half.ogg", "half");
  auto ra = service(source.string());
  // No wait comes before this check, so the clearing has to be finished when the constructor
  // returns.
  EXPECT_TRUE(staging_empty());
}

}  // namespace

namespace {

// The packs the asset generator writes must install through this service; skipped where they were not built.
TEST_F(RemoteAssets, GeneratedPacksInstall) {
  const fs::path packs = CZ_PACKS_DIR;
  if (!fs::exists(packs / "index.json")) GTEST_SKIP() << "no generated packs at " << packs;
  auto ra = service(packs.string());
  // The name is taken from the listing instead of being fixed here, so the test holds whichever
  // packs were generated.
  const std::string first = ra->find_start("./sound/");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(ra->download("sound/" + first), R"({"r":"start"})");
  const auto recs = records_until_end(queue);
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs.back().get_string("status"), "complete");
  ra->wait_idle();
  EXPECT_EQ(ra->check("sound/" + first), READY);
}

}  // namespace

namespace {

// Counts the log lines holding every one of the given pieces, while it lives.
struct log_count {
  log_count() {
    // The sink holds a pointer to this object, so the destructor has to remove it before the lines
    // and the mutex go away. The lock is there because the service also logs from its background
    // work.
    id = engine::log_add_sink([this](engine::log_level, std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    });
  }
  ~log_count() { engine::log_remove_sink(id); }
  int of(const std::string& a, const std::string& b = "") {
    std::lock_guard lock(mutex);
    int n = 0;
    // A line counts once if it holds both pieces, in any order and however often they occur in it.
    for (const auto& l : lines) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    return n;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
  int id = 0;
};

// Everything under a folder outside the data folder, which no install may touch.
std::map<std::string, std::string> tree_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // Folders are entered with a marker as their value, so even an empty folder created by an
  // install shows up as a difference.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? read_bytes(e.path()) : "<folder>";
  return out;
}

TEST_F(RemoteAssets, InstallsNeverFollowALinkOutOfTheDataFolder) {
  http_server server(source);
  ASSERT_GT(server.port(), 0);
  const fs::path outside = root / "outside";
  // The lambdas capture the test's paths by reference and create the link only when called, once
  // the folders have been rebuilt.
  struct link_case {
    const char* name;
    std::function<void()> plant;
    bool installs;  // into a real folder, the link itself replaced
  };
  const std::vector<link_case> cases = {
      {"\"sound\" is a link", [&] { fs::create_directory_symlink(outside, data / "sound"); }, false},
      {"the staging folder is a link",
       [&] { fs::create_directory_symlink(outside, data / engine::services::PACK_STAGING_DIR); }, false},
      {"the pack's own folder is a link",
       [&] {
         fs::create_directories(data / "sound");
         fs::create_directory_symlink(outside, data / "sound/fr");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all deletes a link itself and doesn't follow it, so clearing the data folder leaves
    // "outside" alone; that one is cleared on the next line.
    fs::remove_all(data);
    fs::remove_all(outside);
    fs::create_directories(data);
    write_bytes(outside / "keep.txt", "not the game's");
    auto ra = service(server.base());
    // Planted after the service is built, so it is the download that meets the link and not the
    // clearing of staging at start.
    c.plant();
    // Taken after the link is planted; it holds keep.txt, so a deleted or changed file is noticed
    // as well as a new one.
    const auto before = tree_of(outside);
    log_count log;
    ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
    const auto recs = records_until_end(queue);
    ASSERT_FALSE(recs.empty());
    ra->wait_idle();
    EXPECT_EQ(tree_of(outside), before) << "nothing was written where the link points";
    if (c.installs) {
      EXPECT_EQ(recs.back().get_string("status"), "complete");
      // A link at the pack's own folder is swapped for a real folder. In the other two cases the
      // link sits higher up, and the download ends with "storage" instead.
      EXPECT_FALSE(fs::is_symlink(data / "sound/fr"));
      EXPECT_EQ(ra->check("sound/fr"), READY);
      EXPECT_EQ(log.of("was a link; the link is replaced by the real folder"), 1);
    } else {
      EXPECT_EQ(recs.back().get_string("status"), "error");
      EXPECT_EQ(recs.back().get_string("reason"), "storage");
      // The log must name the link's target, and exactly once, so that a player can find out which
      // folder is in the way.
      EXPECT_EQ(log.of("is a link to " + outside.string(), "installed only into real folders"), 1);
    }
  }
}

TEST_F(RemoteAssets, APackReachedThroughALinkIsNotReady) {
  // A whole, verifying pack, but outside the data folder and reached through a link.
  {
    auto folder = service(source.string());
    install(*folder, "sound/de");
  }
  // Moves the pack with its manifest in one piece, so every file would still verify. The answer
  // "missing" therefore comes from the link alone.
  fs::rename(data / "sound/de", root / "elsewhere_de");
  fs::create_directory_symlink(root / "elsewhere_de", data / "sound/de");
  auto ra = service(source.string());
  EXPECT_EQ(ra->check("sound/de"), R"({"r":"not_ready","reason":"missing"})");
}

TEST_F(RemoteAssets, ASlowSourceIsCutAndTheSlotFreedWithOneError) {
  struct slow_case {
    const char* name;
    const char* server_flag;
    engine::services::transfer_limits limits;
  };
  // Each set of limits leaves only one of the two within reach, so a "timeout" proves that this
  // very limit works.
  engine::services::transfer_limits floor_only;
  floor_only.floor = {512, 1};  // a drip of 2 bytes a second is far below
  // An hour of slack keeps the deadline out of the way; only the rate floor can end this download.
  floor_only.deadline_slack_seconds = 3600;
  engine::services::transfer_limits deadline_only;
  deadline_only.floor = {1, 30};  // fast enough for the floor, too slow for the whole pack's deadline
  deadline_only.deadline_slack_seconds = 2;  // the slow file needs six
  // At 1073741824 bytes a second the pack's 312200 bytes take well under a millisecond, so the two
  // seconds of slack are practically the whole allowance.
  deadline_only.deadline_bytes_per_second = 1 << 30;
  const std::vector<slow_case> cases = {
      {"under the rate floor", "--drip", floor_only},
      {"past the deadline of its indexed size", "--slow", deadline_only},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    http_server server(source, {c.server_flag, "sound/fr/intro_cat.ogg"});
    ASSERT_GT(server.port(), 0);
    auto ra = service(server.base());
    // Set before the download starts, so the limits apply to it from its first byte.
    ra->set_transfer_limits(c.limits);
    ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
    const auto recs = records_until_end(queue);
    ASSERT_FALSE(recs.empty()) << "the download never ended";
    EXPECT_EQ(recs.back().get_string("status"), "error");
    EXPECT_EQ(recs.back().get_string("reason"), "timeout");
    ra->wait_idle();
    // One "error", nothing after it, and the slot is free for the next request.
    for (const auto& r : queue.take_all()) EXPECT_NE(r.get_string("status"), "error");
    // This small pack comes from the same server but isn't the slowed file, so it completes under
    // the same tight limits.
    EXPECT_EQ(ra->download("sound/de"), R"({"r":"start"})");
    EXPECT_EQ(records_until_end(queue).back().get_string("status"), "complete");
    ra->wait_idle();
    EXPECT_EQ(ra->check("sound/fr"), R"({"r":"not_ready","reason":"missing"})");
    EXPECT_TRUE(staging_empty());
  }
}

TEST_F(RemoteAssets, AnOversizedIndexIsRefusedOverHttpAndFromAFolder) {
  // A real index padded past the bound with spaces: still JSON, and under what the service took before.
  const std::string padded = index_json({french(), german()}).dump() + std::string(3 << 20, ' ');
  write_bytes(source / "index.json", padded);
  http_server server(source);
  ASSERT_GT(server.port(), 0);
  // Both ways of reading the index have to enforce the bound, and both must report it with the
  // same reason, "index".
  for (const std::string& where : {server.base(), source.string()}) {
    SCOPED_TRACE(where);
    auto ra = service(where);
    ra->wait_idle();
    EXPECT_FALSE(ra->source_reachable());
    EXPECT_TRUE(listing(*ra).empty());
    ASSERT_EQ(ra->download("sound/fr"), R"({"r":"start"})");
    const auto recs = records_until_end(queue);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().get_string("reason"), "index");
    ra->wait_idle();
  }
}

TEST_F(RemoteAssets, ABadFolderIndexIsRememberedUntilItChanges) {
  // One short text that breaks off and one of 2097152 opening braces: a small failure and a large
  // one, which would be costly to read over and over.
  for (const std::string& bad : {std::string("{\"packs\": [not json"), std::string(2 << 20, '{')}) {
    // Cuts the trace to 20 characters, so a failure doesn't print two megabytes of braces.
    SCOPED_TRACE(bad.substr(0, 20));
    write_bytes(source / "index.json", bad);
    // Declared before the service, so it is listening when the constructor first looks at the
    // index, and it outlives the service at the end of the round.
    log_count log;
    auto ra = service(source.string());
    // Checks, listings and probes, as the language scene makes them over a minute.
    for (int i = 0; i < 20; ++i) {
      ra->check("sound/fr");
      listing(*ra);
      ra->refresh_reachable();
      for (int f = 0; f < 300; ++f) ra->step();
      ra->wait_idle();
    }
    EXPECT_FALSE(ra->source_reachable());
    EXPECT_EQ(log.of("it is not read again until it changes"), 1) << "read once, then remembered";
    // Mended: the next probe reads it again.
    write_source(source, {french(), german()});
    // The rewritten index is picked up by the same service: a remembered failure holds only for
    // the file as it was, and no restart is needed.
    ra->refresh_reachable();
    ra->wait_idle();
    EXPECT_TRUE(ra->source_reachable());
    EXPECT_EQ(listing(*ra), (std::vector<std::string>{"fr", "de"}));
  }
}

}  // namespace
