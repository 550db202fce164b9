// The platform services the game calls, behind one object: voice packs, remote configuration, the update
// and rating prompts, the consent SDK layer, analytics, opening addresses, and the facts of the system
// (kind, language, network state, toasts, the non-blocking message, the power-saving switch).
// Owns: one of each service and their worker threads; nothing is global, so a test makes fresh hosts.
// Not here: what the game does with the answers. Every asynchronous answer is a record posted to the
// service queue, which the frame loop delivers between frames; step() runs once per frame.
// Threads: every call is for the frame loop. Workers post records and never touch this object's state.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "engine/runtime/background.hpp"
#include <vector>

#include "engine/runtime/service_queue.hpp"
#include "engine/services/analytics.hpp"
#include "engine/services/remote_assets.hpp"
#include "engine/services/remote_config.hpp"
#include "engine/services/settings.hpp"
#include "engine/services/system_info.hpp"
#include "engine/services/url_opener.hpp"

namespace engine {
class storage;
}

namespace engine::services {

class host {
 public:
  // Where IronSource_setAge keeps the age, in writable storage.
  static constexpr const char* AGE_FILE = "iron_source_age.txt";

  // `st` and `queue` must outlive the host. In the android kind, "assets_copy" is posted here once the asset
  // tree is found readable.
  host(storage& st, service_queue& queue, settings s);
  ~host();
  host(const host&) = delete;
  host& operator=(const host&) = delete;

  // Once per frame: time limits, toast countdown, the pack source's reachability.
  void step();
  // Blocks until every worker has ended (tests; the destructor does it too, after cancelling).
  void wait_idle();

  // Voice packs (callbacks "remote_assets"; see remote_assets.hpp for the replies).
  std::string remote_assets_find_start(std::string_view folder) { return packs_.find_start(folder); }
  std::string remote_assets_find_next() { return packs_.find_next(); }
  std::string remote_assets_check(std::string_view pack) { return packs_.check(pack); }
  std::string remote_assets_download(std::string_view pack) { return packs_.download(pack); }
  void remote_assets_cancel() { packs_.cancel(); }

  // Remote configuration (callback "remote_config" with "fetch" 1 or 0).
  void RemoteConfig_init(std::string_view defaults, bool /*unused by the game*/ = false) { config_.init(defaults); }
  std::optional<double> RemoteConfig_getDouble(std::string_view name) const { return config_.get_double(name); }
  std::optional<std::string> RemoteConfig_getString(std::string_view name) const {
    return config_.get_string(name);
  }

  // Update prompt: answers {"id":"Update","event":<the setting, "Last_ver" by default>}.
  void popUP_update(int kind);
  // The iOS rating prompt: there is none here, the request is logged.
  void ios_rate_us();

  // Consent SDK layer (callbacks {"id":"iron_source","type":"cmp","action":...}). Init posts
  // "consent_get", then "age_gate" when the settings ask for it and no age has been set yet (a restart after
  // the age was given does not ask again); the app key is checked, never logged.
  void IronSource_Init(std::string_view app_key, int flags = 0);
  std::string IronSource_readConsent() const;
  // Keeps the age (whole years, 0 to 150) in AGE_FILE; other values are refused with a log line.
  void IronSource_setAge(int age);
  std::optional<int> stored_age() const;
  bool consent_started() const { return consent_started_; }

  // Analytics: one JSON line per event in writable storage (analytics.hpp).
  void send_event(std::string_view name, const std::vector<event_value>& values = {}) {
    events_.send_event(name, values);
  }

  // Opens an address with the system's opener on a worker thread; every address is logged.
  void open_url(std::string_view address);

  // Facts of the system.
  // The front end calls this when the game comes back to the foreground: posts {"id":"afterResume"}.
  void app_resumed();
  // The app's own package name (settings::package_name), for the store page "market://details?id=" + name.
  std::string_view package_name() const;
  system_kind os_kind() const { return kind_; }
  const char* os_kind_name() const { return system_kind_name(kind_); }
  const std::string& system_language() const { return language_; }
  // Online unless --offline or the setting says so, and unless the pack source cannot be reached.
  bool network_online();

  // A short system message: the text and a countdown of about two seconds in frames; the front end draws it.
  void push_toast(std::string_view text);
  const std::string& toast_text() const { return toast_text_; }
  long toast_frames_left() const { return toast_frames_; }

  // The non-blocking message (the image cache's "sprite load error: …"): always logged; in the desktop kind
  // also kept for the front end to show, which takes it.
  void show_message(std::string_view text);
  std::optional<std::string> take_screen_message();

  // The device's power-saving switch; false keeps the screen awake (the front end sets SDL's screensaver).
  void set_power_saving(bool on);
  bool power_saving() const { return power_saving_; }

  remote_assets& packs() { return packs_; }
  remote_config& config() { return config_; }
  analytics& events() { return events_; }
  const settings& current_settings() const { return settings_; }

 private:
  struct opener_job {
    background_task thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void post_assets_copy();
  void reap_openers(bool wait_all);

  storage& storage_;
  service_queue& queue_;
  settings settings_;
  system_kind kind_;
  std::string language_;
  std::shared_ptr<url_opener> opener_;
  remote_assets packs_;
  remote_config config_;
  analytics events_;
  std::string update_answer_;
  bool consent_started_ = false;
  std::string toast_text_;
  long toast_frames_ = 0;
  std::optional<std::string> screen_message_;
  bool power_saving_ = true;
  std::list<opener_job> openers_;
};

}  // namespace engine::services
