// Remote configuration: named values with defaults, replaced by those of a JSON file or address fetched once,
// off the frame loop. Calls are the game's RemoteConfig_* calls; the result is the "remote_config" callback.
// Owns: the current values, the fetch worker and its time limit in frames. Not here: what the game does with
// the values (the services host entity of the game).
// Format: a flat JSON object, {"inter_kitchen": 1.5, "greeting": "text", "flag": true}; at most 256 names
// of up to 64 characters and texts of up to 4096 characters; at most 64 KiB. Other members are ignored.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include "engine/runtime/background.hpp"
#include <utility>
#include <variant>
#include <vector>

#include "engine/runtime/service_queue.hpp"

namespace engine::services {

using config_value = std::variant<double, std::string>;
using config_values = std::map<std::string, config_value>;

constexpr size_t MAX_CONFIG_BYTES = 64 * 1024;
constexpr size_t MAX_CONFIG_NAMES = 256;
constexpr size_t MAX_CONFIG_NAME_CHARS = 64;
constexpr size_t MAX_CONFIG_TEXT_CHARS = 4096;

// A fetched configuration; nullopt (with a log line) when it is not a JSON object within the bounds above.
std::optional<config_values> parse_remote_config(std::string_view text);
// "name;default;name;default": the defaults of RemoteConfig_init, in order; a trailing odd name is dropped.
std::vector<std::pair<std::string, std::string>> parse_config_defaults(std::string_view text);

class remote_config {
 public:
  // `source` "" = none: the fetch then fails after the time limit, as it does offline.
  remote_config(service_queue& queue, std::string source, bool offline, long timeout_frames);
  ~remote_config();
  remote_config(const remote_config&) = delete;
  remote_config& operator=(const remote_config&) = delete;

  // Sets the defaults and starts the one fetch; a later call only changes defaults.
  void init(std::string_view defaults);
  // The current value: a number, or a text that is all a number; nothing for an unknown name.
  std::optional<double> get_double(std::string_view name) const;
  // The current value as text (a number in its shortest form); nothing for an unknown name.
  std::optional<std::string> get_string(std::string_view name) const;

  // Once per frame: takes in a finished fetch or gives up on one past its time limit, and posts
  // {"id":"remote_config","fetch":1 or 0}. Values change only here, on the frame loop.
  void step();
  bool fetch_pending() const { return pending_; }
  void wait_idle();

 private:
  struct fetch_slot {
    std::mutex mutex;
    bool done = false;
    std::optional<config_values> values;
    std::atomic<bool> stop{false};
  };

  service_queue& queue_;
  std::string source_;
  bool offline_;
  long timeout_frames_;
  long frames_left_ = 0;
  bool started_ = false;
  bool pending_ = false;
  config_values values_;
  std::shared_ptr<fetch_slot> slot_;
  background_task worker_;
};

}  // namespace engine::services
