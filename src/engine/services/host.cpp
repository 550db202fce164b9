// The services host: wires the settings into the services and answers the small synchronous calls.
#include "engine/services/host.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/runtime/log.hpp"
#include "engine/services/http_fetch.hpp"
#include "engine/storage/storage.hpp"

namespace engine::services {

namespace {

system_kind kind_of(const std::string& name) {
  if (auto k = parse_system_kind(name)) return *k;
  log_warn(str("services: unknown system kind \"", name, "\", taken as android"));
  return system_kind::android;
}

std::string source_of(const settings& s) { return s.pack_source.empty() ? s.default_pack_source : s.pack_source; }

// Never less than one frame, so a countdown set from it always runs. A rate of zero or below
// counts as 60: 2 seconds then give 120 frames.
long frames_of(double seconds, double fps) { return std::max(1L, std::lround(seconds * (fps > 0 ? fps : 60))); }

std::function<double()> clock_of(const settings& s) {
  if (s.clock) return s.clock;
  return [] {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
  };
}

env_reader env_of(const settings& s) {
  if (s.getenv) return s.getenv;
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

bool is_app_key(std::string_view key) {
  if (key.size() != 9) return false;
  for (char c : key) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

// The later initialisers read settings_, because s has been moved from by then. Members are
// initialised in declaration order, so settings_ must stay declared ahead of those that use it.
host::host(storage& st, service_queue& queue, settings s)
    : storage_(st),
      queue_(queue),
      settings_(std::move(s)),
      kind_(kind_of(settings_.system)),
      language_(services::system_language(settings_.lang, env_of(settings_))),
      opener_(settings_.opener ? settings_.opener : std::make_shared<system_opener>()),
      packs_(st, queue, source_of(settings_), settings_.offline, settings_.fps),
      config_(queue, settings_.remote_config_source, settings_.offline,
              frames_of(settings_.remote_config_timeout_seconds, settings_.fps)),
      events_(st, settings_.analytics_max_bytes, clock_of(settings_)) {
  set_http_user_agent(settings_.user_agent);
  // Checked once here, so popUP_update() can send the stored answer without testing it again.
  update_answer_ = settings_.update_answer;
  if (update_answer_ != "Last_ver" && update_answer_ != "Flexible_close" && update_answer_ != "Immediate_close") {
    log_warn(str("services: update answer \"", update_answer_, "\" is not Last_ver, Flexible_close or "
                 "Immediate_close; Last_ver is used"));
    update_answer_ = "Last_ver";
  }
  log_info(str("services: system ", os_kind_name(), ", language ", language_,
               settings_.offline ? ", offline" : ""));
  if (kind_ == system_kind::android) post_assets_copy();
}

// Packs are cancelled first; then the destructor blocks until every address opener still running
// has been joined.
host::~host() {
  packs_.cancel();
  reap_openers(true);
}

void host::wait_idle() {
  packs_.wait_idle();
  config_.wait_idle();
  reap_openers(true);
}

void host::post_assets_copy() {
  // On a device this message ends the platform's copy of the asset files; ours are read in place, so the copy
  // is done as soon as the tree can be read.
  std::error_code ec;
  const auto& root = storage_.assets_root();
  // Opened only to learn whether the directory can be read. The error_code form reports failure
  // without throwing, and an empty directory still passes.
  std::filesystem::directory_iterator it(root, ec);
  if (ec) {
    log_error(str("services: the asset tree ", root.string(), " cannot be read (", ec.message(),
                  "); did the asset generator run? \"assets_copy\" is not sent"));
    return;
  }
  queue_.push(service_record("assets_copy"));
}

void host::step() {
  // Settling comes before the steps below, so work that was in flight is finished when they run,
  // and its results do not depend on thread timing.
  if (settings_.settle_each_frame) wait_idle();
  config_.step();
  packs_.step();
  // Zero means no toast is showing; the text is cleared on the step that brings the count down to
  // zero.
  if (toast_frames_ > 0 && --toast_frames_ == 0) toast_text_.clear();
  reap_openers(false);
}

// The kind is only logged; the answer comes from the settings whatever its value.
void host::popUP_update(int kind) {
  log_info(str("popUP_update(", kind, "): answering ", update_answer_));
  service_record r("Update");
  r.set("event", update_answer_);
  queue_.push(std::move(r));
}

void host::ios_rate_us() { log_info("ios_rate_us: the system rating prompt was requested"); }

void host::IronSource_Init(std::string_view app_key, int flags) {
  if (consent_started_) {
    log_info("IronSource_Init: already started, ignored");
    return;
  }
  // Set before the key is checked: a malformed key brings a warning, but the service still counts
  // as started and later calls are ignored.
  consent_started_ = true;
  // The key itself stays out of the log: only whether it has the expected form.
  if (!is_app_key(app_key)) log_warn("IronSource_Init: the app key is not nine lower-case hex digits");
  log_info(str("IronSource_Init: consent service started (flags ", flags, ")"));
  service_record consent("iron_source");
  consent.set("type", "cmp").set("action", "consent_get");
  // Queued ahead of the age gate, so the consent record comes first when both are sent.
  queue_.push(std::move(consent));
  // An SDK that has been told the age does not ask for it again.
  if (settings_.age_gate && !stored_age()) {
    service_record gate("iron_source");
    gate.set("type", "cmp").set("action", "age_gate");
    queue_.push(std::move(gate));
  }
}

std::string host::IronSource_readConsent() const { return settings_.consent_value; }

void host::IronSource_setAge(int age) {
  // Both ends are accepted, and stored_age() applies the same range, so an age written here can be
  // read back.
  if (age < 0 || age > 150) {
    log_warn(str("IronSource_setAge: ", age, " is not an age in years, ignored"));
    return;
  }
  // If the write fails the age is not kept anywhere else, so the age gate can be asked for again
  // at a later start.
  if (!storage_.write_file(AGE_FILE, std::to_string(age))) {
    log_warn(str("IronSource_setAge: cannot write ", AGE_FILE));
    return;
  }
  log_info("IronSource_setAge: age handed to the consent service");
}

std::optional<int> host::stored_age() const {
  const auto text = storage_.read_file(AGE_FILE, 16);
  // Empty text needs its own test: strtol would return 0 with end at the terminator, which would
  // pass below as age 0.
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text->c_str(), &end, 10);
  // The whole text must be the number. "12" gives 12, while "12" followed by a newline or a letter
  // counts as no stored age.
  if (*end != '\0' || v < 0 || v > 150) return std::nullopt;
  return static_cast<int>(v);
}

void host::open_url(std::string_view address) {
  // A refused address starts no process, so it is handled on the calling thread.
  if (!is_openable_address(address)) {
    open_address(*opener_, address, settings_.market_web_base);  // refuses and logs
    return;
  }
  // Shared by the task and the list entry, letting reap_openers() see that the work is over
  // without blocking on the thread. The task holds its own copies of the address and the opener,
  // since the caller's view may be gone before it runs.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The opener waits for xdg-open (and may try the web form after it), so it runs beside the frame loop.
  background_task t([opener = opener_, address = std::string(address), web = settings_.market_web_base, done] {
    open_address(*opener, address, web);
    done->store(true);
  });
  openers_.push_back({std::move(t), std::move(done)});
}

// Without wait_all, only openers whose flag is set are joined, so the frame loop does not wait for
// a slow one. With it, the call blocks until all have ended. Joining comes before erasing, so no
// entry is dropped with its thread still running.
void host::reap_openers(bool wait_all) {
  for (auto it = openers_.begin(); it != openers_.end();) {
    if (wait_all || it->done->load()) {
      it->thread.join();
      it = openers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool host::network_online() {
  // The offline setting answers at once, without a check of the source.
  if (settings_.offline) return false;
  packs_.refresh_reachable();
  // The answer speaks for the pack source only: other hosts may be reachable while this is false.
  return packs_.source_reachable();
}

void host::app_resumed() { queue_.push(service_record("afterResume")); }

std::string_view host::package_name() const { return settings_.package_name; }

// A new toast replaces the one showing and restarts the count, which step() takes down by one per
// call; at 30 frames a second it lasts 60 steps.
void host::push_toast(std::string_view text) {
  log_info(str("toast: ", text));
  toast_text_ = std::string(text);
  toast_frames_ = frames_of(2.0, settings_.fps);
}

void host::show_message(std::string_view text) {
  log_warn(str("message: ", text));
  // Only a desktop keeps the text for the screen, and a later message overwrites one not yet
  // taken. Other systems just log it.
  if (kind_ == system_kind::desktop) screen_message_ = std::string(text);
}

std::optional<std::string> host::take_screen_message() {
  auto m = std::move(screen_message_);
  // Moving from an optional leaves it engaged, so without this reset the next call would return a
  // message again.
  screen_message_.reset();
  return m;
}

void host::set_power_saving(bool on) {
  // Logged only on a change, so setting the same state repeatedly does not fill the log.
  if (on != power_saving_) log_info(str("power saving ", on ? "on" : "off"));
  power_saving_ = on;
}

}  // namespace engine::services
