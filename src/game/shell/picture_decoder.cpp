#include "game/shell/picture_decoder.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/gfx/png_io.hpp"

namespace game {

std::string file_stamp(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) return "";
  const auto time = std::filesystem::last_write_time(file, ec);
  if (ec) return "";
  // The clock's count is 128 bits wide in some standard libraries (the browser's); 64 hold any file's time.
  return std::to_string(size) + "@" + std::to_string(static_cast<long long>(time.time_since_epoch().count()));
}

namespace {
// The longest the task rests between looks at an empty queue (a new file wakes it at once).
constexpr std::chrono::milliseconds IDLE_LOOK{1000};
}  // namespace

std::vector<engine::gfx::pixmap> picture_decoder::decode(const std::string& file, int frames) {
  std::vector<engine::gfx::pixmap> pictures;
  engine::gfx::pixmap px;
  // On the task, each row may wait for the frame loop's idle time (a frame that needs the file waits for it).
  if (!engine::gfx::png_load(file, px, engine::background_checkpoint)) return pictures;
  if (frames > 1) return engine::gfx::split_strip(px, frames);
  pictures.push_back(std::move(px));
  return pictures;
}

picture_decoder::~picture_decoder() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    stopping_ = true;
  }
  work_.notify_all();
  task_.join();
}

void picture_decoder::ask(const std::vector<std::string>& files, int frames) {
  bool start_task = false;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& f : files) {
      if (files_.count(f)) continue;
      files_[f] = {file_stamp(f), state::waiting, std::max(frames, 1), {}};
      queue_.push_back(f);
    }
    if (!queue_.empty() && !started_) started_ = start_task = true;
  }
  if (start_task) task_ = engine::background_task([this] { run(); });
  work_.notify_all();
}

void picture_decoder::start(const std::vector<std::string>& files, int frames) {
  {
    std::lock_guard lock(mutex_);
    const bool same = !files.empty() && files.size() == files_.size() &&
                      std::all_of(files.begin(), files.end(), [&](const std::string& f) {
                        auto it = files_.find(f);
                        return it != files_.end() && it->second.stamp == file_stamp(f) &&
                               it->second.frames == std::max(frames, 1);
                      });
    if (same) return;
    // A file being decoded finds its entry gone and drops its pixels.
    files_.clear();
    queue_.clear();
  }
  ask(files, frames);
}

void picture_decoder::run() {
  // The decodes use the time the frame loop leaves idle, never a share of a frame (one core).
  engine::background_lower_priority();
  for (;;) {
    std::string file;
    int frames = 1;
    {
      std::unique_lock lock(mutex_);
      if (stopping_) return;
      if (queue_.empty()) {
        engine::background_wait(lock, work_, IDLE_LOOK, [this] { return stopping_ || !queue_.empty(); });
        continue;
      }
      file = std::move(queue_.front());
      queue_.pop_front();
      auto it = files_.find(file);
      // Taken (and decoded by the frame that needed it) or forgotten meanwhile.
      if (it == files_.end() || it->second.now != state::waiting) continue;
      it->second.now = state::decoding;
      frames = it->second.frames;
      under_way_ = file;
    }
    std::vector<engine::gfx::pixmap> pictures = decode(file, frames);
    {
      std::lock_guard lock(mutex_);
      under_way_.clear();
      auto it = files_.find(file);
      // Only the entry this decode was for: one forgotten and asked for again waits for a decode of its own.
      if (it != files_.end() && it->second.now == state::decoding) {
        it->second.now = state::done;
        it->second.pictures = std::move(pictures);
      }
    }
    decoded_.notify_all();
    // Where tasks share the one thread, each file gets a frame of its own.
    engine::background_pause(std::chrono::milliseconds(0));
  }
}

bool picture_decoder::decoding(const std::string& file) {
  std::lock_guard lock(mutex_);
  return under_way_ == file;
}

bool picture_decoder::ready(const std::string& file) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(file);
  return it == files_.end() || it->second.now == state::done;
}

std::optional<std::vector<engine::gfx::pixmap>> picture_decoder::take_out(std::map<std::string, entry>::iterator it,
                                                                         const std::string& file) {
  entry e = std::move(it->second);
  files_.erase(it);
  if (e.stamp.empty() || e.stamp != file_stamp(file) || e.pictures.empty()) return std::nullopt;
  return std::move(e.pictures);
}

std::optional<engine::gfx::pixmap> picture_decoder::take(const std::string& file) {
  auto got = take_frames(file);
  if (!got || got->size() != 1) return std::nullopt;
  return std::move(got->front());
}

std::optional<std::vector<engine::gfx::pixmap>> picture_decoder::take_frames(const std::string& file) {
  std::unique_lock lock(mutex_);
  for (;;) {
    auto it = files_.find(file);
    if (it == files_.end()) return std::nullopt;
    switch (it->second.now) {
      case state::done:
        return take_out(it, file);
      case state::waiting: {
        // Its turn has not come: decoded here rather than after the files before it.
        const std::string stamp = std::move(it->second.stamp);
        const int frames = it->second.frames;
        files_.erase(it);
        queue_.erase(std::remove(queue_.begin(), queue_.end(), file), queue_.end());
        lock.unlock();
        if (stamp.empty() || stamp != file_stamp(file)) return std::nullopt;
        auto pictures = decode(file, frames);
        if (pictures.empty()) return std::nullopt;
        return pictures;
      }
      case state::decoding: {
        // Only threads get here: a cooperative task never hands the turn back in the middle of a decode.
        const engine::background_frame_waits waiting;
        decoded_.wait(lock);
        break;
      }
    }
  }
}

std::optional<engine::gfx::pixmap> picture_decoder::take_ready(const std::string& file) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(file);
  if (it == files_.end() || it->second.now != state::done) return std::nullopt;
  auto got = take_out(it, file);
  if (!got || got->size() != 1) return std::nullopt;
  return std::move(got->front());
}

bool picture_decoder::busy() {
  std::lock_guard lock(mutex_);
  return std::any_of(files_.begin(), files_.end(), [](const auto& f) { return f.second.now != state::done; });
}

void picture_decoder::forget(const std::vector<std::string>& files) {
  std::lock_guard lock(mutex_);
  for (const std::string& f : files) {
    files_.erase(f);
    queue_.erase(std::remove(queue_.begin(), queue_.end(), f), queue_.end());
  }
}

void picture_decoder::forget_all() {
  std::lock_guard lock(mutex_);
  files_.clear();
  queue_.clear();
}

}  // namespace game
