// Chunked fetching from a folder or over http(s) (the transfer itself in http_fetch.cpp, or http_fetch_web.cpp in
// the browser). Runs in background tasks only: it touches nothing of the frame loop, and every transfer can be
// stopped through its cancel flag within a fraction of a second.
#include "engine/services/pack_source.hpp"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include "engine/runtime/log.hpp"
#include "engine/services/http_fetch.hpp"
#include "engine/services/pack_index.hpp"

namespace engine::services {

namespace {

using status = fetch_result::status;

fetch_result file_fetch(const std::filesystem::path& path, const chunk_sink& sink, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {status::not_found, "no file " + path.string()};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {status::failed, "cannot open " + path.string()};
  std::vector<char> buf(64 * 1024);
  uint64_t received = 0;
  while (in) {
    if (cancel && cancel->load()) return {status::cancelled, "cancelled"};
    // A folder on a network mount can be slow too; the deadline holds for it as for an address.
    if (timeout_seconds > 0 && std::chrono::steady_clock::now() > deadline) {
      return {status::too_slow, str("past its ", timeout_seconds, " s reading ", path.string())};
    }
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const auto n = static_cast<size_t>(in.gcount());
    if (n == 0) break;
    received += n;
    if (received > max_bytes) return {status::too_large, "more than " + std::to_string(max_bytes) + " bytes"};
    if (!sink(buf.data(), n)) return {status::failed, "stopped by the receiver"};
  }
  if (in.bad()) return {status::failed, "read error in " + path.string()};
  return {status::ok, ""};
}

std::string strip_file_scheme(std::string location) {
  if (location.rfind("file://", 0) == 0) location.erase(0, 7);
  return location;
}

}  // namespace

namespace {
std::mutex agent_mutex;
std::string agent_name;  // guarded by agent_mutex: set on the frame loop, read by transfers on workers
}  // namespace

void set_http_user_agent(std::string agent) {
  std::lock_guard lock(agent_mutex);
  agent_name = std::move(agent);
}

std::string http_user_agent() {
  std::lock_guard lock(agent_mutex);
  return agent_name;
}

bool is_http_address(std::string_view location) {
  return location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
}

fetch_result fetch_location(const std::string& given, const chunk_sink& sink, uint64_t max_bytes,
                            const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) {
  const std::string location = page_address(given);
  if (is_http_address(location)) return http_fetch(location, sink, max_bytes, cancel, timeout_seconds, floor);
  if (location.find("://") != std::string::npos && location.rfind("file://", 0) != 0) {
    return {status::failed, "only http(s) addresses and folders are supported: " + location};
  }
  return file_fetch(strip_file_scheme(location), sink, max_bytes, cancel, timeout_seconds);
}

fetch_result fetch_text(const std::string& location, std::string& out, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) {
  out.clear();
  const chunk_sink sink = [&out](const char* data, size_t size) {
    out.append(data, size);
    return true;
  };
  return fetch_location(location, sink, max_bytes, cancel, timeout_seconds, floor);
}

pack_source::pack_source(std::string location)
    : location_(page_address(std::move(location))), http_(is_http_address(location_)) {
  if (!http_) location_ = strip_file_scheme(location_);
}

std::string pack_source::locate(std::string_view rel) const {
  if (http_) {
    std::string url = location_;
    if (url.empty() || url.back() != '/') url += '/';
    url += rel;
    return url;
  }
  return (std::filesystem::path(location_) / std::string(rel)).string();
}

fetch_result pack_source::fetch(std::string_view rel, const chunk_sink& sink, uint64_t max_bytes,
                                const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) const {
  // Names come from the index; they were checked there, and are checked again here because a path or an
  // address is built from them.
  if (location_.empty()) return {status::failed, "no pack source is set"};
  if (rel != "index.json" && !is_safe_relative_name(rel)) {
    return {status::failed, "unsafe name " + std::string(rel)};
  }
  return fetch_location(locate(rel), sink, max_bytes, cancel, timeout_seconds, floor);
}

}  // namespace engine::services
