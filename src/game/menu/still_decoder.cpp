/*
 * Decodes PNG files on a single background task and keeps each result until it is taken or
 * forgotten. ask() records a file in files_ and queues it, run() works through the queue from the
 * front, and take() moves a finished result out. mutex_ guards queue_, files_ and running_, and is
 * released during the decode so that callers wait only for short bookkeeping. task_ is outside
 * that lock, so ask() and the destructor must not run at the same time.
 */
#include "game/menu/still_decoder.hpp"

#include <algorithm>
#include <chrono>

#include "engine/gfx/png_io.hpp"
#include "engine/runtime/background.hpp"
#include "game/shell/prefetch.hpp"

namespace game {

still_decoder::~still_decoder() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  // The lock has to be released before this join, because run() needs it to store its result and
  // to see the empty queue.
  task_.join();
}

still_decoder& still_decoder::shared() {
  static still_decoder one;
  return one;
}

void still_decoder::forget(const std::vector<std::string>& files) {
  std::lock_guard lock(mutex_);
  for (const std::string& f : files) {
    files_.erase(f);
    queue_.erase(std::remove(queue_.begin(), queue_.end(), f), queue_.end());
  }
}

void still_decoder::forget_all() {
  std::lock_guard lock(mutex_);
  files_.clear();
  queue_.clear();
}

void still_decoder::ask(const std::vector<std::string>& files) {
  bool start = false;
  {
    std::lock_guard lock(mutex_);
    for (const std::string& f : files) {
      if (files_.count(f)) continue;
      // The entry also marks the file as asked for, so a name listed twice is queued once. Its
      // stamp is taken before the decode, which lets take() notice a later replacement.
      files_[f] = {file_stamp(f), false, std::nullopt};
      queue_.push_back(f);
    }
    // run() clears running_ under this same lock when it finds the queue empty. A new file is
    // therefore either picked up by the running task or starts another, and is never left
    // stranded.
    if (!queue_.empty() && !running_) running_ = start = true;
  }
  if (!start) return;
  // The last task has ended (it cleared running_ as its last act under the lock).
  task_.join();
  task_ = engine::background_task([this] { run(); });
}

void still_decoder::run() {
  engine::background_lower_priority();
  for (;;) {
    std::string file;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) {
        running_ = false;
        return;
      }
      file = std::move(queue_.front());
      queue_.pop_front();
    }
    engine::gfx::pixmap px;
    const bool ok = engine::gfx::png_load(file, px);
    {
      std::lock_guard lock(mutex_);
      // Looked up again because forget() may have dropped the entry during the decode. A failed
      // decode is marked done without pixels, so nobody polls ready() for ever.
      auto it = files_.find(file);
      if (it != files_.end()) {
        it->second.done = true;
        if (ok) it->second.pixels = std::move(px);
      }
    }
    // Where tasks share the one thread, each file gets a frame of its own.
    engine::background_pause(std::chrono::milliseconds(0));
  }
}

bool still_decoder::ready(const std::string& file) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(file);
  return it == files_.end() || it->second.done;
}

std::optional<engine::gfx::pixmap> still_decoder::take(const std::string& file) {
  entry e;
  {
    std::lock_guard lock(mutex_);
    auto it = files_.find(file);
    if (it == files_.end() || !it->second.done) return std::nullopt;
    e = std::move(it->second);
    // The entry goes even if the stamp check below fails, so a later ask() queues the file afresh.
    files_.erase(it);
  }
  // Two empty stamps would compare equal, hence the separate test for an empty one.
  if (e.stamp.empty() || e.stamp != file_stamp(file)) return std::nullopt;
  return std::move(e.pixels);
}

}  // namespace game
