// Background tasks as threads: the desktop's (and the tests') form of background.hpp.
#include <thread>

#include "engine/runtime/background.hpp"

namespace engine {

struct background_task::impl {
  std::thread thread;
};

background_task::background_task(std::function<void()> work)
    : impl_(std::make_unique<impl>(impl{std::thread(std::move(work))})) {}

background_task::background_task() noexcept = default;
background_task::background_task(background_task&&) noexcept = default;

background_task& background_task::operator=(background_task&& other) noexcept {
  if (this != &other) {
    join();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

background_task::~background_task() { join(); }

bool background_task::joinable() const { return impl_ && impl_->thread.joinable(); }

void background_task::join() {
  if (joinable()) impl_->thread.join();
}

void background_pause(std::chrono::milliseconds at_most) { std::this_thread::sleep_for(at_most); }

void run_background_tasks() {}

}  // namespace engine
