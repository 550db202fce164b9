// The desktop's http(s) transfers, with libcurl (see http_fetch.hpp). Runs on worker threads only.
#include "engine/services/http_fetch.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/runtime/log.hpp"

namespace engine::services {

namespace {

using status = fetch_result::status;

// Transfers start on several worker threads, and the global setup must happen once; call_once also
// makes a second worker wait until the first has finished it.
void curl_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What http_fetch shares with the two callbacks for one transfer. A callback can only tell libcurl
// to stop, so too_large keeps the reason for http_fetch to read afterwards.
struct transfer {
  const chunk_sink* sink;
  uint64_t max_bytes;
  const std::atomic<bool>* cancel;
  uint64_t received = 0;
  bool too_large = false;
  bool sink_stopped = false;
};

// Returning anything other than n makes libcurl end the transfer with an error.
size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<transfer*>(user);
  const size_t n = size * count;
  if (t->cancel && t->cancel->load()) return 0;
  // Catches a body whose length was not announced. The chunk that crosses the bound is dropped
  // whole: with max_bytes 100 and 90 received, a chunk of 20 makes 110, so the sink has seen only
  // 90.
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

// Sees a cancel while no data arrives, when on_data is not called; a nonzero return aborts the
// transfer.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<transfer*>(user);
  return (t->cancel && t->cancel->load()) ? 1 : 0;
}

}  // namespace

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
  // Keeps libcurl from using signals for its timeouts, which is unsafe with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
  // A transfer under the floor over its window fails instead of holding the one download slot for ever.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, floor.bytes_per_second));
  // Zero would switch the speed check off, so both floor values are raised to at least 1.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, floor.window_seconds));
  if (timeout_seconds > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
  // A server that announces more than we take is refused before its body arrives.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_bytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  // Progress calls are off by default; without this on_progress would never run.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  const std::string agent = http_user_agent();
  if (!agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  const CURLcode rc = curl_easy_perform(curl);
  long http_code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http_code);
  curl_easy_cleanup(curl);

  // Tested before rc, because an abort from a callback looks like an ordinary libcurl error. A
  // cancel set just after the last byte also counts.
  if (cancel && cancel->load()) return {status::cancelled, "cancelled"};
  if (t.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
    return {status::too_large, "more than " + std::to_string(max_bytes) + " bytes"};
  }
  // The connect limit, the rate floor and the total timeout all end in this one code.
  if (rc == CURLE_OPERATION_TIMEDOUT) {
    return {status::too_slow, str("slower than ", floor.bytes_per_second, " bytes/s over ", floor.window_seconds,
                                  " s, or past its ", timeout_seconds, " s (", error[0] ? error : "timed out", ")")};
  }
  if (rc != CURLE_OK) {
    return {status::failed, std::string(curl_easy_strerror(rc)) + (error[0] ? std::string(": ") + error : "")};
  }
  // HTTP errors are not libcurl errors here, so the sink may already hold the body of an error
  // page; callers must discard it unless the status is ok.
  if (http_code == 404 || http_code == 410) return {status::not_found, "HTTP " + std::to_string(http_code)};
  if (http_code < 200 || http_code >= 300) return {status::failed, "HTTP " + std::to_string(http_code)};
  return {status::ok, ""};
}

std::string page_address(std::string location) { return location; }

}  // namespace engine::services
