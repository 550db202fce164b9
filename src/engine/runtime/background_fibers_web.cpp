// Background tasks as cooperative fibers: the browser's form of background.hpp (one thread, no blocking).
// Each task is an emscripten fiber (Asyncify) with its own C stack. A task starts at the frame loop's next
// run_background_tasks() and then runs until it calls background_pause or ends; join() resumes it over and over
// until it ends. Whoever resumes a task (the frame loop, or another task joining it) gets the turn back when it
// pauses, so a task may start and join tasks of its own.
#include <emscripten/fiber.h>

#include <algorithm>
#include <vector>

#include "engine/runtime/background.hpp"
#include "engine/runtime/log.hpp"

namespace engine {

namespace {

// Room for the work's own calls (index parsing, hashing, file writes) and for the frames Asyncify saves when
// the task pauses.
constexpr size_t C_STACK_BYTES = size_t(512) << 10;
constexpr size_t ASYNCIFY_STACK_BYTES = size_t(128) << 10;

}  // namespace

struct background_task::impl {
  std::function<void()> work;
  emscripten_fiber_t fiber{};
  std::vector<char> c_stack = std::vector<char>(C_STACK_BYTES);
  std::vector<char> asyncify_stack = std::vector<char>(ASYNCIFY_STACK_BYTES);
  emscripten_fiber_t* resumer = nullptr;  // who gets the turn when this task pauses or ends
  bool done = false;
  bool joined = false;
};

namespace {

std::vector<background_task::impl*>& live_tasks() {
  static std::vector<background_task::impl*> tasks;
  return tasks;
}

background_task::impl* current = nullptr;  // the task running now; null on the frame loop

// The frame loop's own context, made a fiber the first time it resumes a task.
emscripten_fiber_t& loop_fiber() {
  static std::vector<char> asyncify_stack(ASYNCIFY_STACK_BYTES);
  static emscripten_fiber_t f = [] {
    emscripten_fiber_t made{};
    emscripten_fiber_init_from_current_context(&made, asyncify_stack.data(), asyncify_stack.size());
    return made;
  }();
  return f;
}

void task_entry(void* arg) {
  auto* t = static_cast<background_task::impl*>(arg);
  t->work();
  t->work = nullptr;  // what the work captured goes now, as a finished thread's would
  t->done = true;
  // A fiber's entry must never return: hand the turn back for good.
  emscripten_fiber_swap(&t->fiber, t->resumer);
}

// Runs `t` until it pauses or ends, then comes back here.
void resume(background_task::impl* t) {
  if (t->done) return;
  background_task::impl* const outer = current;
  emscripten_fiber_t* here = outer ? &outer->fiber : &loop_fiber();
  t->resumer = here;
  current = t;
  emscripten_fiber_swap(here, &t->fiber);
  current = outer;
}

}  // namespace

background_task::background_task(std::function<void()> work) : impl_(std::make_unique<impl>()) {
  impl_->work = std::move(work);
  emscripten_fiber_init(&impl_->fiber, task_entry, impl_.get(), impl_->c_stack.data(), impl_->c_stack.size(),
                        impl_->asyncify_stack.data(), impl_->asyncify_stack.size());
  live_tasks().push_back(impl_.get());
}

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

bool background_task::joinable() const { return impl_ && !impl_->joined; }

void background_task::join() {
  if (!joinable()) return;
  if (impl_.get() == current) {
    log_error("background: a task cannot wait for itself");
    return;
  }
  while (!impl_->done) resume(impl_.get());
  impl_->joined = true;
  auto& tasks = live_tasks();
  tasks.erase(std::remove(tasks.begin(), tasks.end(), impl_.get()), tasks.end());
}

void background_pause(std::chrono::milliseconds) {
  // On the frame loop itself there is nothing to hand the turn to.
  if (!current) return;
  background_task::impl* const t = current;
  emscripten_fiber_swap(&t->fiber, t->resumer);
}

void background_wait(std::unique_lock<std::mutex>& lock, std::condition_variable&, std::chrono::milliseconds at_most,
                     const std::function<bool()>& ready) {
  if (ready()) return;
  // Nothing else runs while this task has the turn: ready() can only change once it is handed back.
  lock.unlock();
  background_pause(at_most);
  lock.lock();
}

void background_lower_priority() {}

// Cooperative tasks run between frames only.
void background_frame_begin(bool) {}
void background_frame_end() {}
void background_checkpoint() {}
background_frame_waits::background_frame_waits() = default;
background_frame_waits::~background_frame_waits() = default;
void background_hold_during_frames(bool, std::chrono::milliseconds) {}

void run_background_tasks() {
  if (current) return;  // only the frame loop hands out turns
  // A task may start others while it runs: they get their first turn next frame.
  const std::vector<background_task::impl*> now = live_tasks();
  for (background_task::impl* t : now) {
    const auto& tasks = live_tasks();
    if (std::find(tasks.begin(), tasks.end(), t) != tasks.end()) resume(t);
  }
}

}  // namespace engine
