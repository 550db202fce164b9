// Log lines recorded for a test while this object lives: every line at or above a level, from any thread
// (service workers log too). `quiet` also keeps them off stderr for tests that provoke errors on purpose.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/log.hpp"

namespace test_support {

class log_capture {
 public:
  struct options {
    engine::log_level min = engine::log_level::debug;
    bool quiet = false;
  };
  log_capture() : log_capture(options{}) {}
  explicit log_capture(options o) : quiet_(o.quiet) {
    if (quiet_) engine::log_set_stderr(false);
    id_ = engine::log_add_sink([this, min = o.min](engine::log_level level, std::string_view line) {
      if (level < min) return;
      std::lock_guard lock(m_);
      lines_.emplace_back(line);
    });
  }
  ~log_capture() {
    engine::log_remove_sink(id_);
    if (quiet_) engine::log_set_stderr(true);
  }
  log_capture(const log_capture&) = delete;
  log_capture& operator=(const log_capture&) = delete;

  // A copy of the lines so far, oldest first.
  std::vector<std::string> lines() const {
    std::lock_guard lock(m_);
    return lines_;
  }
  // The lines containing `part`.
  std::vector<std::string> matching(std::string_view part) const {
    std::lock_guard lock(m_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }
  // Every line, each ended by a newline (for failure messages).
  std::string all() const {
    std::string out;
    for (const auto& l : lines()) out += l + "\n";
    return out;
  }
  bool contains(std::string_view part) const { return !matching(part).empty(); }
  int count(std::string_view part) const { return static_cast<int>(matching(part).size()); }
  void clear() {
    std::lock_guard lock(m_);
    lines_.clear();
  }

 private:
  bool quiet_;
  int id_ = 0;
  mutable std::mutex m_;
  std::vector<std::string> lines_;
};

}  // namespace test_support
