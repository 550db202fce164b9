// Service callbacks: key-value records that platform services post from any thread and that the frame loop
// delivers to every entity between frames (after a scene change, before the next frame's input).
// Owns: the record type and the thread-safe queue. Not here: who handles a record (each entity looks at "id").
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

using service_value = std::variant<double, std::string>;

// One callback: {"id": "remote_assets", "r": "download", "total_size": 1234, ...}.
struct service_record {
  std::map<std::string, service_value> values;

  service_record() = default;
  explicit service_record(std::string id) { values["id"] = std::move(id); }

  service_record& set(const std::string& key, std::string v) {
    values[key] = std::move(v);
    return *this;
  }
  service_record& set(const std::string& key, const char* v) { return set(key, std::string(v)); }
  service_record& set(const std::string& key, double v) {
    values[key] = v;
    return *this;
  }

  bool has(const std::string& key) const { return values.count(key) != 0; }
  // A text member, or "" when absent or a number (callers treat an unusable reply as the normal case).
  std::string get_string(const std::string& key) const;
  // A number member; a text that holds a number reads as that number; otherwise nullopt.
  std::optional<double> get_number(const std::string& key) const;
  std::string id() const { return get_string("id"); }
};

class service_queue {
 public:
  void push(service_record record);
  // Everything queued so far, oldest first; the queue is empty afterwards.
  std::vector<service_record> take_all();
  bool empty() const;

 private:
  mutable std::mutex mutex_;
  std::vector<service_record> records_;
};

}  // namespace engine
