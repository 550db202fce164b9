#include "game/shell/prefetch.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/gfx/png_io.hpp"
#include "engine/storage/storage.hpp"
#include "game/globals.hpp"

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

picture_prefetch::~picture_prefetch() { task_.join(); }

void picture_prefetch::start(std::vector<std::string> files, int frames) {
  {
    // Asked again for the same files, none replaced or taken since: the decode already under way goes on.
    std::lock_guard lock(mutex_);
    const bool same = !files.empty() && frames == frames_ && files.size() == files_.size() &&
                      std::all_of(files.begin(), files.end(), [&](const std::string& f) {
                        auto it = files_.find(f);
                        return it != files_.end() && it->second.stamp == file_stamp(f);
                      });
    if (same) return;
  }
  task_.join();
  {
    std::lock_guard lock(mutex_);
    files_.clear();
    frames_ = frames;
    for (const std::string& f : files) files_[f] = {file_stamp(f), false, {}};
  }
  task_ = engine::background_task([this, files = std::move(files), frames] {
    // The decodes use the time the frame loop leaves idle, never a share of a frame (one core).
    engine::background_lower_priority();
    for (const std::string& f : files) {
      std::vector<engine::gfx::pixmap> decoded;
      if (engine::gfx::pixmap px; engine::gfx::png_load(f, px)) {
        if (frames > 1)
          decoded = engine::gfx::split_strip(px, frames);
        else
          decoded.push_back(std::move(px));
      }
      {
        std::lock_guard lock(mutex_);
        auto it = files_.find(f);
        if (it != files_.end()) {
          it->second.done = true;
          it->second.frames = std::move(decoded);
        }
      }
      // Where tasks share the one thread, each picture gets a frame of its own.
      engine::background_pause(std::chrono::milliseconds(0));
    }
  });
}

std::optional<picture_prefetch::entry> picture_prefetch::take_entry(const std::string& file) {
  std::unique_lock lock(mutex_);
  auto it = files_.find(file);
  if (it == files_.end()) return std::nullopt;
  if (!it->second.done) {
    lock.unlock();
    task_.join();
    lock.lock();
    it = files_.find(file);
    if (it == files_.end()) return std::nullopt;
  }
  entry e = std::move(it->second);
  files_.erase(it);
  if (e.stamp.empty() || e.stamp != file_stamp(file) || e.frames.empty()) return std::nullopt;
  return e;
}

std::optional<engine::gfx::pixmap> picture_prefetch::take(const std::string& file) {
  auto e = take_entry(file);
  if (!e || e->frames.size() != 1) return std::nullopt;
  return std::move(e->frames[0]);
}

std::optional<std::vector<engine::gfx::pixmap>> picture_prefetch::take_frames(const std::string& file) {
  auto e = take_entry(file);
  if (!e) return std::nullopt;
  return std::move(e->frames);
}

bool picture_prefetch::busy() {
  std::lock_guard lock(mutex_);
  for (const auto& [file, e] : files_)
    if (!e.done) return true;
  return false;
}

void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths, int frames) {
  const engine::storage* store = w.ctx().store;
  if (!store) return;
  game_globals& g = G(w);
  if (!g.prefetch) g.prefetch = std::make_shared<picture_prefetch>();
  std::vector<std::string> files;
  for (const std::string& rel : rel_paths)
    if (auto p = store->resolve_read(rel)) files.push_back(p->string());
  g.prefetch->start(std::move(files), frames);
}

std::optional<engine::gfx::pixmap> take_prefetched(engine::world& w, const std::string& file) {
  game_globals& g = G(w);
  return g.prefetch ? g.prefetch->take(file) : std::nullopt;
}

std::optional<std::vector<engine::gfx::pixmap>> take_prefetched_frames(engine::world& w, const std::string& file) {
  game_globals& g = G(w);
  return g.prefetch ? g.prefetch->take_frames(file) : std::nullopt;
}

}  // namespace game
