// Where voice packs come from: a folder or an http(s) base address, read in chunks off the frame loop.
// Owns: telling the two kinds apart, turning a relative name into a file or address, and fetching with a
// byte bound and a cancel flag (libcurl for http(s), plain reads for a folder). Also the small whole-text
// fetch the remote configuration uses. Not here: what is fetched, verifying, installing.
// Limits: only http and https are spoken, also across redirects; a transfer that stalls for 20 seconds fails.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine::services {

struct fetch_result {
  enum class status { ok, not_found, failed, cancelled, too_large };
  status code = status::failed;
  std::string detail;  // for the log: "HTTP 404", "connection reset", ...

  bool ok() const { return code == status::ok; }
};

// Takes each chunk as it arrives; false stops the transfer (reported as failed).
using chunk_sink = std::function<bool(const char* data, size_t size)>;

// Whole transfers of an absolute location: a file path, or an http(s) address. Anything else fails.
// `timeout_seconds` bounds the whole transfer (0: only the stall limit applies).
fetch_result fetch_location(const std::string& location, const chunk_sink& sink, uint64_t max_bytes,
                            const std::atomic<bool>* cancel, long timeout_seconds);
// The same, kept in memory.
fetch_result fetch_text(const std::string& location, std::string& out, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds);

bool is_http_address(std::string_view location);

class pack_source {
 public:
  // "http://…" or "https://…" is an address; "file://…" and anything else a folder path.
  explicit pack_source(std::string location);

  bool is_http() const { return http_; }
  const std::string& location() const { return location_; }
  // The file or address of a name inside the source ("index.json", "sound/fr/x.ogg").
  std::string locate(std::string_view rel) const;

  fetch_result fetch(std::string_view rel, const chunk_sink& sink, uint64_t max_bytes,
                     const std::atomic<bool>* cancel, long timeout_seconds = 0) const;

 private:
  std::string location_;
  bool http_ = false;
};

}  // namespace engine::services
