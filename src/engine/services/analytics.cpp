// Analytics lines: appended with one write() on an O_APPEND descriptor, so a line is never interleaved with
// another; rotation renames the full file over the old one before the next line goes into a fresh file.
// A line that a full disk (or a kill) cut short is taken back, or cut off before the next event, so every
// event starts on a line of its own.
#include "engine/services/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "engine/storage/write_hook.hpp"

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
  const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !repair_tail(fd, static_cast<off_t>(st.st_size))) {
    ::close(fd);
    return false;
  }
  const off_t before = ::lseek(fd, 0, SEEK_END);
  const ssize_t n = ::write(fd, text.data(), text.size());
  const bool ok = n == static_cast<ssize_t>(text.size());
  // A full disk takes part of a line: take it back at once, so the file holds whole events only.
  // (Should that fail too, the next append finds the torn tail and cuts it.)
  if (!ok && n > 0 && before >= 0) (void)!::ftruncate(fd, before);
  ::close(fd);
  after_data_write();
  return ok;
}

bool analytics::repair_tail(int fd, off_t size) {
  if (size <= 0) return true;
  char last = '\n';
  if (::pread(fd, &last, 1, size - 1) != 1) return false;
  if (last == '\n') return true;
  // A line cut short by a full disk or a kill: back to just after the last whole line (or to nothing).
  off_t cut = 0;
  char buf[4096];
  for (off_t end = size; end > 0 && cut == 0;) {
    const off_t start = std::max<off_t>(0, end - static_cast<off_t>(sizeof buf));
    const ssize_t n = ::pread(fd, buf, static_cast<size_t>(end - start), start);
    if (n != end - start) return false;
    for (ssize_t i = n - 1; i >= 0; --i) {
      if (buf[i] == '\n') {
        cut = start + i + 1;
        break;
      }
    }
    end = start;
  }
  if (::ftruncate(fd, cut) != 0) return false;
  log_warn(str("analytics: ", FILE_NAME, " ended in a torn line of ", size - cut,
               " bytes (a full disk or a crash); cut back to the last whole event"));
  return true;
}

}  // namespace engine::services
