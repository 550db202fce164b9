// Where voice packs come from: a folder or an http(s) base address, read in chunks off the frame loop.
// Owns: telling the two kinds apart, turning a relative name into a file or address, and fetching with a
// byte bound and a cancel flag (libcurl for http(s), plain reads for a folder). Also the small whole-text
// fetch the remote configuration uses. Not here: what is fetched, verifying, installing.
// Limits: only http and https are spoken, also across redirects; a transfer slower than its rate floor over the
// floor's window fails, as does one past its timeout.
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
  enum class status { ok, not_found, failed, cancelled, too_large, too_slow };
  status code = status::failed;
  std::string detail;  // for the log: "HTTP 404", "connection reset", ...

  bool ok() const { return code == status::ok; }
};

// The slowest a transfer may be: under bytes_per_second on average over window_seconds, it is given up. Far
// above a trickle (a server sending 2 bytes a second would otherwise hold the download slot for ever), far below
// any connection a family has: a voice pack of a few megabytes at this floor still arrives within minutes.
struct rate_floor {
  long bytes_per_second = 2048;
  long window_seconds = 30;
};

// Takes each chunk as it arrives; false stops the transfer (reported as failed).
using chunk_sink = std::function<bool(const char* data, size_t size)>;

// Whole transfers of an absolute location: a file path, or an http(s) address. Anything else fails.
// `timeout_seconds` bounds the whole transfer (0: only the rate floor applies).
fetch_result fetch_location(const std::string& location, const chunk_sink& sink, uint64_t max_bytes,
                            const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor = {});
// The same, kept in memory.
fetch_result fetch_text(const std::string& location, std::string& out, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor = {});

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
                     const std::atomic<bool>* cancel, long timeout_seconds = 0, const rate_floor& floor = {}) const;

 private:
  std::string location_;
  bool http_ = false;
};

}  // namespace engine::services
