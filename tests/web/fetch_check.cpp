// Voice packs over the browser's fetch(): the engine's own download (index, sizes, SHA-256, staging, install)
// against the check server's packs, a relative source resolved against the page, and the transfer's limits:
// the byte bound, the cancel flag, the timeout and the rate floor. The runner writes the packs (packs-check/).
#include <emscripten.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "check.hpp"
#include "engine/runtime/background.hpp"
#include "engine/runtime/service_queue.hpp"
#include "engine/services/pack_download.hpp"
#include "engine/services/pack_source.hpp"
#include "engine/storage/storage.hpp"

namespace fs = std::filesystem;
using engine::services::fetch_result;

// The check has no frame loop; a wait gives the page its turn (the check is built with ASYNCIFY).
void engine::background_pause(std::chrono::milliseconds at_most) { emscripten_sleep(static_cast<unsigned>(at_most.count())); }

namespace {

const fs::path DATA = "/data";

std::string download(const std::string& pack) {
  engine::service_queue queue;
  std::atomic<bool> cancel{false};
  engine::services::download_request req{engine::services::pack_source("packs-check"), pack, DATA, {}};
  const engine::service_record r = engine::services::run_pack_download(req, queue, cancel);
  const std::string status = r.get_string("status");
  return status == "error" ? "error:" + r.get_string("reason") : status;
}

fetch_result::status fetch(const std::string& where, uint64_t max, long timeout, engine::services::rate_floor floor,
                           bool cancel_on_first_bytes = false) {
  std::atomic<bool> cancel{false};
  const engine::services::chunk_sink sink = [&](const char*, size_t) {
    if (cancel_on_first_bytes) cancel.store(true);
    return true;
  };
  return engine::services::fetch_location(where, sink, max, &cancel, timeout, floor).code;
}

}  // namespace

int main() {
  using st = fetch_result::status;
  const engine::services::pack_source source("packs-check");
  check::expect(source.is_http() && source.location().rfind("http://127.0.0.1:", 0) == 0 &&
                    source.location().find("/packs-check") != std::string::npos,
                "a source without a scheme is the page's own folder: " + source.location());

  check::expect(download("sound/ok") == "complete", "a good pack downloads");
  engine::storage data("/assets", DATA);
  check::expect(data.read_file("sound/ok/hello.ogg") == std::string("hello, little painter"),
                "its file is installed with the bytes the server sent");
  check::expect(data.exists("sound/ok/deep/er.ogg"), "a file in a folder of the pack is installed");
  check::expect(download("sound/ok") == "complete", "downloading it again replaces the installed pack");

  const struct {
    const char* pack;
    const char* outcome;
  } refused[] = {
      {"sound/badsum", "error:checksum"},  // one byte differs from what the index hashed
      {"sound/long", "error:size"},        // the server sends more than the index says
      {"sound/short", "error:size"},       // and less
      {"sound/gone", "error:not_found"},   // listed, not served
      {"sound/unlisted", "error:unknown_pack"},
  };
  for (const auto& c : refused) {
    const std::string got = download(c.pack);
    check::expect(got == c.outcome, std::string(c.pack) + " is refused as " + c.outcome + " (got " + got + ")");
    check::expect(!data.dir_exists(c.pack), std::string(c.pack) + " leaves nothing installed");
  }

  check::expect(fetch("packs-check/index.json", 16, 0, {}) == st::too_large, "a body past the bound is refused");
  check::expect(fetch("packs-check/nothing-here", 1 << 20, 0, {}) == st::not_found, "a 404 reads as not found");
  check::expect(fetch("ftp://127.0.0.1/x", 1 << 20, 0, {}) == st::failed, "a scheme other than http(s) fails");
  check::expect(fetch("/slow/a", 1 << 20, 0, {}, true) == st::cancelled, "the cancel flag ends a transfer");
  check::expect(fetch("/slow/b", 1 << 20, 2, {1, 60}) == st::too_slow, "a transfer past its timeout ends");
  check::expect(fetch("/slow/c", 1 << 20, 0, {100, 2}) == st::too_slow, "a transfer under the rate floor ends");
  check::verdict();
  return 0;
}
