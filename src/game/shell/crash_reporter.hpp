// The crash reporter: text lines handed to it are appended to a log file in writable storage, one line each,
// with the time. The file is cut back to its newer half when it grows past a bound, so it never fills a device.
// Appending cannot tear an older line; a failed write is logged once and the line dropped. The game's own
// (CrashReport_log); the engine knows nothing of it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace game {

class crash_reporter {
 public:
  static constexpr size_t MAX_BYTES = 256 * 1024;

  explicit crash_reporter(std::filesystem::path file) : file_(std::move(file)) {}
  void log(std::string_view line, double now_seconds);
  const std::filesystem::path& file() const { return file_; }

 private:
  void trim();
  std::filesystem::path file_;
  bool failed_once_ = false;
};

}  // namespace game
