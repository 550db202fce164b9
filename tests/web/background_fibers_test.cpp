// Cooperative background tasks in the browser build (run under node by the web build's ctest): a task gets one
// turn a frame and waits where it pauses, join() runs it to its end at once, a task may start and join its own,
// exceptions thrown and caught inside a task stay inside it, and a task that never pauses runs whole in its
// first turn. The frame loop is emscripten's main loop, as in the game.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/background.hpp"

using engine::background_pause;
using engine::background_task;
using engine::run_background_tasks;

namespace {

std::vector<std::string> seen;
std::unique_ptr<background_task> pausing, nesting, whole;
int frame = 0;
int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    ++failures;
  }
}

bool saw(const std::string& line) {
  for (const auto& s : seen)
    if (s == line) return true;
  return false;
}

void note(const std::string& what) { seen.push_back(what + " @" + std::to_string(frame)); }

void step() {
  ++frame;
  run_background_tasks();
  if (frame == 1) {
    expect(saw("pausing 0 @1"), "a task starts at the first turn after it is made");
    expect(!saw("pausing 1 @1"), "a task that pauses waits for the next frame");
    expect(saw("whole done @1"), "a task that never pauses runs whole in its first turn");
    expect(saw("nesting joined inner @1"), "a task that joins its own task waits for it inside its turn");
  }
  if (frame == 3) {
    expect(saw("pausing 2 @3") && !saw("pausing 3 @3"), "one step a frame");
    expect(saw("pausing caught @3") || saw("pausing caught @4"), "an exception caught inside a task");
    pausing->join();
    expect(saw("pausing 9 @3"), "join runs the task to its end");
    expect(!pausing->joinable(), "a joined task is no longer joinable");
  }
  if (frame == 8) {
    nesting.reset();
    whole.reset();
    pausing.reset();
    expect(saw("nesting 2 @4"), "the nesting task went on after its inner task, a step a frame");
    emscripten_cancel_main_loop();
    if (failures) {
      for (const auto& s : seen) std::fprintf(stderr, "  %s\n", s.c_str());
      std::exit(1);
    }
    std::printf("background fibers: all checks passed\n");
    std::exit(0);
  }
}

}  // namespace

int main() {
  pausing = std::make_unique<background_task>([] {
    for (int i = 0; i < 10; ++i) {
      note("pausing " + std::to_string(i));
      try {
        if (i == 2) throw std::runtime_error("inside");
      } catch (const std::exception&) {
        note("pausing caught");
      }
      background_pause(std::chrono::milliseconds(5));
    }
  });
  nesting = std::make_unique<background_task>([] {
    background_task inner([] {
      for (int i = 0; i < 3; ++i) {
        note("inner " + std::to_string(i));
        background_pause(std::chrono::milliseconds(1));
      }
    });
    inner.join();
    note("nesting joined inner");
    for (int i = 0; i < 3; ++i) {
      background_pause(std::chrono::milliseconds(1));
      note("nesting " + std::to_string(i));
    }
  });
  whole = std::make_unique<background_task>([] { note("whole done"); });
  expect(seen.empty(), "nothing runs before the frame loop hands out turns");
  emscripten_set_main_loop(step, 0, 1);
}
