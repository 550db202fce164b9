// The services host: the small synchronous services and the callbacks they post.
#include "engine/services/host.hpp"

#include <gtest/gtest.h>

#include <mutex>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "support/full_disk.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using engine::services::host;
using engine::services::settings;
using namespace cz_test;

// The engine keeps no product data; the host is handed these as the game hands it its own.
constexpr const char* APP_KEY = "0a1b2c3d4";
constexpr const char* WEB_STORE = "https://store.test/apps/";

// Records every argument vector; answers with the status given for an address's scheme.
class fake_opener : public engine::services::url_opener {
 public:
  // argv[0] is the program and argv[1] the address. Locked because the host may run the opener on
  // another thread while the test goes on; tests call wait_idle before they look at the calls.
  int run(const std::vector<std::string>& argv) override {
    std::lock_guard lock(mutex);
    calls.push_back(argv);
    if (argv.size() > 1 && argv[1].rfind("market:", 0) == 0) return market_status;
    return 0;
  }
  // Returns a copy made under the lock, so the caller can compare it without holding anything.
  std::vector<std::vector<std::string>> taken() {
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<std::vector<std::string>> calls;
  int market_status = 0;
};

// Gives each test its own folders, storage, queue and log copy. A test copies base, changes what
// it needs and makes its hosts as locals, so they are gone before the storage and the queue they
// were given.
class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::log_set_stderr(false);
    // The sink may be called from other threads, hence the lock around log_lines.
    sink = engine::log_add_sink([this](engine::log_level, std::string_view line) {
      std::lock_guard lock(log_mutex);
      log_lines.emplace_back(line);
    });
    // The folder is named after the running test, so tests do not see each other's files.
    root = scratch_dir(std::string("host_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "assets");
    fs::create_directories(root / "packs");
    // A valid index without packs. NetworkState counts on this source: the host is online with it.
    write_bytes(root / "packs/index.json", R"({"version":1,"packs":{}})");
    st = std::make_unique<engine::storage>(root / "assets", root / "data");
    base.system = "desktop";
    base.default_pack_source = (root / "packs").string();
    base.opener = opener;
    // A fixed time lets the analytics lines be compared byte for byte.
    base.clock = [] { return 1766448000.0; };
    // Hides the environment of the machine that runs the tests; SystemLanguage puts its own in
    // place.
    base.getenv = [](const char*) { return std::nullopt; };
    base.package_name = "test.package";
    base.market_web_base = WEB_STORE;
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it must go before the fixture does.
    engine::log_remove_sink(sink);
    engine::log_set_stderr(true);
  }

  // Takes the settings by value, so moving them into the host leaves base as it was.
  std::unique_ptr<host> make(settings s) { return std::make_unique<host>(*st, queue, std::move(s)); }

  std::vector<std::string> log_copy() {
    std::lock_guard lock(log_mutex);
    return log_lines;
  }

  fs::path root;
  std::unique_ptr<engine::storage> st;
  engine::service_queue queue;
  std::shared_ptr<fake_opener> opener = std::make_shared<fake_opener>();
  settings base;
  int sink = 0;
  std::mutex log_mutex;
  std::vector<std::string> log_lines;
};

TEST_F(Host, UpdateAnswers) {
  // The setting, then the event the game hears; a setting that is not known is answered as
  // "Last_ver".
  const std::pair<const char*, const char*> rows[] = {
      {"Last_ver", "Last_ver"},
      {"Flexible_close", "Flexible_close"},
      {"Immediate_close", "Immediate_close"},
      {"nonsense", "Last_ver"},
  };
  for (const auto& [setting, answer] : rows) {
    settings s = base;
    s.update_answer = setting;
    auto h = make(s);
    // Drops anything posted while the host was made, so that only the answer to the call is
    // counted.
    queue.take_all();
    h->popUP_update(0);
    const auto recs = queue.take_all();
    ASSERT_EQ(recs.size(), 1u) << setting;
    EXPECT_EQ(recs[0].id(), "Update");
    EXPECT_EQ(recs[0].get_string("event"), answer) << setting;
  }
}

TEST_F(Host, ConsentMessagesAndTheAge) {
  // No age is stored yet, and that is what lets the age_gate message through. These rounds must
  // stay ahead of the IronSource_setAge calls, whose file later hosts read.
  for (const bool age_gate : {false, true}) {
    SCOPED_TRACE(age_gate ? "with age gate" : "without");
    settings s = base;
    s.age_gate = age_gate;
    auto h = make(s);
    queue.take_all();
    const std::string key(APP_KEY);
    h->IronSource_Init(key, 0);
    h->IronSource_Init(key, 0);  // a second start sends nothing more
    std::vector<std::string> actions;
    for (const auto& r : queue.take_all()) {
      EXPECT_EQ(r.id(), "iron_source");
      EXPECT_EQ(r.get_string("type"), "cmp");
      actions.push_back(r.get_string("action"));
    }
    if (age_gate) {
      EXPECT_EQ(actions, (std::vector<std::string>{"consent_get", "age_gate"}));
    } else {
      EXPECT_EQ(actions, (std::vector<std::string>{"consent_get"}));
    }
    // The key handed to IronSource_Init must not turn up in any log line.
    for (const std::string& line : log_copy()) EXPECT_EQ(line.find(key), std::string::npos) << line;
  }
  auto h = make(base);
  EXPECT_EQ(h->IronSource_readConsent(), "0");
  EXPECT_EQ(h->stored_age(), std::nullopt);
  h->IronSource_setAge(34);
  // The age is on disk as plain digits as soon as the call returns.
  EXPECT_EQ(read_bytes(root / "data" / host::AGE_FILE), "34");
  // A fresh host (the next run) still has it.
  EXPECT_EQ(make(base)->stored_age(), 34);
  // Ages out of range are ignored: neither -3 nor 400 replaces the 34.
  h->IronSource_setAge(-3);
  h->IronSource_setAge(400);
  EXPECT_EQ(h->stored_age(), 34);

  // Told the age once, the SDK does not ask for the gate in a later run, even when set to ask.
  settings asking = base;
  asking.age_gate = true;
  auto next_run = make(asking);
  queue.take_all();
  next_run->IronSource_Init(APP_KEY, 0);
  std::vector<std::string> actions;
  for (const auto& r : queue.take_all()) actions.push_back(r.get_string("action"));
  EXPECT_EQ(actions, (std::vector<std::string>{"consent_get"}));
}

TEST_F(Host, AnalyticsLinesAndRotation) {
  settings s = base;
  // Small enough for the events of this test to rotate the file. The first three lines take 204
  // bytes, so they are still together when compared.
  s.analytics_max_bytes = 1024;
  auto h = make(s);
  h->send_event("funnel", {"rm_menu", "enter", "0"});
  h->send_event("ads_counter", {"age_gate", "adult", true});
  h->send_event("new_session");
  const fs::path file = root / "data" / engine::services::analytics::FILE_NAME;
  EXPECT_EQ(read_bytes(file),
            "{\"time\":1766448000.0,\"name\":\"funnel\",\"values\":[\"rm_menu\",\"enter\",\"0\"]}\n"
            "{\"time\":1766448000.0,\"name\":\"ads_counter\",\"values\":[\"age_gate\",\"adult\",true]}\n"
            "{\"time\":1766448000.0,\"name\":\"new_session\",\"values\":[]}\n");
  // size_t, double and long in one event: each is written as a JSON number, and the whole ones get
  // no decimal point.
  const std::vector<int> counted(3);
  h->send_event("sizes", {counted.size(), 2.5, -1L});
  EXPECT_NE(read_bytes(root / "data" / engine::services::analytics::FILE_NAME).find("\"values\":[3,2.5,-1]"),
            std::string::npos);
  // These lines are 52 or 53 bytes, 2110 in all. That is more than two files of 1024 bytes can
  // hold, so the file is rotated more than once and the oldest lines are gone.
  for (int i = 0; i < 40; ++i) h->send_event("session", {i});
  const fs::path old = root / "data" / engine::services::analytics::OLD_FILE_NAME;
  ASSERT_TRUE(fs::exists(old));
  EXPECT_LE(fs::file_size(file), 1024u);
  EXPECT_LE(fs::file_size(old), 1024u);
  // Both generations together hold whole lines only, the newest last.
  const std::string newest = read_bytes(file);
  EXPECT_EQ(newest.back(), '\n');
  // The last event must be in the current file, not in the old one.
  EXPECT_NE(newest.find("\"values\":[39]"), std::string::npos);
}

TEST_F(Host, AnalyticsWriteFailureIsLoggedOnce) {
  auto h = make(base);
  // A folder where the file should be: every append fails.
  fs::create_directories(root / "data" / engine::services::analytics::FILE_NAME);
  // Five failing appends, but a single warning: a disk that stays unwritable must not flood the
  // log.
  for (int i = 0; i < 5; ++i) h->send_event("session");
  int warnings = 0;
  for (const std::string& line : log_copy()) warnings += line.find("analytics: cannot write") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// Every line of the file, each of which must be a whole JSON object.
std::vector<nlohmann::json> event_lines(const std::string& text) {
  std::vector<nlohmann::json> out;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // With exceptions turned off, a bad line comes back as a discarded value, so the test can name
    // it and go on to the next.
    out.push_back(nlohmann::json::parse(line, nullptr, false));
    EXPECT_FALSE(out.back().is_discarded()) << "not JSON: " << line;
    // The loop has to stop here: npos + 1 wraps to 0, and it would start over from the first line.
    if (end == std::string::npos) {
      ADD_FAILURE() << "the file does not end with a newline";
      break;
    }
    start = end + 1;
  }
  return out;
}

TEST_F(Host, AnalyticsEventsStartOnTheirOwnLineAfterATornTail) {
  const fs::path file = root / "data" / engine::services::analytics::FILE_NAME;
  const std::string whole = "{\"time\":1.0,\"name\":\"session\",\"values\":[]}\n";
  // What earlier runs can leave: a line cut mid-way, or a file that is nothing but a torn line.
  for (const std::string& damaged : {whole + whole + "{\"time\":2.0,\"name\":\"fun", std::string("{\"ti")}) {
    SCOPED_TRACE(damaged);
    // Written before the host is made, as a new run would find it.
    write_bytes(file, damaged);
    auto h = make(base);
    h->send_event("new_session");
    h->send_event("session");
    const auto lines = event_lines(read_bytes(file));
    ASSERT_GE(lines.size(), 2u);
    // The two whole lines of the first case survive beside the two new ones, which makes 4; the
    // second case keeps only the new 2. The torn piece is in neither, since event_lines would
    // report it as not JSON. The length only tells the cases apart.
    EXPECT_EQ(lines.size(), damaged.size() > 10 ? 4u : 2u);
    EXPECT_EQ(lines[lines.size() - 2]["name"], "new_session");
    EXPECT_EQ(lines.back()["name"], "session");
  }
}

TEST_F(Host, AnalyticsOnAFullDiskKeepsWholeLines) {
  const fs::path file = root / "data" / engine::services::analytics::FILE_NAME;
  auto h = make(base);
  h->send_event("new_session");
  // The limit is set from the real size, so exactly 10 more bytes fit, far less than a line.
  const uint64_t size = fs::file_size(file);
  {
    // Room for a few bytes only: the next line is cut short by the disk, and the one after fails outright.
    cz_test::full_disk disk(size + 10);
    ASSERT_TRUE(disk.ok());
    h->send_event("funnel", {"rm_menu", "enter", "0"});
    h->send_event("session");
  }
  // There is room again. The beginning of the "funnel" line must not be left in front of this one,
  // so the file holds the first and the last event; the two sent while the disk was full are lost.
  h->send_event("10_counter", {"rm_menu"});
  const auto lines = event_lines(read_bytes(file));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "new_session");
  EXPECT_EQ(lines[1]["name"], "10_counter");
}

TEST_F(Host, OpenerArgumentVectors) {
  auto h = make(base);
  opener->market_status = 3;  // no handler for market:
  h->open_url("https://maker.test/privacy");
  // Waiting after each address fixes the order of the calls, and lets a retry finish before the
  // next address is opened.
  h->wait_idle();
  // Handled in two calls: the opener answers 3 for the market address, so the host tries the same
  // page at the web store.
  h->open_url(std::string("market://details?id=") + std::string(h->package_name()));
  h->wait_idle();
  // Refused: never reaches the opener.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "-x https://a", "https://a b", "https://a\n",
                          "", "/usr/bin/xterm"}) {
    h->open_url(bad);
  }
  // Gives an address that was wrongly let through the time to reach the opener, where the
  // comparison would show it.
  h->wait_idle();
  const std::vector<std::vector<std::string>> expected = {
      {"xdg-open", "https://maker.test/privacy"},
      {"xdg-open", "market://details?id=test.package"},
      {"xdg-open", "https://store.test/apps/details?id=test.package"},
  };
  EXPECT_EQ(opener->taken(), expected);
  // Every address opened is in the log.
  const auto lines = log_copy();
  // Covers the web store address too, which the host made itself.
  for (const auto& argv : expected) {
    bool logged = false;
    for (const std::string& l : lines) logged |= l.find(argv[1]) != std::string::npos;
    EXPECT_TRUE(logged) << argv[1];
  }
}

TEST_F(Host, MarketWithAHandlerOpensOnce) {
  auto h = make(base);
  h->open_url("market://details?id=test.package");
  h->wait_idle();
  // The fake answers 0 unless told otherwise, so there is no reason to try the web store.
  EXPECT_EQ(opener->taken().size(), 1u);
}

TEST_F(Host, MarketWithoutAWebStoreIsNotRetried) {
  settings s = base;
  s.market_web_base.clear();
  auto h = make(s);
  // The same failure as in OpenerArgumentVectors, but with no web address to turn to the first
  // call stays the only one.
  opener->market_status = 3;
  h->open_url("market://dev?id=123");
  h->wait_idle();
  EXPECT_EQ(opener->taken(), (std::vector<std::vector<std::string>>{{"xdg-open", "market://dev?id=123"}}));
}

TEST_F(Host, SystemLanguage) {
  // The language set by the user, the environment, and the code expected from them. A usable flag
  // wins, LANGUAGE and LC_ALL each go before LANG, and C and POSIX are passed over: "C:fr" gives
  // "fr". Region, encoding and case are dropped, so "ES_es" gives "es". With nothing usable the
  // answer is "en"; the flag "english" is not a code, so LANG decides there.
  struct row {
    const char* flag;
    std::map<std::string, std::string> env;
    const char* expected;
  };
  const row rows[] = {
      {"ru", {{"LANG", "de_DE.UTF-8"}}, "ru"},
      {"", {{"LANG", "de_DE.UTF-8"}}, "de"},
      {"", {{"LANGUAGE", "pt_BR:en"}, {"LANG", "de_DE"}}, "pt"},
      {"", {{"LANGUAGE", "C:fr"}}, "fr"},
      {"", {{"LC_ALL", "C.UTF-8"}, {"LC_MESSAGES", "POSIX"}, {"LANG", "ES_es"}}, "es"},
      {"", {{"LC_ALL", "it_IT@euro"}, {"LANG", "de_DE"}}, "it"},
      {"", {{"LANG", "C"}}, "en"},
      {"", {}, "en"},
      {"english", {{"LANG", "pl_PL"}}, "pl"},
  };
  for (const row& r : rows) {
    settings s = base;
    s.lang = r.flag;
    const auto env = r.env;
    // The lambda owns a copy of the map, so it does not depend on the row when the host calls it.
    s.getenv = [env](const char* name) -> std::optional<std::string> {
      const auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(make(s)->system_language(), r.expected) << r.flag << " " << (r.env.empty() ? "" : r.env.begin()->second);
  }
}

TEST_F(Host, AssetsCopyOnlyOnAndroid) {
  for (const char* kind : {"android", "ios", "desktop"}) {
    settings s = base;
    s.system = kind;
    auto h = make(s);
    EXPECT_STREQ(h->os_kind_name(), kind);
    int copies = 0;
    // The message is already in the queue when the host has been made; no step is needed.
    for (const auto& r : queue.take_all()) copies += r.id() == "assets_copy";
    EXPECT_EQ(copies, std::string(kind) == "android" ? 1 : 0) << kind;
  }
  // An unreadable asset tree never says the copy is done.
  engine::storage missing(root / "no-assets", root / "data");
  settings s = base;
  s.system = "android";
  // Made directly, because make() would hand it the fixture's storage, whose assets folder exists.
  host h(missing, queue, s);
  EXPECT_TRUE(queue.take_all().empty());
}

TEST_F(Host, ToastCountsDownAboutTwoSeconds) {
  settings s = base;
  s.fps = 30;
  auto h = make(s);
  h->push_toast("Check your network connection");
  EXPECT_EQ(h->toast_text(), "Check your network connection");
  // Two seconds at 30 frames each. The text still shows after 59 steps and is gone with the 60th.
  EXPECT_EQ(h->toast_frames_left(), 60);
  for (int f = 0; f < 59; ++f) h->step();
  EXPECT_EQ(h->toast_text(), "Check your network connection");
  h->step();
  EXPECT_EQ(h->toast_text(), "");
}

TEST_F(Host, MessageReachesTheScreenOnlyOnDesktop) {
  for (const char* kind : {"desktop", "android"}) {
    settings s = base;
    s.system = kind;
    auto h = make(s);
    h->show_message("sprite load error: UI/missing.png");
    const auto m = h->take_screen_message();
    EXPECT_EQ(m.has_value(), std::string(kind) == "desktop") << kind;
    // Taking the message removes it, so a second call finds nothing on either system.
    EXPECT_EQ(h->take_screen_message(), std::nullopt);
  }
  // Looks through the lines of both rounds together, so one match is enough.
  bool logged = false;
  for (const std::string& l : log_copy()) logged |= l.find("sprite load error: UI/missing.png") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Host, NetworkState) {
  EXPECT_TRUE(make(base)->network_online());
  settings off = base;
  // The setting wins even though the default source is there.
  off.offline = true;
  EXPECT_FALSE(make(off)->network_online());
  settings gone = base;
  // A pack source that does not exist counts as no network.
  gone.pack_source = (root / "nowhere").string();
  EXPECT_FALSE(make(gone)->network_online());
}

TEST_F(Host, PowerSavingSwitch) {
  auto h = make(base);
  EXPECT_TRUE(h->power_saving());
  h->set_power_saving(false);
  EXPECT_FALSE(h->power_saving());
}

}  // namespace

namespace {

TEST_F(Host, SettledFramesGiveTheSameAnswersAtTheSameFrame) {
  // One small pack in the default source; the config file beside it.
  write_source(root / "packs", {{"sound/fr", 1, {{"a.ogg", filler(70000, 9)}}}});
  write_bytes(root / "config.json", R"({"inter_gym": 4})");
  settings s = base;
  // With this set, step() returns only when the work under way is finished and its messages are
  // posted, so the test needs no waiting and no sleep.
  s.settle_each_frame = true;
  s.remote_config_source = (root / "config.json").string();
  auto h = make(s);
  // Names and values take turns in this string. The source has only inter_gym, and its 4 is what
  // the host returns after the step.
  h->RemoteConfig_init("inter_kitchen;0;inter_gym;0;inter_attic;0");
  // The call only reports that the download has begun; the pack is ready after the step.
  ASSERT_EQ(h->remote_assets_download("sound/fr"), R"({"r":"start"})");
  h->step();
  std::vector<std::string> seen;
  for (const auto& r : queue.take_all()) seen.push_back(r.id() + ":" + r.get_string("status"));
  // All within the one frame: progress, the end of the download, then the configuration's answer.
  ASSERT_GE(seen.size(), 3u);
  // All but the last two records are progress. Written as i + 2 < size() so that nothing is
  // subtracted from an unsigned size.
  for (size_t i = 0; i + 2 < seen.size(); ++i) EXPECT_EQ(seen[i], "remote_assets:download");
  EXPECT_EQ(seen[seen.size() - 2], "remote_assets:complete");
  // Nothing follows the colon because this record has no status text.
  EXPECT_EQ(seen.back(), "remote_config:");
  EXPECT_EQ(h->RemoteConfig_getDouble("inter_gym"), 4.0);
  EXPECT_EQ(h->remote_assets_check("sound/fr"), R"({"r":"ready"})");
}

TEST_F(Host, ResumeMessage) {
  auto h = make(base);
  // The queue is not emptied first: a desktop host posts nothing while it is made, so the one
  // record must come from this call.
  h->app_resumed();
  const auto recs = queue.take_all();
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].id(), "afterResume");
}

}  // namespace

namespace {

TEST(SystemOpener, ArgumentsReachTheProgramVerbatim) {
  engine::services::system_opener opener;
  // The address is one argv element: shell syntax inside it is never run, only compared.
  const std::string tricky = "https://a.example/?q=1;touch /tmp/cz_never&x=$(id)|`id`";
  // After the script, "sh" becomes $0 and the address $1. The script holds the same text in single
  // quotes, where the shell leaves it alone, so the exit status is 0 only if the argument arrived
  // unchanged.
  EXPECT_EQ(opener.run({"sh", "-c", "test \"$1\" = '" + tricky + "'", "sh", tricky}), 0);
  // The program's own exit status comes back as it is.
  EXPECT_EQ(opener.run({"sh", "-c", "exit 3"}), 3);
  // A program that cannot be started gives -1, as does an empty argument list; no exit status can
  // be mistaken for it.
  EXPECT_EQ(opener.run({"/nonexistent/cz-opener"}), -1);
  EXPECT_EQ(opener.run({}), -1);
}

}  // namespace
