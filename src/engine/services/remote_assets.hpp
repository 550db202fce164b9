// The voice-pack service: which packs the source offers, whether one is installed and sound, and fetching
// one off the frame loop. Calls and replies are the game's remote_assets_* calls.
// Owns: the source's index as last seen, the verification cache of installed packs, the one download slot
// and its worker thread, the reachability of the source. Not here: the transfer and install themselves
// (pack_download.hpp), the index format (pack_index.hpp).
// Threads: every public call is for the frame loop; the worker only posts records and reads its request. The
// index (of a folder as of an address) is read by a probe thread, every five seconds, never on the frame loop;
// one that is unchanged since it was last read (good or bad) is not parsed again. Only the very first look at a
// folder source waits for that probe, so the first listing is the folder's.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include "engine/runtime/background.hpp"
#include <vector>

#include "engine/runtime/service_queue.hpp"
#include "engine/services/pack_download.hpp"
#include "engine/services/pack_index.hpp"
#include "engine/services/pack_source.hpp"

namespace engine {
class storage;
}

namespace engine::services {

class remote_assets {
 public:
  remote_assets(storage& st, service_queue& queue, std::string source, bool offline, double fps);
  ~remote_assets();
  remote_assets(const remote_assets&) = delete;
  remote_assets& operator=(const remote_assets&) = delete;

  // The packs under `folder` ("./sound/" or "sound/"), as bare names ("fr"), in the index's order, then
  // the installed packs the index does not list; "" after the last.
  std::string find_start(std::string_view folder);
  std::string find_next();

  // {"r":"ready"} exactly when installed, every file verifying and not older than the source's; else
  // {"r":"not_ready","reason":"missing"|"damaged"|"outdated"}; {"r":"error","reason":"bad_name"} for a
  // name that is not "sound/" + code.
  std::string check(std::string_view pack);

  // {"r":"start"} when the worker began; {"r":"busy"} while another download runs; {"r":"offline"} when
  // the network is off; {"r":"error","reason":"bad_name"}. Only "start" is followed by callbacks.
  std::string download(std::string_view pack);
  // Stops the download under way; its worker ends with an "error" callback whose "reason" is "cancelled".
  void cancel();
  // How slow a download may be before it is given up (tests make these tight); the next download uses them.
  void set_transfer_limits(const transfer_limits& limits) { limits_ = limits; }
  bool downloading() const { return running_->load(); }

  // Once per frame: re-reads an http source's index now and then, so reachability follows the network.
  void step();
  // False when the source's index could not be read the last time it was tried.
  bool source_reachable() const;
  // A folder source is looked at again now (an http source follows its probe).
  void refresh_reachable();
  const pack_source& source() const { return source_; }

  // Blocks until the download worker and the index probe have ended (tests, shutdown).
  void wait_idle();

 private:
  struct file_stamp {
    uintmax_t size = 0;
    int64_t mtime_ns = 0;
    uintmax_t inode = 0;
    bool operator==(const file_stamp&) const = default;
  };
  struct verified_pack {
    std::string manifest;
    std::vector<file_stamp> stamps;
  };
  struct probe_state {
    std::mutex mutex;
    std::shared_ptr<const pack_index> index;
    std::atomic<bool> reachable{false};
    std::atomic<bool> running{false};
    std::atomic<bool> done_once{false};
    std::atomic<bool> stop{false};  // the service is going away: give up the transfer
    // What was read last, so an unchanged index (a bad one too) is not parsed again; probe thread only.
    std::optional<file_stamp> folder_stamp;
    std::string text_hash;
    // The folder index whose reading `index` and `reachable` show (under the mutex), so the frame loop can tell
    // with a stat alone whether the file changed since.
    std::optional<file_stamp> published_stamp;
  };

  std::shared_ptr<const pack_index> current_index();
  void start_probe();
  static void probe_once(probe_state& probe, const pack_source& source, const rate_floor& floor);
  std::vector<std::string> installed_packs() const;
  bool verify_installed(const std::string& pack, const pack_entry& manifest, const std::string& manifest_text);

  storage& storage_;
  service_queue& queue_;
  pack_source source_;
  bool offline_;
  long probe_every_frames_;
  long frames_to_probe_ = 0;

  transfer_limits limits_;

  std::shared_ptr<probe_state> probe_ = std::make_shared<probe_state>();
  background_task probe_thread_;

  std::map<std::string, verified_pack> verified_;
  std::vector<std::string> listing_;
  size_t listing_pos_ = 0;

  std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(false);
  background_task worker_;
};

// "sound/" + a code of lower-case letters, digits, '_' or '-': the only packs this service installs.
bool is_pack_name(std::string_view pack);

}  // namespace engine::services
