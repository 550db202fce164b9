// One http(s) transfer, the part of pack_source.hpp that each platform does its own way.
// Owns: the transfer: libcurl on the desktop (http_fetch.cpp), the browser's fetch() (http_fetch_web.cpp and
// http_fetch.js). Not here: folders, names inside a source, what is fetched (pack_source.cpp and its callers).
// Both keep the same rules: http and https only, the byte bound, the cancel flag, the timeout, the rate floor.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/services/pack_source.hpp"

namespace engine::services {

// Streams the body of `url` into the sink as it arrives; the result says how it ended.
fetch_result http_fetch(const std::string& url, const chunk_sink& sink, uint64_t max_bytes,
                        const std::atomic<bool>* cancel, long timeout_seconds, const rate_floor& floor);

// The name every later transfer gives itself (User-Agent), set once by the services host before its first
// transfer; "" (the default) sends none. The browser sends its own and ignores this.
void set_http_user_agent(std::string agent);
std::string http_user_agent();

// Where a location given without a scheme is fetched from. On the desktop it is a folder, unchanged; in the
// browser there are no folders to fetch from, so "packs" is the page's own "packs/" on the page's server.
std::string page_address(std::string location);

}  // namespace engine::services
