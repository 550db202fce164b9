// The browser's http(s) transfers (see http_fetch.hpp), with fetch() on the page's side (http_fetch.js).
// The page fetches and queues what arrives; this side runs inside a background task and takes the queued bytes
// into the sink between waits, so it never blocks the page: every wait is a background_pause(). The byte bound,
// the timeout and the rate floor are kept here, as the desktop's libcurl keeps them; the cancel flag aborts the
// page's request (AbortController).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "engine/runtime/background.hpp"
#include "engine/runtime/log.hpp"
#include "engine/services/http_fetch.hpp"

extern "C" {
int cz_fetch_start(const char* url, double max_bytes);
// 0 while the response is still coming, 1 when it is all here, 2 when it failed.
int cz_fetch_state(int id);
// Copies up to `size` queued bytes into `out`; how many.
int cz_fetch_take(int id, char* out, int size);
int cz_fetch_http_status(int id);
// Why it failed, as the page saw it: "too_large" for a body past the bound, else a message.
int cz_fetch_detail(int id, char* out, int size);
void cz_fetch_cancel(int id);
void cz_fetch_end(int id);
char* cz_page_address(const char* location);
}

namespace engine::services {

namespace {

using status = fetch_result::status;
using clock = std::chrono::steady_clock;

// Long enough for a frame's worth of bytes, short enough that a cancel is seen at once.
constexpr auto PAUSE = std::chrono::milliseconds(10);
constexpr int CHUNK = 64 * 1024;

struct request {
  int id;
  explicit request(int i) : id(i) {}
  ~request() { cz_fetch_end(id); }
  request(const request&) = delete;
  request& operator=(const request&) = delete;
};

std::string detail_of(int id) {
  char text[512] = {};
  cz_fetch_detail(id, text, sizeof text);
  return text;
}

}  // namespace

fetch_result http_fetch(const std::string& url, const chunk_sink& sink, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor) {
  if (!is_http_address(url)) return {status::failed, "only http(s) addresses are supported: " + url};
  const request r(cz_fetch_start(url.c_str(), static_cast<double>(max_bytes)));
  if (r.id <= 0) return {status::failed, "the page could not start a request"};
  const auto start = clock::now();
  const auto deadline = start + std::chrono::seconds(timeout_seconds);
  const long window = std::max(1L, floor.window_seconds);
  auto window_start = start;
  uint64_t received = 0, window_bytes = 0;
  std::vector<char> buffer(CHUNK);
  for (;;) {
    if (cancel && cancel->load()) {
      cz_fetch_cancel(r.id);
      return {status::cancelled, "cancelled"};
    }
    const int n = cz_fetch_take(r.id, buffer.data(), CHUNK);
    if (n > 0) {
      received += static_cast<uint64_t>(n);
      if (received > max_bytes) {
        cz_fetch_cancel(r.id);
        return {status::too_large, "more than " + std::to_string(max_bytes) + " bytes"};
      }
      if (!sink(buffer.data(), static_cast<size_t>(n))) {
        cz_fetch_cancel(r.id);
        return {status::failed, "stopped by the receiver"};
      }
      continue;  // more may be queued already
    }
    const int state = cz_fetch_state(r.id);
    if (state == 1) break;
    if (state == 2) {
      const std::string why = detail_of(r.id);
      if (why == "too_large") return {status::too_large, "more than " + std::to_string(max_bytes) + " bytes"};
      const int http = cz_fetch_http_status(r.id);
      if (http == 404 || http == 410) return {status::not_found, "HTTP " + std::to_string(http)};
      return {status::failed, why};
    }
    const auto now = clock::now();
    if (timeout_seconds > 0 && now > deadline) {
      cz_fetch_cancel(r.id);
      return {status::too_slow, str("past its ", timeout_seconds, " s")};
    }
    // The rate floor as libcurl keeps it: each window of that many seconds must bring its share of bytes.
    if (now - window_start >= std::chrono::seconds(window)) {
      if (received - window_bytes < static_cast<uint64_t>(std::max(1L, floor.bytes_per_second)) * window) {
        cz_fetch_cancel(r.id);
        return {status::too_slow, str("slower than ", floor.bytes_per_second, " bytes/s over ", window, " s")};
      }
      window_start = now;
      window_bytes = received;
    }
    background_pause(PAUSE);
  }
  const int http = cz_fetch_http_status(r.id);
  if (http == 404 || http == 410) return {status::not_found, "HTTP " + std::to_string(http)};
  if (http < 200 || http >= 300) return {status::failed, "HTTP " + std::to_string(http)};
  return {status::ok, ""};
}

std::string page_address(std::string location) {
  char* resolved = cz_page_address(location.c_str());
  if (!resolved) return location;
  std::string out(resolved);
  std::free(resolved);
  return out;
}

}  // namespace engine::services
