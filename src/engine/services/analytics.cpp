// Analytics lines: appended with one write() on an O_APPEND descriptor, so a line is never interleaved with
// another; rotation renames the full file over the old one before the next line goes into a fresh file.
#include "engine/services/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"

namespace engine::services {

namespace fs = std::filesystem;

namespace {

std::string cut_utf8(std::string s, size_t max_chars) {
  if (s.size() <= max_chars) return s;
  size_t n = max_chars;
  // Back up to the start of a UTF-8 sequence so the text stays valid.
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

}  // namespace

analytics::analytics(storage& st, size_t max_bytes, std::function<double()> clock)
    : storage_(st), max_bytes_(std::max<size_t>(max_bytes, 1024)), clock_(std::move(clock)) {}

std::string analytics::line(std::string_view name, const std::vector<event_value>& values) const {
  nlohmann::ordered_json vals = nlohmann::ordered_json::array();
  for (size_t i = 0; i < values.size() && i < MAX_VALUES; ++i) {
    std::visit(
        [&vals](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, std::string>) {
            vals.push_back(cut_utf8(v, MAX_VALUE_CHARS));
          } else if constexpr (std::is_same_v<T, double>) {
            // Whole numbers read as whole numbers ("3", not "3.0"); others keep their fraction.
            if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) {
              vals.push_back(static_cast<long long>(v));
            } else if (std::isfinite(v)) {
              vals.push_back(v);
            } else {
              vals.push_back(nullptr);
            }
          } else {
            vals.push_back(v);
          }
        },
        values[i].v);
  }
  const nlohmann::ordered_json j = {{"time", clock_ ? clock_() : 0.0},
                            {"name", cut_utf8(std::string(name), MAX_VALUE_CHARS)},
                            {"values", vals}};
  // Invalid UTF-8 from a caller is replaced, never thrown on: an event must not stop the game.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

void analytics::send_event(std::string_view name, const std::vector<event_value>& values) {
  if (values.size() > MAX_VALUES) log_debug(str("send_event ", name, ": values past the ", MAX_VALUES, "th dropped"));
  const std::string text = line(name, values);
  if (log_enabled(log_level::debug)) log_debug(str("event ", text.substr(0, text.size() - 1)));
  if (append(text)) {
    failure_logged_ = false;
  } else if (!failure_logged_) {
    failure_logged_ = true;
    log_warn(str("analytics: cannot write ", FILE_NAME, " in writable storage; events are dropped until a "
                 "write succeeds again"));
  }
}

bool analytics::append(const std::string& text) {
  const auto path = storage_.data_path(FILE_NAME);
  const auto old_path = storage_.data_path(OLD_FILE_NAME);
  if (!path || !old_path) return false;
  std::error_code ec;
  fs::create_directories(path->parent_path(), ec);
  struct stat st {};
  if (::stat(path->c_str(), &st) == 0 && static_cast<size_t>(st.st_size) + text.size() > max_bytes_) {
    // The previous generation is replaced: the two files together never pass twice the bound.
    if (::rename(path->c_str(), old_path->c_str()) != 0) return false;
  }
  const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const ssize_t n = ::write(fd, text.data(), text.size());
  const bool ok = n == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok;
}

}  // namespace engine::services
