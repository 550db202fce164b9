// Usage analytics: each send_event is one JSON line in writable storage, {"time":..,"name":..,"values":[..]}.
// Owns: the event file, its rotation at a size bound, and the values' bounds. Not here: which events the
// game sends (the game's analytics entity).
// Privacy: a line holds the time, the event's name and its values, nothing else; no identifier of the child,
// the device or the installation is ever added. Values are cut at 256 characters, at most 8 per event.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {
class storage;
}

namespace engine::services {

// One value of an event: a text, a number or a yes/no (a const char* stays a text).
struct event_value {
  std::variant<std::string, double, bool> v;
  event_value(std::string_view s) : v(std::string(s)) {}
  event_value(const char* s) : v(std::string(s)) {}
  event_value(const std::string& s) : v(s) {}
  event_value(double d) : v(d) {}
  event_value(int i) : v(static_cast<double>(i)) {}
  event_value(long i) : v(static_cast<double>(i)) {}
  event_value(long long i) : v(static_cast<double>(i)) {}
  event_value(unsigned i) : v(static_cast<double>(i)) {}
  event_value(unsigned long i) : v(static_cast<double>(i)) {}
  event_value(unsigned long long i) : v(static_cast<double>(i)) {}
  event_value(bool b) : v(b) {}
};

class analytics {
 public:
  // The current file and the one it rotates into, in writable storage.
  static constexpr const char* FILE_NAME = "analytics/events.jsonl";
  static constexpr const char* OLD_FILE_NAME = "analytics/events.1.jsonl";
  static constexpr size_t MAX_VALUES = 8;
  static constexpr size_t MAX_VALUE_CHARS = 256;

  analytics(storage& st, size_t max_bytes, std::function<double()> clock);

  void send_event(std::string_view name, const std::vector<event_value>& values = {});
  // The line send_event would append (tests, and the log at debug level).
  std::string line(std::string_view name, const std::vector<event_value>& values) const;

 private:
  bool append(const std::string& line);
  // Cuts a torn last line off the open file of `size` bytes; false when the file cannot be read or cut.
  bool repair_tail(int fd, off_t size);

  storage& storage_;
  size_t max_bytes_;
  std::function<double()> clock_;
  bool failure_logged_ = false;
};

}  // namespace engine::services
