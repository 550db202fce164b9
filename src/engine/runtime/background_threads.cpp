// Background tasks as threads: the desktop's (and the tests') form of background.hpp.
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/runtime/background.hpp"

namespace engine {

namespace {

// glibc gives each new thread that allocates its own malloc arena (up to eight per core), and an arena keeps
// what it once held: a worker that decoded or encoded one 1080p picture holds its megabytes for good. Capped at
// two arenas in all (the frame's and one more), the workers reuse one another's freed memory. Set before the
// first worker starts, so no arena beyond these two is ever made.
void limit_worker_arenas() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_ARENA_MAX, 2); });
#endif
}

std::thread start_worker(std::function<void()> work) {
  limit_worker_arenas();
  return std::thread(std::move(work));
}

}  // namespace

struct background_task::impl {
  std::thread thread;
};

background_task::background_task(std::function<void()> work)
    : impl_(std::make_unique<impl>(impl{start_worker(std::move(work))})) {}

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

void background_wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                     std::chrono::milliseconds at_most, const std::function<bool()>& ready) {
  wake.wait_for(lock, at_most, ready);
}

void background_lower_priority() {
#if defined(__linux__)
  // Only this thread (it ends with the task), and the lowest nice value rather than the idle class: a frame may
  // wait for a decode it needs (the prefetch), and a thread of the idle class can starve for as long as anything
  // else on the machine runs.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

void run_background_tasks() {}

}  // namespace engine
