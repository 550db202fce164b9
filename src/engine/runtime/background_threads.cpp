// Background tasks as threads: the desktop's (and the tests') form of background.hpp.
#include <atomic>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__linux__)
#include <sched.h>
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

// Where tasks wait for the frames at their checkpoints (see background.hpp).
struct frame_gate {
  std::mutex mutex;
  std::condition_variable opened;  // the frame ended, or a frame waits for a task, or holding was turned off
  std::atomic<bool> frame_on{false};  // read without the lock at every checkpoint
  int waits = 0;                      // frame-loop waits for a task's result under way
  std::chrono::steady_clock::time_point began;
  int hold = -1;  // -1: not decided yet (at the first frame), else 0 or 1
  std::chrono::milliseconds longest = FRAME_HOLD;
};

// Never destroyed: a task may still pass a checkpoint while the program's statics go.
frame_gate& gate() {
  static frame_gate& g = *new frame_gate;
  return g;
}

// Set by background_lower_priority: only such tasks wait for the frames.
thread_local bool lowered = false;

bool on_a_single_core() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set) == 1;
#endif
  return std::thread::hardware_concurrency() == 1;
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
  if (!joinable()) return;
  // The task may be held at a checkpoint by the frame that now waits for it.
  const background_frame_waits waiting;
  impl_->thread.join();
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
  lowered = true;
}

void background_frame_begin(bool paced) {
  if (!paced) return;
  frame_gate& g = gate();
  std::lock_guard lock(g.mutex);
  if (g.hold < 0) g.hold = on_a_single_core() ? 1 : 0;
  if (!g.hold) return;
  g.began = std::chrono::steady_clock::now();
  g.frame_on = true;
}

void background_frame_end() {
  frame_gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    if (!g.frame_on) return;
    g.frame_on = false;
  }
  g.opened.notify_all();
}

void background_checkpoint() {
  frame_gate& g = gate();
  if (!lowered || !g.frame_on.load()) return;
  std::unique_lock lock(g.mutex);
  // A frame longer than the hold lets the tasks go on for the rest of it (the deadline has passed).
  g.opened.wait_until(lock, g.began + g.longest, [&] { return !g.frame_on || g.waits > 0; });
}

background_frame_waits::background_frame_waits() {
  frame_gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    ++g.waits;
  }
  g.opened.notify_all();
}

background_frame_waits::~background_frame_waits() {
  frame_gate& g = gate();
  std::lock_guard lock(g.mutex);
  --g.waits;
}

void background_hold_during_frames(bool hold, std::chrono::milliseconds longest) {
  frame_gate& g = gate();
  {
    std::lock_guard lock(g.mutex);
    g.hold = hold ? 1 : 0;
    g.longest = longest;
    if (!hold) g.frame_on = false;
  }
  g.opened.notify_all();
}

void run_background_tasks() {}

}  // namespace engine
