// The game killed (SIGKILL) at random moments while a child colours the bear, and started again on the same
// data folder each time. After every kill, every file of the folder must read back whole: the four stores
// (which the first start must have written) decode, every PNG decodes, the placement ini reads back exactly as
// written, no file seen before has gone missing, and no temporary is left that a later write would not sweep.
// A last run without a kill must start, play the whole script and end normally.
// The build's own crayonzoo runs headless (CZ_BINARY_DIR/crayonzoo). CZ_KILL_ROUNDS sets the number of kills
// (scripts/kill-test 200 for the long run; the suite runs 10); CZ_KILL_SEED changes the fixed seed.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "engine/storage/store.hpp"
#include "game/build_settings.hpp"
#include "game/shell/stores.hpp"
#include "support/game_harness.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path GAME = fs::path(CZ_BINARY_DIR) / "crayonzoo";
const fs::path SCRIPT = fs::path(CZ_SOURCE_DIR) / "tests/scenarios/restart_colouring.script";
// The uninterrupted run ends here, with three parts committed and the fourth being painted.
constexpr long LAST_FRAME = 1100;
const char* const STORES[] = {game::SETTING_FILE, game::METRICA_FILE, game::UPD_FILE, game::VISITING_FILE};
const char* const PLACEMENT = "coloring_animal/attachment_rotation.ini";

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The colouring script with the taps this start needs first: every third start offers the rating until it is
// answered (its cross at world 812, 140 closes it), and a bear painted in part opens the choice whose crayon
// button (world 332, 284) goes on colouring. Without the offer the cross's spot opens the fox, so each tap
// is added only when it is due.
fs::path script_for(const fs::path& data, const fs::path& dir) {
  const engine::storage store("/nonexistent-assets", data);
  const auto setting = engine::kv_load(store, game::SETTING_FILE, game::build_settings::STORE_KEY);
  const double run = setting ? engine::kv_number(*setting, "run", 0) + 1 : 1;
  const bool rated = setting && engine::kv_number(*setting, "rate", 0) != 0;
  std::error_code ec;
  const bool painted = fs::is_directory(data / "images/bear", ec) && !fs::is_empty(data / "images/bear", ec);
  std::string text = read_all(SCRIPT);
  if (static_cast<long>(run) % 3 == 0 && !rated) text += "260 down 0 812 140\n263 up 0\n";
  if (painted) text += "350 down 0 332 284\n353 up 0\n";
  const fs::path file = dir / "colouring.script";
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

// Starts the game headless on `data`; frames < 0 runs the script with no end (until killed).
pid_t start_game(const fs::path& data, long frames, const fs::path& log) {
  const fs::path script = script_for(data, log.parent_path());
  std::vector<std::string> args = {GAME.string(), "--headless",  "--system",   "desktop",
                                   "--window",    "1280x720",    "--data-dir", data.string(),
                                   "--assets",    CZ_ASSETS_DIR, "--script",   script.string(),
                                   "--seed",      "7",           "--now",      "2026-12-23T10:00:00",
                                   "--offline"};
  if (frames >= 0) {
    args.push_back("--frames");
    args.push_back(std::to_string(frames));
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child's output goes to a log file, so the test's own output stays readable.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(GAME.c_str(), argv.data());
    ::_exit(127);
  }
  return pid;
}

bool all_stores_exist(const fs::path& data) {
  for (const char* st : STORES)
    if (!fs::exists(data / st)) return false;
  return true;
}

// A temporary of storage's atomic writes: ".NAME.tmp-PID-N" beside NAME. The next write of NAME removes it
// once its writer is gone, so one per file may be left by a kill, never more.
bool storage_temporary(const std::string& name, std::string& target) {
  const auto at = name.find(".tmp-");
  if (name.empty() || name[0] != '.' || at == std::string::npos) return false;
  target = name.substr(1, at - 1);
  return true;
}

struct data_check {
  std::set<std::string> seen_files;                       // every game file met so far, relative
  std::set<std::pair<std::string, std::string>> placed;   // every placement entry met so far

  // Checks the folder as it is now; every failure is reported with what is wrong.
  void check(const fs::path& data, int round) {
    const engine::storage store("/nonexistent-assets", data);
    std::set<std::string> now;
    std::map<std::string, int> temporaries;
    for (const auto& e : fs::recursive_directory_iterator(data)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), data).string();
      const std::string name = e.path().filename().string();
      std::string target;
      if (storage_temporary(name, target)) {
        EXPECT_LE(++temporaries[(e.path().parent_path() / target).string()], 1)
            << "round " << round << ": temporaries pile up beside " << target;
        continue;
      }
      EXPECT_EQ(name.find(".tmp"), std::string::npos)
          << "round " << round << ": " << rel << " is a temporary nothing sweeps";
      now.insert(rel);
      if (e.path().extension() == ".png") {
        const std::string bytes = read_all(e.path());
        engine::gfx::pixmap img;
        EXPECT_TRUE(engine::gfx::png_decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img,
                                            rel.c_str()) &&
                    !img.empty())
            << "round " << round << ": " << rel << " does not decode";
      }
    }
    for (const char* s : STORES) {
      if (now.count(s)) {
        EXPECT_TRUE(engine::kv_load(store, s, game::build_settings::STORE_KEY))
            << "round " << round << ": store " << s << " is torn";
      }
    }
    if (now.count(PLACEMENT)) {
      const std::string text = read_all(data / PLACEMENT);
      const engine::ini doc = engine::ini::parse(text);
      // The game writes the file from a parsed document, so a whole file reads back to the same text.
      EXPECT_EQ(doc.skipped_lines(), 0u) << "round " << round << ": " << PLACEMENT << " has a broken line";
      EXPECT_EQ(doc.to_text(), text) << "round " << round << ": " << PLACEMENT << " is not whole";
      std::set<std::pair<std::string, std::string>> entries;
      for (const auto& sec : doc.sections())
        for (const auto& en : sec.entries) entries.insert({sec.name, en.key});
      for (const auto& p : placed)
        EXPECT_TRUE(entries.count(p)) << "round " << round << ": placement [" << p.first << "] " << p.second
                                      << " has gone";
      placed.insert(entries.begin(), entries.end());
    }
    for (const auto& f : seen_files)
      EXPECT_TRUE(now.count(f)) << "round " << round << ": " << f << " was there before and is missing now";
    seen_files.insert(now.begin(), now.end());
  }
};

TEST(RestartScenario, KilledAtRandomWhileColouringEveryFileReadsBackWhole) {
  if (!fs::exists(GAME)) GTEST_SKIP() << GAME << " is not built (build the crayonzoo target)";
  ASSERT_TRUE(fs::exists(SCRIPT));
  const long rounds = env_number("CZ_KILL_ROUNDS", 10);
  std::mt19937 rng(static_cast<unsigned>(env_number("CZ_KILL_SEED", 20261223)));
  // From the first frames (stores written at start) to well into the colouring, where parts are saved.
  std::uniform_int_distribution<int> delay_ms(static_cast<int>(env_number("CZ_KILL_MIN_MS", 200)),
                                              static_cast<int>(env_number("CZ_KILL_MAX_MS", 30000)));
  const fs::path data = test_support::scratch_dir("restart-data");
  const fs::path log = test_support::scratch_dir("restart-log") / "game.log";
  data_check checker;

  for (int round = 1; round <= rounds; ++round) {
    const int ms = delay_ms(rng);
    const pid_t pid = start_game(data, -1, log);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The first kill waits for the stores the boot writes, so that every later round checks stores that exist
    // (a game that never writes them fails here instead of passing every round).
    for (int waited = 0; round == 1 && !all_stores_exist(data) && waited < 60000; waited += 50)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A game that died by itself before the kill is a fault of its own.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the game ended before the kill at " << ms << " ms; see " << log;
    checker.check(data, round);
    if (round == 1) {
      for (const char* st : STORES) EXPECT_TRUE(fs::exists(data / st)) << "the boot wrote no " << st;
    }
    if (::testing::Test::HasFailure()) FAIL() << "round " << round << " (kill after " << ms << " ms)";
  }

  // The child's work survives and the game still plays the whole script to its end.
  const pid_t pid = start_game(data, LAST_FRAME, log);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run after the kills failed; see " << log;
  checker.check(data, static_cast<int>(rounds) + 1);
  for (const char* st : STORES) EXPECT_TRUE(fs::exists(data / st)) << st << " after the whole run";
  int saved_parts = 0;
  for (const auto& e : fs::directory_iterator(data / "images" / "bear"))
    saved_parts += e.path().filename().string().rfind("preview_", 0) == 0;
  EXPECT_GE(saved_parts, 3) << "the script colours and commits the bear's parts";
}

}  // namespace
