// Chunked fetching from a folder or over http(s). Runs on worker threads only: it touches nothing of the
// frame loop, and every transfer can be stopped through its cancel flag within a fraction of a second.
#include "engine/services/pack_source.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <vector>

#include "engine/runtime/log.hpp"
#include "engine/services/pack_index.hpp"

namespace engine::services {

namespace {

using status = fetch_result::status;

void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct transfer {
  const chunk_sink* sink;
  uint64_t max_bytes;
  const std::atomic<bool>* cancel;
  uint64_t received = 0;
  bool too_large = false;
  bool sink_stopped = false;
};

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  const size_t n = size * count;
  if (t->cancel && t->cancel->load()) return 0;
  if (t->received + n > t->max_bytes) {
    t->too_large = true;
    return 0;
  }
  t->received += n;
  if (!(*t->sink)(data, n)) {
    t->sink_stopped = true;
    return 0;
  }
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<transfer*>(user);
  return (t->cancel && t->cancel->load()) ? 1 : 0;
}

fetch_result http_fetch(const std::string& url, const chunk_sink& sink, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) {
  curl_init_once();
  CURL* curl = curl_easy_init();
  if (!curl) return {status::failed, "libcurl could not start a transfer"};
  transfer t{&sink, max_bytes, cancel};
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  // A transfer under the floor over its window fails instead of holding the one download slot for ever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, floor.bytes_per_second));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, floor.window_seconds));
  if (timeout_seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
  // A server that announces more than we take is refused before its body arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "crayonzoo");
  const CURLcode rc = curl_easy_perform(curl);
  long http_code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_code);
  curl_easy_cleanup(curl);

  if (cancel && cancel->load()) return {status::cancelled, "cancelled"};
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    return {status::too_large, "more than " + std::to_string(max_bytes) + " bytes"};
  }
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    return {status::too_slow, str("slower than ", floor.bytes_per_second, " bytes/s over ", floor.window_seconds,
                                  " s, or past its ", timeout_seconds, " s (", error[0] ? error : "timed out", ")")};
  }
  if (rc != CURLE_OK) {
    return {status::failed, std::string(curl_easy_strerror(rc)) + (error[0] ? std::string(": ") + error : "")};
  }
  if (http_code == 404 || http_code == 410) return {status::not_found, "HTTP " + std::to_string(http_code)};
  if (http_code < 200 || http_code >= 300) return {status::failed, "HTTP " + std::to_string(http_code)};
  return {status::ok, ""};
}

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

bool is_http_address(std::string_view location) {
  return location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0;
}

fetch_result fetch_location(const std::string& location, const chunk_sink& sink, uint64_t max_bytes,
                            const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) {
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

pack_source::pack_source(std::string location) : location_(std::move(location)), http_(is_http_address(location_)) {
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
