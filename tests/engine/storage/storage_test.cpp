#include "engine/storage/storage.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "scratch.hpp"

namespace fs = std::filesystem;
using storage_test::get;
using storage_test::put;
using storage_test::scratch;

namespace {

struct roots {
  explicit roots(const std::string& name) : dir(scratch(name)), assets(dir / "assets"), data(dir / "data") {
    fs::create_directories(assets);
  }
  engine::storage make() const { return engine::storage(assets, data); }
  fs::path dir, assets, data;
};

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Storage, RefusesPathsThatLeaveTheirRootWithALogLine) {
  roots r("escape");
  const engine::storage s = r.make();
  const std::string cases[] = {"/etc/passwd", "..", "../data/x", "a/../../x", "a/..", "images/../../x",
                               "a\\..\\x",    std::string("a\0b", 3), "fake\nlog line/../.."};
  for (const std::string& rel : cases) {
    storage_test::log_capture log;
    EXPECT_FALSE(s.data_path(rel)) << rel;
    EXPECT_FALSE(s.asset_path(rel)) << rel;
    EXPECT_FALSE(s.read_file(rel)) << rel;
    EXPECT_EQ(log.lines().size(), 3u) << rel;
    for (const auto& line : log.lines())
      EXPECT_EQ(line.find_first_of(std::string("\n\0", 2)), std::string::npos) << "the text went into the log raw";
  }
}

TEST(Storage, AcceptsPlainRelativePathsAndNormalisesThem) {
  roots r("plain");
  const engine::storage s = r.make();
  EXPECT_EQ(*s.data_path("images/cat/head.png"), r.data / "images/cat/head.png");
  EXPECT_EQ(*s.data_path("./a//b/"), r.data / "a/b");
  EXPECT_EQ(*s.data_path(""), r.data);
  EXPECT_EQ(*s.asset_path("a..b/c..."), r.assets / "a..b/c...");
}

TEST(Storage, RefusesASymlinkThatPointsOutOfTheRoot) {
  roots r("symlink");
  fs::create_directories(r.dir / "outside");
  put(r.dir / "outside/secret.txt", "secret");
  fs::create_directories(r.data);
  fs::create_directory_symlink(r.dir / "outside", r.data / "out");
  fs::create_directories(r.data / "real");
  fs::create_directory_symlink(r.data / "real", r.data / "alias");
  engine::storage s = r.make();
  storage_test::log_capture log;
  EXPECT_FALSE(s.read_file("out/secret.txt"));
  EXPECT_FALSE(s.write_file("out/new.txt", "x"));
  EXPECT_FALSE(fs::exists(r.dir / "outside/new.txt"));
  // A link that stays inside the root is an ordinary folder.
  EXPECT_TRUE(s.write_file("alias/in.txt", "in"));
  EXPECT_EQ(get(r.data / "real/in.txt"), "in");
}

TEST(Storage, ReadsWritableStorageFirstThenTheAssetTree) {
  roots r("order");
  put(r.assets / "both.txt", "asset");
  put(r.data / "both.txt", "data");
  put(r.assets / "asset_only.txt", "asset");
  put(r.data / "data_only.txt", "data");
  fs::create_directories(r.data / "folder.txt");  // a folder never hides the asset file of that name
  put(r.assets / "folder.txt", "asset");
  const engine::storage s = r.make();
  const struct {
    const char* rel;
    std::optional<std::string> want;
  } cases[] = {{"both.txt", "data"},
               {"asset_only.txt", "asset"},
               {"data_only.txt", "data"},
               {"folder.txt", "asset"},
               {"neither.txt", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(s.read_file(c.rel), c.want) << c.rel;
    EXPECT_EQ(s.exists(c.rel), c.want.has_value()) << c.rel;
  }
}

TEST(Storage, WritesAndRemovesOnlyInWritableStorage) {
  roots r("write");
  put(r.assets / "shared.txt", "asset");
  fs::create_directories(r.assets / "only_assets_dir");
  engine::storage s = r.make();
  ASSERT_TRUE(s.write_file("shared.txt", "mine"));
  EXPECT_EQ(get(r.assets / "shared.txt"), "asset");
  EXPECT_EQ(*s.read_file("shared.txt"), "mine");
  ASSERT_TRUE(s.remove("shared.txt"));
  EXPECT_EQ(*s.read_file("shared.txt"), "asset");
  EXPECT_TRUE(s.remove("shared.txt"));  // nothing left in writable storage; the asset stays
  EXPECT_TRUE(fs::exists(r.assets / "shared.txt"));

  EXPECT_TRUE(s.dir_exists("only_assets_dir"));
  EXPECT_FALSE(s.dir_exists("images/cat"));
  ASSERT_TRUE(s.write_file("images/cat/head.png", "png"));  // parents made on the way
  EXPECT_TRUE(s.dir_exists("images/cat"));
  EXPECT_TRUE(s.make_dirs("a/b/c"));
  EXPECT_TRUE(s.dir_exists("a/b/c"));
  ASSERT_TRUE(s.remove("images"));
  EXPECT_FALSE(s.dir_exists("images"));

  storage_test::log_capture log;
  EXPECT_FALSE(s.remove(""));  // never the whole storage
  EXPECT_TRUE(fs::exists(r.data / "a/b/c"));
  ASSERT_TRUE(s.write_file("file.txt", "f"));
  EXPECT_FALSE(s.make_dirs("file.txt/sub"));
  EXPECT_FALSE(s.write_file("a/b/c", "a file over a folder"));
  EXPECT_TRUE(s.dir_exists("a/b/c"));
}

TEST(Storage, BoundedReadRefusesALongerFile) {
  roots r("bounded");
  put(r.data / "big.bin", std::string(1000, 'x'));
  const engine::storage s = r.make();
  storage_test::log_capture log;
  EXPECT_FALSE(s.read_file("big.bin", 999));
  EXPECT_EQ(s.read_file("big.bin", 1000)->size(), 1000u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AtomicWrite, FailedRenameLeavesTheOldFileAndNoTemporary) {
  const fs::path dir = scratch("atomic_fail");
  fs::create_directories(dir / "target_is_a_folder");
  put(dir / "target_is_a_folder/keep", "x");
  storage_test::log_capture log;
  EXPECT_FALSE(engine::write_file_atomic(dir / "target_is_a_folder", "new"));
  EXPECT_FALSE(engine::write_file_atomic(dir / "target_is_a_folder/keep/under_a_file", "new"));
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"target_is_a_folder"});
  EXPECT_EQ(get(dir / "target_is_a_folder/keep"), "x");
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST(AtomicWrite, FullDiskLeavesTheOldFileWhole) {
  // The child may write only 4 KiB per file, as on a nearly full disk; the write of 64 KiB must fail cleanly.
  const fs::path dir = scratch("atomic_full");
  const std::string old_text = "the old content\n";
  put(dir / "setting.json", old_text);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    engine::log_set_stderr(false);
    _exit(engine::write_file_atomic(dir / "setting.json", std::string(65536, 'n')) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  EXPECT_EQ(get(dir / "setting.json"), old_text);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"setting.json"});
}

TEST(AtomicWrite, KilledWriterNeverLeavesATornFile) {
  const fs::path dir = scratch("atomic_kill");
  const size_t size = 1 << 20;
  const std::string old_text(size, 'o');
  put(dir / "big.bin", old_text);
  // Kills at many moments of the write cycle: while truncating, writing, flushing and renaming.
  for (int delay_us = 0; delay_us < 12000; delay_us += 400) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string fresh(size, 'n');
      for (;;) engine::write_file_atomic(dir / "big.bin", fresh);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string now = get(dir / "big.bin");
    ASSERT_EQ(now.size(), size) << "after " << delay_us << " us";
    EXPECT_TRUE(now == old_text || now == std::string(size, 'n')) << "torn after " << delay_us << " us";
  }
  // A killed writer leaves a hidden temporary, which reads ignore and the next write of that file sweeps away.
  engine::storage s(dir / "no_assets", dir);
  EXPECT_EQ(s.read_file("big.bin")->size(), size);
  put(dir / ".other.tmp-1-0", "not ours to sweep");
  ASSERT_TRUE(s.write_file("big.bin", "small"));
  EXPECT_EQ(*s.read_file("big.bin"), "small");
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{".other.tmp-1-0", "big.bin"}));
}

}  // namespace
