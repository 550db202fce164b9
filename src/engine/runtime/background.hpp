// Slow work beside the frame loop: downloads, index reads, file writes that must not stall a frame.
// Owns: starting a piece of work, waiting for it, and letting it give the frame loop its turn while it waits.
// On the desktop each task is a thread of its own. Where the program has one thread only (the browser), a task
// is a cooperative one: the frame loop lets every live task run once a frame (run_background_tasks), and a task
// runs until it finishes or waits (background_pause). Work written for a thread therefore works in both, as long
// as every wait in it goes through background_pause and shared state is guarded as for threads.
// Not here: what the work is (the services), cancelling it (each job carries its own cancel flag).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class background_task {
 public:
  background_task() noexcept;
  explicit background_task(std::function<void()> work);
  background_task(background_task&&) noexcept;
  background_task& operator=(background_task&&) noexcept;
  background_task(const background_task&) = delete;
  background_task& operator=(const background_task&) = delete;
  // Waits for the work: a task is never left running past its owner.
  ~background_task();

  // Started and not yet waited for (as std::thread::joinable).
  bool joinable() const;
  // Waits until the work has returned. Where tasks are cooperative, the task is run to its end here: its waits
  // must end by themselves (a cancel flag, a timeout), as they do on a thread.
  void join();

  struct impl;

 private:
  std::unique_ptr<impl> impl_;
};

// Inside a task, where it waits for something outside (a transfer's next bytes): a short sleep on a thread; in
// the cooperative form it hands the turn back to the frame loop until the next frame.
void background_pause(std::chrono::milliseconds at_most);

// Inside a task, waits with `lock` released until `ready()` holds or about `at_most` has passed (the caller
// looks again either way): on a thread, on `wake`, which whoever makes ready() true notifies; in the cooperative
// form the turn goes back to the frame loop until the next frame.
void background_wait(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                     std::chrono::milliseconds at_most, const std::function<bool()>& ready);

// Inside a task whose work may wait for the frame loop's idle time (decoding pictures ahead): on a thread, the
// lowest scheduling priority, so on a device with one core it runs while the frame loop waits for the display
// instead of taking a share of a frame. Where tasks are cooperative they already run between frames: nothing.
void background_lower_priority();

// The frame loop calls this once a frame: each waiting cooperative task goes on until it waits again. Nothing to
// do where tasks are threads.
void run_background_tasks();

// Where the frame loop and the tasks share one core, the lowest priority is not enough: the system shares the core
// out in slices of a few milliseconds, and a task given one in the middle of a frame takes that much of it. So a
// task that lowered its priority calls background_checkpoint() between short pieces of its work (rows of a
// picture), and there waits while the frame loop is working on a frame: it works while the loop waits for the
// display. A frame that waits for a task's result opens the way meanwhile (background_frame_waits; a join does
// too), and a frame longer than FRAME_HOLD lets the tasks go on for the rest of it. Where the process has more than one core (or
// tasks are cooperative) the tasks never wait here.
inline constexpr std::chrono::milliseconds FRAME_HOLD{100};
// The frame loop, around each frame's work. Only frames that wait for the display (`paced`) hold the tasks:
// frames run back to back (scripts, tests) leave them no idle time to work in.
void background_frame_begin(bool paced);
void background_frame_end();
// Inside a task: see above.
void background_checkpoint();
// On the frame loop, for as long as it waits for a task's result: the tasks' checkpoints let them through.
class background_frame_waits {
 public:
  background_frame_waits();
  ~background_frame_waits();
  background_frame_waits(const background_frame_waits&) = delete;
  background_frame_waits& operator=(const background_frame_waits&) = delete;
};
// Whether tasks wait for the frames at their checkpoints, and for how long at most: by default, where the process
// may run on a single core (its CPU affinity), FRAME_HOLD. Set by tests.
void background_hold_during_frames(bool hold, std::chrono::milliseconds longest = FRAME_HOLD);

}  // namespace engine
