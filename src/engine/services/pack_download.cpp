// Download, verify, stage, swap. Every file is written with its hash computed on the way in, fsynced, and only
// after all files verify is the staged folder exchanged with the installed one (renameat2 RENAME_EXCHANGE, so
// there is no moment without a pack), after which the old folder is deleted.
#include "engine/services/pack_download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_index.hpp"
#include "engine/storage/sha256.hpp"
#include "engine/storage/storage.hpp"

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
    default: return "network";
  }
}

bool fsync_path(const fs::path& p, int flags) {
  const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// A file being written into the staging folder; closes (and is removed with the folder) on every path.
class staged_file {
 public:
  explicit staged_file(const fs::path& p) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    fd_ = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  }
  ~staged_file() {
    if (fd_ >= 0) ::close(fd_);
  }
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

// Swaps the staged folder into place; afterwards `staged` holds the old pack, if there was one.
bool swap_into_place(const fs::path& staged, const fs::path& target, std::string& why) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return true;
  if (errno == ENOENT) {  // nothing installed yet: a plain rename is the one step
    if (::rename(staged.c_str(), target.c_str()) == 0) return true;
    why = std::strerror(errno);
    return false;
  }
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without exchange: move the old pack aside first. A crash between the two renames
    // leaves no pack (checked as missing), never a mix of two.
    const fs::path aside = staged.string() + ".old";
    if (::rename(target.c_str(), aside.c_str()) != 0 || ::rename(staged.c_str(), target.c_str()) != 0) {
      why = std::strerror(errno);
      ::rename(aside.c_str(), target.c_str());
      return false;
    }
    fs::rename(aside, staged, ec);
    return true;
  }
  why = std::strerror(errno);
  return false;
}

}  // namespace

void clear_pack_staging(const fs::path& data_root) {
  std::error_code ec;
  fs::remove_all(data_root / PACK_STAGING_DIR, ec);
}

service_record run_pack_download(const download_request& request, service_queue& queue,
                                 const std::atomic<bool>& cancel) {
  const std::string& pack_name = request.pack;

  std::string index_text;
  const chunk_sink keep_index = [&index_text](const char* d, size_t n) {
    index_text.append(d, n);
    return true;
  };
  fetch_result f = request.source.fetch("index.json", keep_index, MAX_INDEX_BYTES, &cancel, 30);
  if (!f.ok()) {
    return error_record(pack_name, f.code == fetch_result::status::cancelled ? "cancelled" : "index", f.detail);
  }
  const auto index = parse_pack_index(index_text, request.source.locate("index.json"));
  if (!index) return error_record(pack_name, "index", "unusable index");
  const pack_entry* entry = index->find(pack_name);
  if (!entry) return error_record(pack_name, "unknown_pack", "not in the source's index");

  // A unique folder per download; two processes sharing the storage never write into the same one.
  static std::atomic<unsigned> counter{0};
  std::string flat = pack_name;
  for (char& c : flat) {
    if (c == '/') c = '_';
  }
  const fs::path staged = request.data_root / PACK_STAGING_DIR /
                          str(flat, "-", ::getpid(), "-", counter.fetch_add(1));
  std::error_code ec;
  fs::create_directories(staged, ec);
  if (ec) return error_record(pack_name, "storage", "cannot create " + staged.string() + ": " + ec.message());
  struct cleanup {
    fs::path p;
    ~cleanup() {
      std::error_code e;
      fs::remove_all(p, e);
    }
  } remove_staged{staged};

  const uint64_t total = entry->total_size();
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
    staged_file out(staged / file.name);
    if (!out.is_open()) return error_record(pack_name, "storage", "cannot write " + (staged / file.name).string());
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
    f = request.source.fetch(pack_name + "/" + file.name, sink, file.size, &cancel);
    if (write_failed) return error_record(pack_name, "storage", "write failed in " + staged.string());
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

  if (!write_file_atomic(staged / PACK_MANIFEST, manifest_json(*entry))) {
    return error_record(pack_name, "storage", "cannot write the manifest");
  }
  fsync_path(staged, O_RDONLY | O_DIRECTORY);
  // A cancel that came while the last file was being checked still wins: nothing is installed.
  if (cancel.load()) return error_record(pack_name, "cancelled", "cancelled before installing");

  const fs::path target = request.data_root / pack_name;
  std::string why;
  if (!swap_into_place(staged, target, why)) {
    return error_record(pack_name, "storage", "cannot move into " + target.string() + ": " + why);
  }
  fsync_path(target.parent_path(), O_RDONLY | O_DIRECTORY);
  log_info(str("voice pack ", pack_name, ": version ", entry->version, " installed (", entry->files.size(),
               " files, ", total, " bytes)"));
  return status_record("complete");  // remove_staged deletes the old pack now sitting in `staged`
}

}  // namespace engine::services
