/*
 * Exercises file storage over two roots: a writable data folder that is read first and an asset
 * tree that is read second and never written. Path checks come before any access, so most tests
 * pair a refusal with a look at the disk and at the captured log. The atomic write tests use
 * forked children that are limited or killed in the middle of a write, then check from the parent
 * that the old or the new file is whole. Group writes must take effect together or leave
 * everything as it was.
 */
#include "engine/storage/storage.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "scratch.hpp"
#include "support/full_disk.hpp"
#include "support/unprivileged.hpp"

namespace fs = std::filesystem;
using storage_test::get;
using storage_test::put;
using storage_test::scratch;

namespace {

// A scratch folder with its two roots. The members are initialised in the order they are declared,
// so dir has to stay first because the others are built from it. The data folder is not created
// here; a test or the storage makes it when needed.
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
  // The directory iterator promises no order, so the names are sorted before they are compared.
  // Hidden files are listed too, which is how leftover temporaries are found.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Storage, RefusesPathsThatLeaveTheirRootWithALogLine) {
  roots r("escape");
  const engine::storage s = r.make();
  // Even "a/..", which resolves to the root itself, is refused, as are backslash forms. The zero
  // byte needs the explicit length of 3, or the string would end at "a".
  const std::string cases[] = {"/etc/passwd", "..", "../data/x", "a/../../x", "a/..", "images/../../x",
                               "a\\..\\x",    std::string("a\0b", 3), "fake\nlog line/../.."};
  for (const std::string& rel : cases) {
    storage_test::log_capture log;
    EXPECT_FALSE(s.data_path(rel)) << rel;
    EXPECT_FALSE(s.asset_path(rel)) << rel;
    EXPECT_FALSE(s.read_file(rel)) << rel;
    // One line for each of the three calls above; the capture is made anew per case, so the count
    // starts at zero.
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
  // Dots inside a name are ordinary characters; what gets refused is a whole part equal to "..".
  EXPECT_EQ(*s.asset_path("a..b/c..."), r.assets / "a..b/c...");
}

TEST(Storage, RefusesASymlinkThatPointsOutOfTheRoot) {
  roots r("symlink");
  fs::create_directories(r.dir / "outside");
  put(r.dir / "outside/secret.txt", "secret");
  fs::create_directories(r.data);
  fs::create_directory_symlink(r.dir / "outside", r.data / "out");
  fs::create_directories(r.data / "real");
  // This link leads to another folder within the data root, so the test can show that links are
  // judged by where they lead and not forbidden as such.
  fs::create_directory_symlink(r.data / "real", r.data / "alias");
  engine::storage s = r.make();
  storage_test::log_capture log;
  EXPECT_FALSE(s.read_file("out/secret.txt"));
  EXPECT_FALSE(s.write_file("out/new.txt", "x"));
  // The refused write must not have reached the folder behind the link, whatever it returned.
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
    // exists() has to agree with read_file(), including for the folder that shares its name with
    // an asset.
    EXPECT_EQ(s.exists(c.rel), c.want.has_value()) << c.rel;
  }
}

TEST(Storage, WritesAndRemovesOnlyInWritableStorage) {
  roots r("write");
  put(r.assets / "shared.txt", "asset");
  fs::create_directories(r.assets / "only_assets_dir");
  engine::storage s = r.make();
  // The written copy hides the asset of the same name without changing it, and removing the copy
  // brings the asset back into view.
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
  // The empty path is valid for data_path(), where it means the root, so remove() has to refuse it
  // on its own.
  EXPECT_FALSE(s.remove(""));  // never the whole storage
  EXPECT_TRUE(fs::exists(r.data / "a/b/c"));
  // A file in the place of a parent folder stops make_dirs, and a folder in the place of the
  // target stops write_file; neither may be replaced.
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
  // The limit is inclusive: 1000 bytes are refused at 999 and read at 1000. The one log line
  // belongs to the refusal.
  EXPECT_FALSE(s.read_file("big.bin", 999));
  EXPECT_EQ(s.read_file("big.bin", 1000)->size(), 1000u);
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST(AtomicWrite, FailedRenameLeavesTheOldFileAndNoTemporary) {
  const fs::path dir = scratch("atomic_fail");
  fs::create_directories(dir / "target_is_a_folder");
  put(dir / "target_is_a_folder/keep", "x");
  storage_test::log_capture log;
  // A file cannot be renamed over a folder, so this write fails at its last step and has to clean
  // up its temporary. The next one has a plain file as its parent and cannot place a temporary
  // there at all.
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
  // The size limit holds for the whole process and cannot be raised again without privilege, so it
  // is set in a child and the test process stays unlimited.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills a process that writes past its limit. When it is ignored, the
    // write returns an error instead, which is the path under test.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    engine::log_set_stderr(false);
    // _exit leaves without running the parent's cleanup a second time. The status is turned round:
    // 0 means that the write failed as it should.
    _exit(engine::write_file_atomic(dir / "setting.json", std::string(65536, 'n')) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status to read, so this is settled first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write reported success";
  EXPECT_EQ(get(dir / "setting.json"), old_text);
  EXPECT_EQ(files_in(dir), std::vector<std::string>{"setting.json"});
}

TEST(AtomicWrite, KilledWriterNeverLeavesATornFile) {
  const fs::path dir = scratch("atomic_kill");
  // A megabyte makes a write long enough for the kills to land inside it. The delays run from 0 to
  // 11600 microseconds in steps of 400, which makes 30 rounds.
  const size_t size = 1 << 20;
  const std::string old_text(size, 'o');
  put(dir / "big.bin", old_text);
  // Kills at many moments of the write cycle: while truncating, writing, flushing and renaming.
  for (int delay_us = 0; delay_us < 12000; delay_us += 400) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string fresh(size, 'n');
      // The child never leaves this loop and ends by the kill below, so it cannot run on into the
      // rest of the test.
      for (;;) engine::write_file_atomic(dir / "big.bin", fresh);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    kill(pid, SIGKILL);
    // Waiting makes sure the writer is gone before the file is read, and leaves no zombie behind.
    waitpid(pid, nullptr, 0);
    const std::string now = get(dir / "big.bin");
    ASSERT_EQ(now.size(), size) << "after " << delay_us << " us";
    // Once a child has finished one write, later rounds start from the new content, so either text
    // is right as long as it is whole.
    EXPECT_TRUE(now == old_text || now == std::string(size, 'n')) << "torn after " << delay_us << " us";
  }
  // A killed writer leaves a hidden temporary, which reads ignore and the next write of that file sweeps away.
  engine::storage s(dir / "no_assets", dir);
  EXPECT_EQ(s.read_file("big.bin")->size(), size);
  // This temporary belongs to another file name. It must survive the write of big.bin, while those
  // left by the killed writers for big.bin must go.
  put(dir / ".other.tmp-1-0", "not ours to sweep");
  ASSERT_TRUE(s.write_file("big.bin", "small"));
  EXPECT_EQ(*s.read_file("big.bin"), "small");
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{".other.tmp-1-0", "big.bin"}));
}

// Files of writable storage that are not hidden (temporaries and kept links are hidden), with their bytes.
std::map<std::string, std::string> visible_files(const fs::path& dir) {
  std::map<std::string, std::string> out;
  // Folders are left out, and keys are relative to dir, so two snapshots compare by path and
  // content.
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = get(e.path());
  return out;
}

TEST(WriteTogether, AllOrNothing) {
  // Against the limit of 5000 bytes, 100 bytes fit and 20000 do not, so the failure comes from the
  // big file alone.
  const std::string small(100, 's'), big(20000, 'b');
  struct together_case {
    const char* name;
    std::function<void(const fs::path& data)> spoil;  // what goes wrong, or nothing
    uint64_t disk_limit;                               // 0: room enough
    bool written;
  };
  const std::vector<together_case> cases = {
      {"room enough", nullptr, 0, true},
      {"full disk: the small files fit, the big one does not", nullptr, 5000, false},
      {"the last one cannot be renamed into place",
       [](const fs::path& data) { fs::create_directories(data / "images/seal/preview_body.png/in_the_way"); }, 0,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is named by the case's index, since the case names are sentences with spaces and
    // colons.
    roots r(std::string("together_") + std::to_string(&c - cases.data()));
    engine::storage s = r.make();
    // Two of the three targets exist beforehand and preview_body.png does not, so undoing a failed
    // write has to bring back old content for some files and leave no new one.
    put(r.data / "images/seal/body.png", "old paint");
    put(r.data / "coloring_animal/attachment_rotation.ini", "[seal]\npreview_body = 0\n");
    if (c.spoil) c.spoil(r.data);
    // Taken after the spoiling step, so that whatever it put there counts as part of the state to
    // keep.
    const auto before = visible_files(r.data);
    storage_test::log_capture log;
    bool ok = false;
    {
      // The block ends the simulated full disk before the checks run. With a limit of 0 it is
      // never set up.
      std::optional<cz_test::full_disk> disk;
      if (c.disk_limit) disk.emplace(c.disk_limit);
      // The file that fails comes last in the list, when the other two may already have been
      // handled.
      ok = s.write_files_together({{"images/seal/body.png", small},
                                   {"coloring_animal/attachment_rotation.ini", small},
                                   {"images/seal/preview_body.png", big}});
    }
    EXPECT_EQ(ok, c.written);
    if (c.written) {
      EXPECT_EQ(get(r.data / "images/seal/body.png"), small);
      EXPECT_EQ(get(r.data / "coloring_animal/attachment_rotation.ini"), small);
      EXPECT_EQ(get(r.data / "images/seal/preview_body.png"), big);
    } else {
      EXPECT_EQ(visible_files(r.data), before) << "a failure changes nothing";
      EXPECT_FALSE(log.lines().empty());
    }
    // No temporary and no kept link is left behind either way.
    for (const auto& e : fs::recursive_directory_iterator(r.data))
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  }
}

TEST(Storage, ReadsTellMissingFromUnreadableAndKeepAsideNeverReplaces) {
  roots r("checked_reads");
  engine::storage s = r.make();
  using state = engine::read_outcome::state;
  EXPECT_EQ(s.read_file_checked("nothing.json", 100).what, state::missing);
  put(r.data / "a.json", "abc");
  const auto a = s.read_file_checked("a.json", 100);
  EXPECT_EQ(a.what, state::ok);
  EXPECT_EQ(a.bytes, "abc");
  storage_test::log_capture log;
  const auto too_long = s.read_file_checked("a.json", 2);
  EXPECT_EQ(too_long.what, state::unreadable);
  EXPECT_EQ(too_long.why, "longer than 2 bytes");
  fs::create_directories(r.data / "folder.json");
  EXPECT_EQ(s.read_file_checked("folder.json", 100).what, state::unreadable);
  // A plain open of a FIFO for reading blocks until someone opens it for writing. Nobody does
  // here, so a read without protection against that would hang the test.
  ASSERT_EQ(::mkfifo((r.data / "fifo.json").c_str(), 0644), 0);
  EXPECT_EQ(s.read_file_checked("fifo.json", 100).what, state::unreadable) << "and it did not wait for a writer";

  EXPECT_EQ(s.keep_aside("a.json"), "a.json.damaged");
  // New content under the old name shows that the second call picks a fresh name, ending in -2,
  // and leaves the first kept copy alone.
  put(r.data / "a.json", "def");
  EXPECT_EQ(s.keep_aside("a.json"), "a.json.damaged-2");
  EXPECT_EQ(get(r.data / "a.json.damaged"), "abc");
  EXPECT_EQ(get(r.data / "a.json.damaged-2"), "def");
  EXPECT_EQ(get(r.data / "a.json"), "def") << "the original stays until the caller replaces it";
}

TEST(Storage, AFolderWithoutPermissionIsReportedAsSuch) {
  roots r("no_permission");
  // The outer folders are opened to everyone, so that the unprivileged user gets as far as the two
  // closed entries and is refused there, not earlier.
  fs::permissions(r.dir, fs::perms::all);
  put(r.data / "images/bear/head.png", "paint");
  put(r.data / "setting.json", "settings");
  fs::permissions(r.data, fs::perms::all);
  fs::permissions(r.data / "images", fs::perms::none);
  fs::permissions(r.data / "setting.json", fs::perms::none);
  engine::storage s = r.make();
  storage_test::log_capture log;
  {
    // File permissions do not hold back root, so the reads run as an unprivileged user for the
    // length of this block, after all the files have been set up.
    cz_test::unprivileged user;
    if (!user.ok()) GTEST_SKIP() << "cannot act as an unprivileged user";
    EXPECT_FALSE(s.read_file("images/bear/head.png"));
    const auto settings = s.read_file_checked("setting.json", 100);
    EXPECT_EQ(settings.what, engine::read_outcome::state::unreadable);
    EXPECT_EQ(settings.why, "Permission denied");
    EXPECT_EQ(s.read_file_checked("images/bear/head.png", 100).what, engine::read_outcome::state::unreadable);
  }
  // Gives the owner access again, so that the folder can be emptied when the scratch tree is next
  // cleared.
  fs::permissions(r.data / "images", fs::perms::owner_all);
  ASSERT_FALSE(log.lines().empty());
  for (const auto& line : log.lines()) {
    // A path that cannot be examined for lack of permission must not be reported as one that
    // leaves the root.
    EXPECT_EQ(line.find("leads out"), std::string::npos) << line;
    EXPECT_NE(line.find("permission denied"), std::string::npos) << line;
  }
}

}  // namespace
