/*
 * Reads typed values out of service records and passes records between threads under one mutex.
 * Posting threads push, and the consumer takes the whole batch at once.
 */
#include "engine/runtime/service_queue.hpp"

#include <cstdlib>

namespace engine {

std::string service_record::get_string(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return {};
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return {};
}

std::optional<double> service_record::get_number(const std::string& key) const {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  if (const auto* d = std::get_if<double>(&it->second)) return *d;
  const std::string& s = std::get<std::string>(it->second);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // Text must be used up entirely: "12" gives 12, while "12px" stops at the p and gives nullopt.
  if (end == s.c_str() || *end != '\0') return std::nullopt;
  return v;
}

void service_queue::push(service_record record) {
  std::lock_guard lock(mutex_);
  records_.push_back(std::move(record));
}

std::vector<service_record> service_queue::take_all() {
  std::lock_guard lock(mutex_);
  std::vector<service_record> out;
  // Swapping empties the queue without copying records, and the caller handles them after the lock
  // is released, so a handler may push again.
  out.swap(records_);
  return out;
}

bool service_queue::empty() const {
  std::lock_guard lock(mutex_);
  return records_.empty();
}

}  // namespace engine
