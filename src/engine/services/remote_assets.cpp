// The voice-pack service's frame-loop side. Replies are built by hand so that they are byte-exact
// ({"r":"ready"} has no spaces); everything slow (transfers, the http index) happens on worker threads.
#include "engine/services/remote_assets.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_download.hpp"
#include "engine/storage/sha256.hpp"
#include "engine/storage/storage.hpp"

namespace engine::services {

namespace fs = std::filesystem;

namespace {

constexpr const char* READY = R"({"r":"ready"})";
constexpr const char* BAD_NAME = R"({"r":"error","reason":"bad_name"})";
constexpr const char* PACK_FOLDER = "sound/";

// Logs a call given something other than "sound/" + a code; the caller answers BAD_NAME.
bool named_right(const char* call, const std::string& pack) {
  if (is_pack_name(pack)) return true;
  log_warn(str(call, ": \"", pack, "\" is not \"sound/\" + a language code"));
  return false;
}

std::string not_ready(const char* reason) { return std::string(R"({"r":"not_ready","reason":")") + reason + "\"}"; }

std::optional<uintmax_t> stat_inode(const fs::path& p, int64_t& mtime_ns, uintmax_t& size) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  mtime_ns = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
  size = static_cast<uintmax_t>(st.st_size);
  return static_cast<uintmax_t>(st.st_ino);
}

bool file_hash_is(const fs::path& p, const std::string& expected) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  sha256 h;
  std::vector<char> buf(64 * 1024);
  while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
    h.update(buf.data(), static_cast<size_t>(in.gcount()));
  }
  return !in.bad() && sha256::hex(h.finish()) == expected;
}

// True when rel ("sound/fr") is real folders all the way down from the data folder, with no link on the way:
// what a download installs into, and so the only place an installed pack is looked for.
bool real_folders(const fs::path& root, std::string_view rel) {
  fs::path p = root;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    p /= std::string(rel.substr(start, end - start));
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool is_pack_name(std::string_view pack) {
  if (pack.rfind(PACK_FOLDER, 0) != 0) return false;
  const std::string_view code = pack.substr(6);
  if (code.empty() || code.size() > 16) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

remote_assets::remote_assets(storage& st, service_queue& queue, std::string source, bool offline, double fps)
    : storage_(st),
      queue_(queue),
      source_(std::move(source)),
      offline_(offline),
      probe_every_frames_(std::max(1L, static_cast<long>(5 * fps))) {
  clear_pack_staging(storage_.data_root());
  if (source_.location().empty()) {
    log_warn("voice packs: no pack source is set (--pack-source, or the packs folder of the build)");
  } else {
    log_info(str("voice packs from ", source_.location(), offline_ ? " (offline)" : ""));
  }
  if (!source_.location().empty() && (!source_.is_http() || !offline_)) start_probe();
}

remote_assets::~remote_assets() {
  cancel_->store(true);
  probe_->stop.store(true);
  wait_idle();
}

void remote_assets::wait_idle() {
  if (worker_.joinable()) worker_.join();
  if (probe_thread_.joinable()) probe_thread_.join();
}

void remote_assets::probe_once(probe_state& probe, const pack_source& source, const rate_floor& floor) {
  const std::string where = source.locate("index.json");
  const auto publish = [&](std::shared_ptr<const pack_index> index) {
    std::lock_guard lock(probe.mutex);
    probe.index = std::move(index);
    probe.reachable.store(probe.index != nullptr);
    probe.published_stamp = probe.folder_stamp;
  };
  std::string text;
  if (source.is_http()) {
    const chunk_sink keep = [&text](const char* d, size_t n) {
      text.append(d, n);
      return true;
    };
    const fetch_result f = source.fetch("index.json", keep, MAX_INDEX_BYTES, &probe.stop, 15, floor);
    if (!f.ok()) {
      if (probe.reachable.load()) log_info(str("voice-pack source unreachable: ", f.detail));
      probe.text_hash.clear();  // whatever comes back next is read afresh
      publish(nullptr);
      return;
    }
  } else {
    file_stamp stamp;
    const auto inode = stat_inode(where, stamp.mtime_ns, stamp.size);
    if (!inode) {
      if (probe.reachable.load() || !probe.folder_stamp) log_warn(str("voice-pack source: no index at ", where));
      probe.folder_stamp = file_stamp{};
      probe.text_hash.clear();
      publish(nullptr);
      return;
    }
    stamp.inode = *inode;
    // The same file as last time, usable or not: nothing to read.
    if (probe.folder_stamp && *probe.folder_stamp == stamp) return;
    probe.folder_stamp = stamp;
    auto bytes = read_file_bounded(where, MAX_INDEX_BYTES);
    if (!bytes) {
      log_warn(str("voice-pack source: cannot use the index at ", where, " (unreadable or over ", MAX_INDEX_BYTES,
                   " bytes); it is not read again until it changes"));
      probe.text_hash.clear();
      publish(nullptr);
      return;
    }
    text = std::move(*bytes);
  }
  // An address gives no stamp; the same bytes as last time are not parsed again either.
  std::string hash = sha256::hex_of(text);
  if (hash == probe.text_hash) return;
  probe.text_hash = std::move(hash);
  auto index = parse_pack_index(text, where);
  if (!index) {
    log_warn(str("voice-pack source: the index at ", where, " is unusable; it is not read again until it changes"));
  }
  publish(index ? std::make_shared<const pack_index>(std::move(*index)) : nullptr);
}

void remote_assets::start_probe() {
  if (probe_->running.load()) return;
  if (probe_thread_.joinable()) probe_thread_.join();
  probe_->running.store(true);
  probe_thread_ = background_task([probe = probe_, source = source_, floor = limits_.floor] {
    probe_once(*probe, source, floor);
    probe->done_once.store(true);
    probe->running.store(false);
  });
}

void remote_assets::step() {
  if (source_.location().empty() || (source_.is_http() && offline_)) return;
  if (++frames_to_probe_ >= probe_every_frames_) {
    frames_to_probe_ = 0;
    start_probe();
  }
}

bool remote_assets::source_reachable() const { return probe_->reachable.load(); }

void remote_assets::refresh_reachable() {
  if (source_.is_http() || source_.location().empty()) return;
  current_index();
  // A folder answers at once whether its index is there: a stat, never a read. An index that appeared or changed
  // since the probe last read it counts as there until the probe, off the frame loop, finds it unusable.
  file_stamp now;
  const auto inode = stat_inode(source_.locate("index.json"), now.mtime_ns, now.size);
  if (!inode) {
    probe_->reachable.store(false);
  } else {
    now.inode = *inode;
    std::lock_guard lock(probe_->mutex);
    if (probe_->published_stamp != now) probe_->reachable.store(true);
  }
  start_probe();
}

std::shared_ptr<const pack_index> remote_assets::current_index() {
  // The first look at a folder waits for its first read (a local file within MAX_INDEX_BYTES); later looks take
  // what the last probe found and never wait.
  if (!source_.is_http() && !probe_->done_once.load() && probe_thread_.joinable()) probe_thread_.join();
  std::lock_guard lock(probe_->mutex);
  return probe_->index;
}

std::vector<std::string> remote_assets::installed_packs() const {
  std::vector<std::string> out;
  std::error_code ec;
  if (!real_folders(storage_.data_root(), "sound")) return out;
  for (const auto& e : fs::directory_iterator(storage_.data_root() / "sound", ec)) {
    const std::string pack = PACK_FOLDER + e.path().filename().string();
    if (is_pack_name(pack) && e.is_directory(ec) && !e.is_symlink(ec) &&
        fs::is_regular_file(e.path() / PACK_MANIFEST, ec))
      out.push_back(pack);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string remote_assets::find_start(std::string_view folder) {
  std::string prefix(folder);
  if (prefix.rfind("./", 0) == 0) prefix.erase(0, 2);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  listing_.clear();
  listing_pos_ = 0;
  const auto add = [&](const std::string& pack) {
    if (pack.rfind(prefix, 0) != 0 || !is_pack_name(pack)) return;
    const std::string name = pack.substr(prefix.size());
    if (name.empty() || name.find('/') != std::string::npos) return;
    if (std::find(listing_.begin(), listing_.end(), name) == listing_.end()) listing_.push_back(name);
  };
  if (const auto index = current_index()) {
    for (const pack_entry& p : index->packs) add(p.name);
  } else if (const auto shipped = storage_.read_file(SHIPPED_PACKS_FILE, 64 * 1024)) {
    // Out of reach: the packs the game ships knowing of, so a language can still be offered (and fetched
    // once the network is back).
    size_t from = 0;
    while (from < shipped->size()) {
      const size_t end = std::min(shipped->find('\n', from), shipped->size());
      add(shipped->substr(from, end - from));
      from = end + 1;
    }
  }
  // Packs already on the device stay choosable while the source is out of reach.
  for (const std::string& p : installed_packs()) add(p);
  return find_next();
}

std::string remote_assets::find_next() {
  if (listing_pos_ >= listing_.size()) return "";
  return listing_[listing_pos_++];
}

bool remote_assets::verify_installed(const std::string& pack, const pack_entry& manifest,
                                     const std::string& manifest_text) {
  const fs::path dir = storage_.data_root() / pack;
  verified_pack now{manifest_text, {}};
  for (const pack_file& f : manifest.files) {
    file_stamp s;
    const auto inode = stat_inode(dir / f.name, s.mtime_ns, s.size);
    if (!inode || s.size != f.size) {
      verified_.erase(pack);
      return false;
    }
    s.inode = *inode;
    now.stamps.push_back(s);
  }
  // Hashing a whole pack is the slow part; a pack whose files are the very ones verified before is not re-read.
  const auto it = verified_.find(pack);
  if (it != verified_.end() && it->second.manifest == now.manifest && it->second.stamps == now.stamps) return true;
  for (const pack_file& f : manifest.files) {
    if (!file_hash_is(dir / f.name, f.sha256)) {
      log_warn(str("voice pack ", pack, ": ", f.name, " does not match its SHA-256"));
      verified_.erase(pack);
      return false;
    }
  }
  verified_[pack] = std::move(now);
  return true;
}

std::string remote_assets::check(std::string_view pack_view) {
  const std::string pack(pack_view);
  if (!named_right("remote_assets_check", pack)) return BAD_NAME;
  const fs::path manifest_path = storage_.data_root() / pack / PACK_MANIFEST;
  std::error_code ec;
  if (!fs::exists(manifest_path, ec)) return not_ready("missing");
  if (!real_folders(storage_.data_root(), pack)) {
    log_warn(str("voice pack ", pack, ": reached through a link in writable storage; not used (a download installs ",
                 "it into a real folder)"));
    return not_ready("missing");
  }
  const auto text = read_file_bounded(manifest_path, MAX_INDEX_BYTES);
  const auto manifest = text ? parse_manifest(*text) : std::nullopt;
  if (!manifest || manifest->name != pack) {
    log_warn(str("voice pack ", pack, ": unreadable manifest"));
    return not_ready("damaged");
  }
  if (!verify_installed(pack, *manifest, *text)) return not_ready("damaged");
  if (const auto index = current_index()) {
    const pack_entry* offered = index->find(pack);
    if (offered && offered->version > manifest->version) return not_ready("outdated");
  }
  return READY;
}

std::string remote_assets::download(std::string_view pack_view) {
  const std::string pack(pack_view);
  if (!named_right("remote_assets_download", pack)) return BAD_NAME;
  if (running_->load()) {
    log_info(str("remote_assets_download ", pack, ": another download is under way"));
    return R"({"r":"busy"})";
  }
  if (offline_) return R"({"r":"offline"})";
  if (worker_.joinable()) worker_.join();  // the previous worker has posted its end and is returning
  cancel_->store(false);
  running_->store(true);
  log_info(str("voice pack ", pack, ": download from ", source_.location()));
  worker_ = background_task([request = download_request{source_, pack, storage_.data_root(), limits_}, &queue = queue_,
                         cancel = cancel_, running = running_] {
    service_record end = run_pack_download(request, queue, *cancel);
    // Free the slot before the end is posted, so a request made on that callback is not refused as busy.
    running->store(false);
    queue.push(std::move(end));
  });
  return R"({"r":"start"})";
}

void remote_assets::cancel() {
  if (running_->load()) {
    log_info("voice pack download: cancel requested");
    cancel_->store(true);
  }
}

}  // namespace engine::services
