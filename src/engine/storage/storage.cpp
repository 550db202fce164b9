#include "engine/storage/storage.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "engine/runtime/log.hpp"
#include "engine/storage/write_hook.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path clean_root(const fs::path& root) {
  std::error_code ec;
  fs::path abs = fs::absolute(root, ec);
  if (ec) abs = root;
  abs = abs.lexically_normal();
  // "/x/y/" normalises with an empty last element; the containment test below wants "/x/y".
  if (!abs.has_filename() && abs.has_relative_path()) abs = abs.parent_path();
  return abs;
}

// Why rel may not be used under any root, or nullptr when its text is fine. Checked on the text itself, before
// any file system call, so no outside string can steer a path elsewhere.
const char* text_fault(std::string_view rel) {
  if (rel.find('\0') != std::string_view::npos) return "it holds a NUL byte";
  if (!rel.empty() && rel.front() == '/') return "it is absolute";
  // A Windows separator would be an ordinary name character here but a separator on the desktop build.
  if (rel.find('\\') != std::string_view::npos) return "it holds a backslash";
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    if (rel.substr(start, end - start) == "..") return "it names \"..\"";
    start = end + 1;
  }
  return nullptr;
}

// The refused text as a log line may show it: control bytes would forge lines of their own.
std::string printable(std::string_view rel) {
  std::string out(rel);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

bool is_within(const fs::path& root, const fs::path& p) {
  auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
  return r == root.end();
}

std::optional<fs::path> under(const fs::path& root, std::string_view rel, const char* root_name) {
  if (const char* why = text_fault(rel)) {
    log_warn(str("storage: refused path \"", printable(rel), "\" in ", root_name, ": ", why));
    return std::nullopt;
  }
  fs::path p = (root / fs::path(rel)).lexically_normal();
  if (!p.has_filename() && p.has_relative_path() && p != root) p = p.parent_path();
  // A symlink inside the root may point anywhere; resolve what exists and check where it really lands.
  std::error_code ec;
  const fs::path real_root = fs::weakly_canonical(root, ec);
  if (ec) {
    log_warn(str("storage: refused path \"", printable(rel), "\": cannot resolve the ", root_name, ": ", ec.message()));
    return std::nullopt;
  }
  const fs::path real = fs::weakly_canonical(p, ec);
  if (ec == std::errc::permission_denied) {
    // A folder on the way that may not be entered is not a way out of the root; say what it is.
    log_warn(str("storage: cannot reach \"", printable(rel), "\" in the ", root_name,
                 ": permission denied on a folder on the way (", p.string(), ")"));
    return std::nullopt;
  }
  if (ec || !is_within(real_root, real)) {
    log_warn(str("storage: refused path \"", printable(rel), "\": it leads out of the ", root_name,
                 ec ? str(" (", ec.message(), ")") : std::string()));
    return std::nullopt;
  }
  return p;
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool write_all(int fd, std::string_view bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write without an error would loop for ever; treat it as a full disk.
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void sync_dir(const fs::path& dir) {
  // Makes the rename itself durable. Some file systems refuse fsync on a folder; the file is whole either way.
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A writer killed between creating its temporary and renaming it leaves the temporary behind. Before each
// write, those of the same file whose writer process is gone are removed, so they never pile up. A temporary of
// a live process (another copy of the game, or this one) is left alone.
void sweep_stale_temporaries(const fs::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace

storage::storage(fs::path assets_root, fs::path data_root)
    : assets_root_(clean_root(assets_root)), data_root_(clean_root(data_root)) {}

std::optional<fs::path> storage::data_path(std::string_view rel) const {
  return under(data_root_, rel, "writable storage");
}

std::optional<fs::path> storage::asset_path(std::string_view rel) const {
  return under(assets_root_, rel, "asset tree");
}

std::optional<fs::path> storage::resolve_read(std::string_view rel) const {
  const auto data = data_path(rel);
  if (!data) return std::nullopt;  // the text is at fault, so it is refused for the asset tree too
  if (is_file(*data)) return data;
  const auto asset = asset_path(rel);
  if (asset && is_file(*asset)) return asset;
  return std::nullopt;
}

bool storage::exists(std::string_view rel) const { return resolve_read(rel).has_value(); }

bool storage::dir_exists(std::string_view rel) const {
  const auto data = data_path(rel);
  if (!data) return false;
  if (is_dir(*data)) return true;
  const auto asset = asset_path(rel);
  return asset && is_dir(*asset);
}

bool storage::make_dirs(std::string_view rel) {
  const auto p = data_path(rel);
  if (!p) return false;
  std::error_code ec;
  fs::create_directories(*p, ec);
  if (is_dir(*p)) {
    after_data_write();
    return true;
  }
  log_error(str("storage: cannot create folder ", p->string(), ": ", ec ? ec.message() : "a file is in the way"));
  return false;
}

std::optional<std::string> storage::read_file(std::string_view rel) const { return read_file(rel, MAX_READ_BYTES); }

std::optional<std::string> storage::read_file(std::string_view rel, size_t max_bytes) const {
  const auto p = resolve_read(rel);
  if (!p) return std::nullopt;
  return read_file_bounded(*p, max_bytes);
}

read_outcome storage::read_file_checked(std::string_view rel, size_t max_bytes) const {
  read_outcome r;
  const auto data = data_path(rel);
  if (!data) {
    // Refused or out of reach (logged by data_path): there may well be a file, so it counts as unreadable.
    r.what = read_outcome::state::unreadable;
    r.why = "the path cannot be reached in writable storage";
    return r;
  }
  struct stat st {};
  const fs::path* file = nullptr;
  if (::stat(data->c_str(), &st) == 0) {
    file = &*data;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    r.what = read_outcome::state::unreadable;
    r.why = std::strerror(errno);
    return r;
  }
  std::optional<fs::path> asset;
  if (!file) {
    asset = asset_path(rel);
    if (!asset || !is_file(*asset)) return r;  // missing from both roots
    file = &*asset;
  }
  int err = 0;
  auto bytes = read_file_bounded(*file, max_bytes, &err);
  if (!bytes) {
    r.what = read_outcome::state::unreadable;
    r.why = err == EFBIG ? str("longer than ", max_bytes, " bytes") : std::string(std::strerror(err));
    return r;
  }
  r.what = read_outcome::state::ok;
  r.bytes = std::move(*bytes);
  return r;
}

std::optional<std::string> storage::keep_aside(std::string_view rel) {
  const auto from = data_path(rel);
  if (!from) return std::nullopt;
  int err = 0;
  // A copy rather than a second link: a link would share any later damage done to the file in place.
  const auto bytes = read_file_bounded(*from, MAX_READ_BYTES, &err);
  if (!bytes) {
    log_error(str("storage: cannot keep a copy of ", from->string(), ": ", std::strerror(err)));
    return std::nullopt;
  }
  for (int n = 1; n <= 20; ++n) {
    const std::string aside = n == 1 ? str(rel, ".damaged") : str(rel, ".damaged-", n);
    const auto to = data_path(aside);
    if (!to) return std::nullopt;
    struct stat st {};
    if (::lstat(to->c_str(), &st) == 0 || errno != ENOENT) continue;  // an earlier copy is never replaced
    if (write_file_atomic(*to, *bytes)) return aside;
    return std::nullopt;  // logged by the write; nothing may be written over rel now
  }
  log_error(str("storage: cannot keep a copy of ", from->string(), ": twenty damaged copies are already kept"));
  return std::nullopt;
}

bool storage::write_file(std::string_view rel, std::string_view bytes) {
  const auto p = data_path(rel);
  if (!p) return false;
  return write_file_atomic(*p, bytes);
}

bool storage::remove(std::string_view rel) {
  const auto p = data_path(rel);
  if (!p) return false;
  if (*p == data_root_) {
    log_error(str("storage: refused to remove the whole writable storage (path \"", rel, "\")"));
    return false;
  }
  std::error_code ec;
  // remove_all deletes a symlink itself, never what it points to.
  fs::remove_all(*p, ec);
  after_data_write();
  if (ec) {
    log_error(str("storage: cannot remove ", p->string(), ": ", ec.message()));
    return false;
  }
  return true;
}

namespace {

void log_write_failure(const fs::path& abs, const char* step, int err) {
  log_error(str("storage: cannot write ", abs.string(), ": ", step, ": ", std::strerror(err),
                "; the old file, if any, is unchanged"));
}

// A hidden name beside abs that the sweep above removes once this process is gone; unique per process and call,
// so two writers of one file never share one, and a folder listing does not show it as one of the game's files.
fs::path temporary_beside(const fs::path& abs, const char* kind) {
  static std::atomic<unsigned long> counter{0};
  return abs.parent_path() / str(".", abs.filename().string(), ".tmp-", ::getpid(), "-", kind, counter++);
}

// The first half of an atomic write: bytes in a flushed temporary beside abs. Its path, or nullopt (logged).
std::optional<fs::path> write_temporary(const fs::path& abs, std::string_view bytes) {
  if (!abs.has_filename()) {
    log_write_failure(abs, "no file name", EINVAL);
    return std::nullopt;
  }
  const fs::path dir = abs.parent_path();
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  if (ec) {
    log_write_failure(abs, "creating its folder", ec.value());
    return std::nullopt;
  }
  sweep_stale_temporaries(dir, str(".", abs.filename().string(), ".tmp-"));
  const fs::path tmp = temporary_beside(abs, "");
  // Exclusive and without following links: a name planted in the folder is never written through.
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    log_write_failure(abs, "creating the temporary file", errno);
    return std::nullopt;
  }
  const auto abandon = [&](const char* step) -> std::optional<fs::path> {
    const int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    log_write_failure(abs, step, err);
    return std::nullopt;
  };
  if (!write_all(fd, bytes)) return abandon("writing");
  if (::fsync(fd) != 0) return abandon("flushing to disk");
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    log_write_failure(abs, "closing", err);
    return std::nullopt;
  }
  return tmp;
}

}  // namespace

bool write_file_atomic(const fs::path& abs, std::string_view bytes) {
  const auto tmp = write_temporary(abs, bytes);
  if (!tmp) return false;
  if (::rename(tmp->c_str(), abs.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp->c_str());
    log_write_failure(abs, "renaming into place", err);
    return false;
  }
  sync_dir(abs.parent_path());
  after_data_write();
  return true;
}

bool storage::write_files_together(const std::vector<std::pair<std::string, std::string>>& files) {
  struct planned {
    fs::path target, tmp, previous;  // previous: a link to the file it replaces, when there was one
    bool moved_aside = false;        // previous holds the file itself, target is free until tmp is renamed
  };
  std::vector<planned> plan;
  const auto drop = [&] {
    for (const planned& p : plan) {
      if (!p.tmp.empty()) ::unlink(p.tmp.c_str());
      if (!p.previous.empty()) ::unlink(p.previous.c_str());
    }
    return false;
  };
  // Every file whole in its temporary before anything is replaced: a full disk stops us here, with no change.
  for (const auto& [rel, bytes] : files) {
    const auto target = data_path(rel);
    if (!target) return drop();
    const auto tmp = write_temporary(*target, bytes);
    if (!tmp) return drop();
    plan.push_back({*target, *tmp, {}});
  }
  // The files being replaced stay reachable under a second name until all the new ones are in place. Where the
  // file system has no hard links (the browser's), a file is moved aside just before its replacement lands.
  for (planned& p : plan) {
    if (!is_file(p.target)) continue;
    const fs::path prev = temporary_beside(p.target, "prev-");
    if (::link(p.target.c_str(), prev.c_str()) != 0) {
      if (errno != EMLINK && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) {
        log_write_failure(p.target, "keeping the earlier file while the others are written", errno);
        return drop();
      }
      p.moved_aside = true;
    }
    p.previous = prev;
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    planned& p = plan[i];
    if (p.moved_aside && ::rename(p.target.c_str(), p.previous.c_str()) != 0) {
      log_write_failure(p.target, "moving the earlier file aside while the others are written", errno);
      p.previous.clear();
    } else if (::rename(p.tmp.c_str(), p.target.c_str()) == 0) {
      p.tmp.clear();
      continue;
    } else {
      log_write_failure(p.target, "renaming into place", errno);
      // Its earlier file was moved aside a moment ago: back into place.
      if (p.moved_aside && ::rename(p.previous.c_str(), p.target.c_str()) == 0) p.previous.clear();
    }
    // Put back what the files renamed so far replaced, so the earlier state stays whole.
    for (size_t j = 0; j < i; ++j) {
      if (plan[j].previous.empty()) {
        ::unlink(plan[j].target.c_str());
      } else if (::rename(plan[j].previous.c_str(), plan[j].target.c_str()) == 0) {
        plan[j].previous.clear();
      }
    }
    drop();
    after_data_write();
    return false;
  }
  std::vector<fs::path> dirs;
  for (planned& p : plan) {
    if (!p.previous.empty()) ::unlink(p.previous.c_str());
    const fs::path dir = p.target.parent_path();
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  // Each folder once: the renames in it become durable together.
  for (const fs::path& d : dirs) sync_dir(d);
  after_data_write();
  return true;
}

std::optional<std::string> read_file_bounded(const fs::path& abs, size_t max_bytes, int* error) {
  int ignored = 0;
  int& err = error ? *error : ignored;
  // Non-blocking, so a FIFO planted where a file should be is refused below instead of waiting for a writer.
  const int fd = ::open(abs.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = errno;
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return std::nullopt;
  }
  const auto refuse_size = [&] {
    ::close(fd);
    err = EFBIG;
    log_warn(str("storage: refused ", abs.string(), ": longer than ", max_bytes, " bytes"));
    return std::nullopt;
  };
  if (static_cast<unsigned long long>(st.st_size) > max_bytes) return refuse_size();

  // The size from fstat is only a hint: the file may grow while it is read, so the bound is kept while reading.
  std::string out;
  out.resize(std::min<size_t>(static_cast<size_t>(st.st_size), max_bytes) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (out.size() > max_bytes) return refuse_size();
      out.resize(std::min(max_bytes + 1, out.size() * 2));
    }
    const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  ::close(fd);
  if (have > max_bytes) {
    err = EFBIG;
    log_warn(str("storage: refused ", abs.string(), ": longer than ", max_bytes, " bytes"));
    return std::nullopt;
  }
  out.resize(have);
  return out;
}

}  // namespace engine
