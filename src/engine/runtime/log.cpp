// Logging: one mutex around the filter, the sinks and stderr, so lines from worker threads never interleave.
#include "engine/runtime/log.hpp"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct log_state {
  std::mutex mutex;
  log_level level = log_level::info;
  bool to_stderr = true;
  int next_id = 1;
  std::map<int, log_sink> sinks;
};

// Built on first use, so logging from another file's static initialiser finds it ready.
log_state& state() {
  static log_state s;
  return s;
}

const char* level_name(log_level l) {
  switch (l) {
    case log_level::debug: return "debug";
    case log_level::info: return "info";
    case log_level::warn: return "warn";
    case log_level::error: return "error";
  }
  return "?";
}

}  // namespace

void log_set_level(log_level lowest_shown) {
  std::lock_guard lock(state().mutex);
  state().level = lowest_shown;
}

log_level log_get_level() {
  std::lock_guard lock(state().mutex);
  return state().level;
}

bool log_enabled(log_level level) {
  std::lock_guard lock(state().mutex);
  // Sinks receive every level, so one registered sink makes even debug lines worth building while
  // the filter stands at error.
  return level >= state().level || !state().sinks.empty();
}

// The sinks run in id order with the mutex still held. A sink must therefore not call back into
// any log function, which would lock the same mutex twice, and a slow sink holds up every thread
// that logs.
void log_write(log_level level, std::string_view message) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (s.to_stderr && level >= s.level)
    std::fprintf(stderr, "[%s] %.*s\n", level_name(level), static_cast<int>(message.size()), message.data());
  for (auto& [id, sink] : s.sinks) sink(level, message);
}

int log_add_sink(log_sink sink) {
  std::lock_guard lock(state().mutex);
  // Ids start at 1 and are not reused, so removing the same id twice erases nothing the second
  // time.
  const int id = state().next_id++;
  state().sinks.emplace(id, std::move(sink));
  return id;
}

void log_remove_sink(int id) {
  std::lock_guard lock(state().mutex);
  state().sinks.erase(id);
}

void log_set_stderr(bool on) {
  std::lock_guard lock(state().mutex);
  state().to_stderr = on;
}

}  // namespace engine
