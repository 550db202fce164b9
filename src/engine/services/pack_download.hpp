// One voice-pack download, from the source's index to the installed folder, run on a worker thread.
// Owns: staging the files inside writable storage, checking each file's size and SHA-256 as it arrives, the
// installed pack's manifest, and the one-step swap into "sound/" + code. Not here: the one-at-a-time rule and
// the replies to the game (remote_assets.hpp).
// Guarantee: the installed folder is either the old pack or the whole new, verified one; a failure, a cancel
// or a crash leaves only a staging folder behind, which the next start removes.
// Links: every folder on the way ("sound", the staging folder) is opened one step at a time without following
// links, and files are made and renamed relative to those checked folders, so a link planted in the data
// folder never leads a pack out of it; a pack is installed only into real folders beneath the data folder.
// Time: a download slower than its rate floor, or past its deadline (a slack plus its indexed size at a set
// rate), ends with one "error" and frees the slot.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>

#include "engine/runtime/service_queue.hpp"
#include "engine/services/pack_source.hpp"

namespace engine::services {

// The hidden file inside an installed pack's folder that says what was installed.
inline constexpr const char* PACK_MANIFEST = ".pack.json";
// The folder inside writable storage where downloads are staged.
inline constexpr const char* PACK_STAGING_DIR = ".pack-staging";

// How slow a download may be. The defaults suit any real connection; tests make them tight.
struct transfer_limits {
  rate_floor floor;                         // every transfer, the index's included
  long deadline_slack_seconds = 60;         // connecting, the index, the server's first answers
  long deadline_bytes_per_second = 2048;    // the indexed size at this rate is added to the slack
  long index_timeout_seconds = 30;

  long deadline_seconds(uint64_t bytes) const;
};

struct download_request {
  pack_source source;
  std::string pack;  // "sound/fr", already checked with is_safe_relative_name
  std::filesystem::path data_root;
  transfer_limits limits;
};

// Posts "remote_assets" records with "status" "download" ("total_size", "downloaded_size", in bytes) while it
// runs, and returns the final record: "complete", or "error" with a "reason" ("index", "unknown_pack",
// "not_found", "network", "timeout", "size", "checksum", "storage", "cancelled"). The caller posts it.
service_record run_pack_download(const download_request& request, service_queue& queue,
                                 const std::atomic<bool>& cancel);

// Removes what earlier runs left in the staging folder.
void clear_pack_staging(const std::filesystem::path& data_root);

}  // namespace engine::services
