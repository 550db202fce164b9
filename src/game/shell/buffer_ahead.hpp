// A pixel buffer made beside the frame loop, for a scene that will need one a frame or two later: the system
// clears fresh memory a page at a time on its first touch (about 4 ms for a 1920 x 1080 buffer here), too long
// to spend inside a frame that already has its own work.
// Owns: the task making the buffer and handing it over. Not here: what the buffer is for (its user).
#pragma once

#include <mutex>
#include <optional>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/background.hpp"

namespace game {

class buffer_ahead {
 public:
  buffer_ahead() = default;
  buffer_ahead(const buffer_ahead&) = delete;
  buffer_ahead& operator=(const buffer_ahead&) = delete;
  // Waits for a buffer still being made (the task never outlives its owner).
  ~buffer_ahead() = default;

  // Starts making a w x h buffer of transparent black, at the lowest priority and a piece at a time (on a single
  // core it is made while the frame loop waits for the display). A buffer asked for before is let go.
  void start(int w, int h);
  // The buffer, once made (it is handed over once); nothing while it is being made or when none was asked for.
  std::optional<engine::gfx::pixmap> take();
  // A buffer was asked for and not taken yet.
  bool coming() const { return task_.joinable(); }
  // It is made (take() would give it).
  bool made() const;
  // Lets go of the buffer asked for, waiting for it if it is being made.
  void drop();

 private:
  mutable std::mutex lock_;
  std::optional<engine::gfx::pixmap> made_;  // guarded by lock_
  engine::background_task task_;
};

}  // namespace game
