// The world: every entity of the running game, the scenes, and one frame of the game loop.
// Owns: entity creation and destruction, typed queries, depth order, timers, paths, scene changes, delivery of
// service callbacks, the random generator, the frame counter and rate, and the game's own state (set_game).
// Not here: pixels and sound (the frame_hooks the front end installs draw and present), the touch pool.
//
// One frame, in order: input pass; begin steps; timers; steps; paths; end steps; image/rig animation; draw
// (larger depth first, ties in creation order); draw GUI; post-draw; present. Then a requested scene change
// (scene end to all, non-persistent entities destroyed, placed entities created, creation step, scene start to
// all), then the queued service callbacks, to every entity.
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/context.hpp"
#include "engine/runtime/entity.hpp"
#include "engine/runtime/input.hpp"
#include "engine/runtime/random.hpp"
#include "engine/runtime/service_queue.hpp"

namespace engine {

// What the front end plugs into the frame: animation of images and rigs, drawing, presenting.
class frame_hooks {
 public:
  virtual ~frame_hooks() = default;
  // Advances e's image or rig by e.image_speed; calls e.on_animation_end() for each completed loop.
  virtual void animate(entity& /*e*/) {}
  // The default draw of an entity's image or rig with its image fields.
  virtual void draw_self(entity& /*e*/) {}
  virtual void begin_draw() {}  // the main render target is current, world view applied
  virtual void begin_gui() {}   // switch to the screen-space layer
  virtual void end_gui() {}     // before post-draw
  virtual void present() {}     // after post-draw
};

// The visible world rectangle, the rendered frame and the window, as the game's view set-up leaves them.
// The front end maps window pixels to world units through it; the renderer draws the world through it.
struct view_state {
  double x = 0, y = 0, w = 1024, h = 575;  // world rectangle shown
  int display_w = 1024, display_h = 575;  // size of the main render target, in pixels
  int window_w = 1024, window_h = 575;    // the window (or the headless frame), in pixels
  // Window pixel -> world unit, with the frame centred in the window.
  double window_to_world_x(double px) const { return x + (px - (window_w - display_w) / 2.0) * w / display_w; }
  double window_to_world_y(double py) const { return y + (py - (window_h - display_h) / 2.0) * h / display_h; }
  double world_to_window_x(double wx) const { return (wx - x) * display_w / w + (window_w - display_w) / 2.0; }
  double world_to_window_y(double wy) const { return (wy - y) * display_h / h + (window_h - display_h) / 2.0; }
};

struct scene_def {
  std::string name;
  // Creates the entities placed in the scene (they run on_create as they are made).
  std::function<void(world&)> place;
  // The scene's creation step, run after the placed entities exist and before scene start.
  std::function<void(world&)> creation;
  // The colour the frame is cleared to before anything draws (0xRRGGBB), as a scene's own backdrop.
  uint32_t clear_colour = 0x000000;
};

class world {
 public:
  explicit world(double fps = 60);
  ~world();
  world(const world&) = delete;
  world& operator=(const world&) = delete;

  // --- entities ---------------------------------------------------------------------------------------------
  // Creates a T at (x, y), depth -1, runs its on_create at once and returns it; the caller then sets fields.
  template <class T>
  handle<T> instance_create(double x, double y) {
    auto owned = std::make_unique<T>();
    T* e = owned.get();
    adopt(std::move(owned), x, y);
    e->on_create();
    return handle<T>(e->exists() ? e : nullptr);
  }
  void instance_destroy(entity& e);

  // The first live entity of type T or derived from it (creation order), or an empty handle.
  template <class T>
  handle<T> first() const {
    for (const auto& e : entities_)
      if (e->exists())
        if (auto* t = dynamic_cast<T*>(e.get())) return handle<T>(t);
    return {};
  }
  // Every live entity of type T or derived from it, in creation order.
  template <class T>
  std::vector<handle<T>> all() const {
    std::vector<handle<T>> out;
    for (const auto& e : entities_)
      if (e->exists())
        if (auto* t = dynamic_cast<T*>(e.get())) out.emplace_back(t);
    return out;
  }
  template <class T>
  int count() const {
    int n = 0;
    for (const auto& e : entities_)
      if (e->exists() && dynamic_cast<T*>(e.get())) ++n;
    return n;
  }
  entity* find(uint64_t id) const;
  // Live entities, front-most first (smaller depth; ties: the later created is in front, as it is drawn last).
  std::vector<entity*> by_touch_priority() const;
  size_t entity_count() const;

  // --- scenes -----------------------------------------------------------------------------------------------
  void add_scene(scene_def scene);
  bool has_scene(const std::string& name) const;
  // Asks for a scene change; it happens at the end of the current frame, after the code that asked has run.
  // Outside a frame (start-up) the change happens at the start of the next run_frame.
  void room_goto(const std::string& name);
  const std::string& room() const { return room_; }
  uint32_t room_clear_colour() const { return room_clear_colour_; }
  const std::string& pending_room() const { return next_room_; }
  // Scene start is logged as "scene: NAME"; called after each change.
  std::function<void(const std::string&)> on_scene_started;

  // --- frame --------------------------------------------------------------------------------------------------
  void run_frame(frame_hooks& hooks);
  uint64_t frame() const { return frame_; }
  double fps() const { return fps_; }
  void set_fps(double fps);
  // Seconds of game time as whole frames at the current rate (rounded to nearest).
  int seconds_to_frames(double seconds) const;
  bool in_frame() const { return in_frame_; }
  // Frames wait for the display (a window, the browser, a headless run in real time): work beside the frame
  // loop gets the time between them, and a scene may wait a frame or two for it. False (the default) where frames
  // run back to back on a virtual clock (scripts, tests): nothing waits for that work, so every run of the same
  // input gives the same frames.
  bool frames_paced() const { return frames_paced_; }
  void set_frames_paced(bool on) { frames_paced_ = on; }

  // --- services, input, randomness, time, exit -----------------------------------------------------------------
  service_queue& callbacks() { return callbacks_; }
  input_state& input() { return input_; }
  const input_state& input() const { return input_; }
  random_gen& rng() { return rng_; }
  // Wall-clock date-time as the front end's clock says (seconds since the epoch, UTC); virtual when headless.
  double now() const { return now_; }
  void set_now(double seconds) { now_ = seconds; }
  void request_exit(int code = 0) {
    exit_requested_ = true;
    exit_code_ = code;
  }
  bool exit_requested() const { return exit_requested_; }
  int exit_code() const { return exit_code_; }

  view_state& view() { return view_; }
  const view_state& view() const { return view_; }

  context& ctx() { return ctx_; }
  const context& ctx() const { return ctx_; }

  // The game's own state (its globals), owned by the world so a fresh world is a fresh game.
  template <class G>
  void set_game(std::shared_ptr<G> g) {
    game_ = std::move(g);
  }
  template <class G>
  G& game() const {
    assert(game_ && "world::game(): did the program forget to call set_game() before the first frame?");
    return *static_cast<G*>(game_.get());
  }
  bool has_game() const { return game_ != nullptr; }

  // The hooks of the frame being run (drawing helpers reach the front end through it); null outside a frame.
  frame_hooks* hooks() const { return hooks_; }

 private:
  void adopt(std::unique_ptr<entity> e, double x, double y);
  void change_scene();
  void advance_path(entity& e);
  template <class F>
  void each_live(F&& f);
  void sweep();

  std::vector<std::unique_ptr<entity>> entities_;
  uint64_t next_id_ = 1;
  uint64_t next_order_ = 0;
  std::vector<scene_def> scenes_;
  std::string room_;
  uint32_t room_clear_colour_ = 0x000000;
  std::string next_room_;
  bool change_requested_ = false;
  uint64_t frame_ = 0;
  double fps_ = 60;
  bool frames_paced_ = false;
  bool in_frame_ = false;
  service_queue callbacks_;
  input_state input_;
  random_gen rng_;
  double now_ = 0;
  bool exit_requested_ = false;
  int exit_code_ = 0;
  context ctx_;
  view_state view_;
  std::shared_ptr<void> game_;
  frame_hooks* hooks_ = nullptr;
};

}  // namespace engine
