/*
 * Hands a pixel buffer from a background task to its owner: the task stores it under the lock, and
 * take() joins the task before moving it out.
 */
#include "game/shell/buffer_ahead.hpp"

namespace game {

void buffer_ahead::start(int w, int h) {
  drop();
  task_ = engine::background_task([this, w, h] {
    engine::background_lower_priority();
    engine::gfx::pixmap px(w, h, {0, 0, 0, 0}, engine::background_checkpoint);
    const std::lock_guard<std::mutex> hold(lock_);
    made_ = std::move(px);
  });
}

bool buffer_ahead::made() const {
  const std::lock_guard<std::mutex> hold(lock_);
  return made_.has_value();
}

void buffer_ahead::drop() {
  if (task_.joinable()) task_.join();
  made_.reset();
}

std::optional<engine::gfx::pixmap> buffer_ahead::take() {
  if (!task_.joinable()) return std::nullopt;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!made_) return std::nullopt;
  }
  // Made: the task has only its return left.
  task_.join();
  std::optional<engine::gfx::pixmap> px = std::move(made_);
  // A moved-from optional still counts as holding a value, so without this reset made() would go
  // on saying true.
  made_.reset();
  return px;
}

}  // namespace game
