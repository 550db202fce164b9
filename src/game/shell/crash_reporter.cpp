#include "game/shell/crash_reporter.hpp"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"

namespace game {

void crash_reporter::log(std::string_view line, double now_seconds) {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (std::filesystem::file_size(file_, ec) > MAX_BYTES && !ec) trim();

  char stamp[32] = "?";
  const std::time_t t = static_cast<std::time_t>(now_seconds);
  std::tm tm{};
  if (gmtime_r(&t, &tm)) std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  // One line per call: a line break inside the text would forge a second entry.
  std::string clean(line);
  for (char& c : clean)
    if (c == '\n' || c == '\r') c = ' ';

  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << stamp << ' ' << clean << '\n';
  out.flush();
  if (!out && !failed_once_) {
    failed_once_ = true;
    engine::log_warn(engine::str("crash log: cannot write ", file_.string(), "; further lines are dropped silently"));
  }
}

void crash_reporter::trim() {
  std::ifstream in(file_, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  size_t cut = text.size() / 2;
  cut = text.find('\n', cut);
  text = cut == std::string::npos ? std::string() : text.substr(cut + 1);
  // Through the one atomic write, so a crash during the trim leaves the old log and no link is followed.
  engine::write_file_atomic(file_, text);
}

}  // namespace game
