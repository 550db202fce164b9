// Download, verify, stage, swap. Every file is written with its hash computed on the way in, fsynced, and only
// after all files verify is the staged folder exchanged with the installed one (rename_exchange_at: where the
// file system can, there is no moment without a pack), after which the old folder is deleted. Every step is taken
// relative to a folder opened with O_NOFOLLOW, never by a path that a link could redirect.
#include "engine/services/pack_download.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_index.hpp"
#include "engine/storage/exchange.hpp"
#include "engine/storage/sha256.hpp"
#include "engine/storage/storage.hpp"
#include "engine/storage/write_hook.hpp"

namespace engine::services {

namespace fs = std::filesystem;

namespace {

service_record status_record(const char* status) {
  service_record r("remote_assets");
  r.set("status", status);
  return r;
}

service_record error_record(const std::string& pack, const char* reason, const std::string& detail) {
  log_warn(str("voice pack ", pack, ": download failed (", reason, "): ", detail));
  service_record r = status_record("error");
  r.set("reason", reason);
  return r;
}

const char* reason_of(const fetch_result& f) {
  switch (f.code) {
    case fetch_result::status::not_found: return "not_found";
    case fetch_result::status::cancelled: return "cancelled";
    case fetch_result::status::too_large: return "size";
    case fetch_result::status::too_slow: return "timeout";
    default: return "network";
  }
}

// A folder descriptor that closes itself.
class dir_fd {
 public:
  dir_fd() = default;
  explicit dir_fd(int fd) : fd_(fd) {}
  dir_fd(dir_fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  dir_fd& operator=(dir_fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
  }
  ~dir_fd() { reset(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_ = -1;
};

// The real folder `name` inside `parent`, made when missing; a link (wherever it points) or anything that is not
// a folder is refused, with the reason in `why`.
dir_fd open_real_dir(int parent, const std::string& name, std::string& why) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return dir_fd(fd);
    const int err = errno;
    if (err == ENOENT && attempt == 0) {
      if (::mkdirat(parent, name.c_str(), 0755) == 0 || errno == EEXIST) continue;
      why = str("cannot make \"", name, "\": ", std::strerror(errno));
      return {};
    }
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
      char target[512] = {};
      const ssize_t n = ::readlinkat(parent, name.c_str(), target, sizeof target - 1);
      why = str("\"", name, "\" is a link", n > 0 ? str(" to ", std::string(target, static_cast<size_t>(n))) : "",
                "; packs are installed only into real folders beneath the data folder");
    } else if (err == ENOTDIR) {
      why = str("\"", name, "\" is not a folder");
    } else {
      why = str("cannot open \"", name, "\": ", std::strerror(err));
    }
    return {};
  }
  why = str("cannot open \"", name, "\"");
  return {};
}

// Removes `name` inside `parent` with everything in it, never following a link (a link is removed itself).
void remove_tree_at(int parent, const std::string& name, int depth = 0) {
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode) || depth > 32) {
    ::unlinkat(parent, name.c_str(), 0);
    return;
  }
  const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    if (DIR* d = ::fdopendir(fd)) {
      std::vector<std::string> names;
      while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      for (const std::string& n : names) remove_tree_at(::dirfd(d), n, depth + 1);
      ::closedir(d);  // closes fd
    } else {
      ::close(fd);
    }
  }
  ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A file being written into the staged folder: made there, never through a link; closes on every path.
class staged_file {
 public:
  staged_file(int staged_dir, const std::string& rel, std::string& why) {
    // A file name may hold folders ("a/b.ogg"): each is made inside the staged folder, step by step.
    dir_fd here;
    int at = staged_dir;
    size_t start = 0;
    for (size_t slash; (slash = rel.find('/', start)) != std::string::npos; start = slash + 1) {
      dir_fd next = open_real_dir(at, rel.substr(start, slash - start), why);
      if (!next.ok()) return;
      here = std::move(next);
      at = here.get();
    }
    fd_ = ::openat(at, rel.substr(start).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) why = str("cannot make ", rel, ": ", std::strerror(errno));
  }
  ~staged_file() {
    if (fd_ >= 0) ::close(fd_);
  }
  staged_file(const staged_file&) = delete;
  staged_file& operator=(const staged_file&) = delete;
  bool is_open() const { return fd_ >= 0; }
  bool write(const char* data, size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool finish() {
    const bool ok = ::fsync(fd_) == 0 && ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_ = -1;
};

// Swaps the staged folder (`staged` in `staging`) into place as `leaf` in `parent`; afterwards the staged name
// holds the old pack, if there was one (or the link that stood there: a rename moves a link, never follows it).
bool swap_into_place(int staging, const std::string& staged, int parent, const std::string& leaf, std::string& why) {
  if (rename_exchange_at(staging, staged.c_str(), parent, leaf.c_str()) == 0) return true;
  if (errno == ENOENT) {  // nothing installed yet: a plain rename is the one step
    if (::renameat(staging, staged.c_str(), parent, leaf.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
  }
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without exchange: move the old pack aside first. A crash between the two renames
    // leaves no pack (checked as missing), never a mix of two.
    const std::string aside = staged + ".old";
    if (::renameat(parent, leaf.c_str(), staging, aside.c_str()) != 0 ||
        ::renameat(staging, staged.c_str(), parent, leaf.c_str()) != 0) {
      why = std::strerror(errno);
      ::renameat(staging, aside.c_str(), parent, leaf.c_str());
      return false;
    }
    ::renameat(staging, aside.c_str(), staging, staged.c_str());
    return true;
  }
  why = std::strerror(errno);
  return false;
}

}  // namespace

long transfer_limits::deadline_seconds(uint64_t bytes) const {
  const auto rate = static_cast<uint64_t>(std::max(1L, deadline_bytes_per_second));
  return deadline_slack_seconds + static_cast<long>(bytes / rate);
}

void clear_pack_staging(const fs::path& data_root) {
  std::error_code ec;
  // remove_all removes a link itself, never what it points to.
  fs::remove_all(data_root / PACK_STAGING_DIR, ec);
}

service_record run_pack_download(const download_request& request, service_queue& queue,
                                 const std::atomic<bool>& cancel) {
  const std::string& pack_name = request.pack;
  const transfer_limits& limits = request.limits;

  std::string index_text;
  const chunk_sink keep_index = [&index_text](const char* d, size_t n) {
    index_text.append(d, n);
    return true;
  };
  fetch_result f = request.source.fetch("index.json", keep_index, MAX_INDEX_BYTES, &cancel,
                                        limits.index_timeout_seconds, limits.floor);
  if (!f.ok()) {
    return error_record(pack_name, f.code == fetch_result::status::cancelled ? "cancelled" : "index", f.detail);
  }
  const auto index = parse_pack_index(index_text, request.source.locate("index.json"));
  if (!index) return error_record(pack_name, "index", "unusable index");
  const pack_entry* entry = index->find(pack_name);
  if (!entry) return error_record(pack_name, "unknown_pack", "not in the source's index");
  const uint64_t total = entry->total_size();
  const long deadline_s = limits.deadline_seconds(total);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(deadline_s);

  // The folders on the way, each opened without following a link: the data folder itself is the user's choice,
  // everything beneath it must be a real folder.
  std::error_code ec;
  fs::create_directories(request.data_root, ec);  // a first start may not have made it yet
  dir_fd root(::open(request.data_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.ok()) {
    return error_record(pack_name, "storage",
                        str("cannot open ", request.data_root.string(), ": ", std::strerror(errno)));
  }
  std::string why;
  dir_fd staging = open_real_dir(root.get(), PACK_STAGING_DIR, why);
  if (!staging.ok()) return error_record(pack_name, "storage", "not installed: " + why);
  const size_t last_slash = pack_name.rfind('/');
  const std::string leaf = last_slash == std::string::npos ? pack_name : pack_name.substr(last_slash + 1);
  dir_fd parent_holder;
  int parent = root.get();
  for (size_t start = 0; last_slash != std::string::npos && start < last_slash;) {
    const size_t slash = pack_name.find('/', start);
    dir_fd next = open_real_dir(parent, pack_name.substr(start, slash - start), why);
    if (!next.ok()) return error_record(pack_name, "storage", "not installed: " + why);
    parent_holder = std::move(next);
    parent = parent_holder.get();
    start = slash + 1;
  }

  // A unique folder per download; two processes sharing the storage never write into the same one.
  static std::atomic<unsigned> counter{0};
  std::string flat = pack_name;
  for (char& c : flat) {
    if (c == '/') c = '_';
  }
  const std::string staged_name = str(flat, "-", ::getpid(), "-", counter.fetch_add(1));
  if (::mkdirat(staging.get(), staged_name.c_str(), 0755) != 0) {
    return error_record(pack_name, "storage", str("cannot make the staging folder: ", std::strerror(errno)));
  }
  struct cleanup {
    int dir;
    std::string name;
    ~cleanup() { remove_tree_at(dir, name); }
  } remove_staged{staging.get(), staged_name};
  dir_fd staged = open_real_dir(staging.get(), staged_name, why);
  if (!staged.ok()) return error_record(pack_name, "storage", why);

  uint64_t done = 0;
  uint64_t last_posted = 0;
  // Progress at most about a hundred times per pack, and never finer than 16 KiB.
  const uint64_t post_step = std::max<uint64_t>(total / 100, 16 * 1024);
  const auto post_progress = [&] {
    service_record r = status_record("download");
    r.set("total_size", static_cast<double>(total)).set("downloaded_size", static_cast<double>(done));
    queue.push(std::move(r));
    last_posted = done;
  };
  post_progress();

  for (const pack_file& file : entry->files) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) {
      return error_record(pack_name, "timeout", str("not done within its deadline of ", deadline_s, " s"));
    }
    staged_file out(staged.get(), file.name, why);
    if (!out.is_open()) return error_record(pack_name, "storage", why);
    sha256 hash;
    uint64_t received = 0;
    bool write_failed = false;
    const chunk_sink sink = [&](const char* d, size_t n) {
      if (!out.write(d, n)) {
        write_failed = true;
        return false;
      }
      hash.update(d, n);
      received += n;
      done += n;
      if (done - last_posted >= post_step) post_progress();
      return true;
    };
    f = request.source.fetch(pack_name + "/" + file.name, sink, file.size, &cancel, static_cast<long>(left),
                             limits.floor);
    if (write_failed) return error_record(pack_name, "storage", "write failed in the staging folder");
    if (!f.ok()) return error_record(pack_name, reason_of(f), file.name + ": " + f.detail);
    if (received != file.size) {
      return error_record(pack_name, "size", str(file.name, ": ", received, " bytes, the index says ", file.size));
    }
    if (sha256::hex(hash.finish()) != file.sha256) {
      return error_record(pack_name, "checksum", file.name + ": SHA-256 differs from the index");
    }
    if (!out.finish()) return error_record(pack_name, "storage", "cannot flush " + file.name);
  }
  if (done != last_posted) post_progress();

  {
    staged_file manifest(staged.get(), PACK_MANIFEST, why);
    const std::string text = manifest_json(*entry);
    if (!manifest.is_open() || !manifest.write(text.data(), text.size()) || !manifest.finish()) {
      return error_record(pack_name, "storage", "cannot write the manifest " + why);
    }
  }
  ::fsync(staged.get());
  // A cancel that came while the last file was being checked still wins: nothing is installed.
  if (cancel.load()) return error_record(pack_name, "cancelled", "cancelled before installing");

  struct stat st {};
  if (::fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    log_warn(str("voice pack ", pack_name, ": its folder in writable storage was a link; the link is replaced by ",
                 "the real folder (nothing it pointed to is touched)"));
  }
  if (!swap_into_place(staging.get(), staged_name, parent, leaf, why)) {
    return error_record(pack_name, "storage", "cannot move into " + pack_name + ": " + why);
  }
  ::fsync(parent);
  after_data_write();
  log_info(str("voice pack ", pack_name, ": version ", entry->version, " installed (", entry->files.size(),
               " files, ", total, " bytes)"));
  return status_record("complete");  // remove_staged deletes the old pack now sitting in the staged name
}

}  // namespace engine::services
