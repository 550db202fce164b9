// Logging for the engine and the game.
// Owns: the level filter, the stderr writer and extra sinks (tests record lines through them).
// Not here: the crash-report file (the game's CrashReport_log writes through the storage module).
// Thread-safe: service workers log from their own threads.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class log_level { debug = 0, info = 1, warn = 2, error = 3 };

using log_sink = std::function<void(log_level, std::string_view)>;

void log_set_level(log_level lowest_shown);
log_level log_get_level();
bool log_enabled(log_level level);
void log_write(log_level level, std::string_view message);

// Extra sinks see every line of every level, whatever the stderr filter; the id removes it again.
int log_add_sink(log_sink sink);
void log_remove_sink(int id);
// Silences stderr (tests that provoke errors on purpose); sinks still see everything.
void log_set_stderr(bool on);

inline void log_debug(std::string_view m) { log_write(log_level::debug, m); }
inline void log_info(std::string_view m) { log_write(log_level::info, m); }
inline void log_warn(std::string_view m) { log_write(log_level::warn, m); }
inline void log_error(std::string_view m) { log_write(log_level::error, m); }

// str("scene: ", name, " at ", frame): concatenates anything an ostream can print.
template <class... Args>
std::string str(const Args&... args) {
  std::ostringstream out;
  (out << ... << args);
  return out.str();
}

}  // namespace engine
