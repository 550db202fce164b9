// The entity: every object of a game is one, of a type that is a C++ class deriving from engine::entity.
// Owns: the built-in fields (position, depth, image and its playback, twelve frame timers, path run) and the
// handler set the frame loop calls. Not here: the frame order (world.cpp), drawing of the image (the front end
// installs the default draw), touch routing (the game's touch pool reads input_state).
//
// Handlers are virtual methods. A derived type that overrides on_create calls its base's on_create first, so a
// base type's create always runs before the derived one's (the same holds for on_destroy, by convention).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/path.hpp"
#include "engine/runtime/service_queue.hpp"

namespace engine {

class world;
class rig;

// What an entity shows: an image of the renderer (with frames) or a rig instance, or nothing.
struct visual {
  int sprite = -1;                   // renderer image id, -1 for none
  std::shared_ptr<engine::rig> rig;  // a rig instance (src/engine/rig), null for none
  bool empty() const { return sprite < 0 && !rig; }
  void clear() {
    sprite = -1;
    rig.reset();
  }
};

class entity {
 public:
  static constexpr int TIMER_COUNT = 12;

  entity() = default;
  entity(const entity&) = delete;
  entity& operator=(const entity&) = delete;
  virtual ~entity() = default;

  // --- built-in fields -------------------------------------------------------------------------------------
  double x = 0, y = 0;
  double xstart = 0, ystart = 0;
  double depth = 0;  // smaller is in front and wins touches
  bool visible = true;
  bool persistent = false;  // survives scene changes
  visual image;
  double image_index = 0;  // frame of the image; for a rig, animation time × frame rate
  double image_speed = 1;  // frames advanced per game frame
  double image_xscale = 1, image_yscale = 1;
  double image_angle = 0;          // degrees counter-clockwise
  uint32_t image_blend = 0xFFFFFF;  // tint, 0xRRGGBB
  double image_alpha = 1;
  // A timer set to n > 0 fires on_timer once, n frames later; 0 or less is off.
  std::array<int, TIMER_COUNT> timer{};
  path_run path_state;

  // --- identity ---------------------------------------------------------------------------------------------
  uint64_t id() const { return id_; }
  world& w() const { return *world_; }
  bool exists() const { return life_ != nullptr; }
  // Destroys this entity now: on_destroy runs at once, no further events arrive, memory is freed at frame end.
  void instance_destroy();

  // --- paths ------------------------------------------------------------------------------------------------
  // Starts along route at `speed` nominal units per frame (negative: backwards from the end).
  void path_start(const path& route, double speed, path_end_action end = path_end_action::stop, bool absolute = true);
  void path_end();
  bool on_path() const { return path_state.active; }

  // Draws the entity's own image or rig with its image fields (the front end's default draw).
  void draw_self();

  // --- handlers ---------------------------------------------------------------------------------------------
  virtual void on_create() {}
  virtual void on_destroy() {}
  // The touch pool's pass runs before every begin step (only input-handling entities override it).
  virtual void on_input_pass() {}
  virtual void on_begin_step() {}
  virtual void on_timer(int /*n*/) {}
  virtual void on_step() {}
  virtual void on_end_step() {}
  virtual void on_draw() { draw_self(); }
  virtual void on_draw_gui() {}
  virtual void on_post_draw() {}
  virtual void on_scene_start() {}
  virtual void on_scene_end() {}
  virtual void on_animation_end() {}
  virtual void on_path_end() {}
  // Every key pressed this frame, after the input pass ("Backspace" is the Back key; the touch pool routes it).
  virtual void on_key_press(const std::string& /*key*/) {}
  virtual void on_back_key() {}
  virtual void on_service(const service_record& /*record*/) {}

 private:
  friend class world;
  template <class T>
  friend class handle;
  uint64_t id_ = 0;
  uint64_t creation_order_ = 0;
  world* world_ = nullptr;
  // Handles watch this token: it is released when the entity is destroyed.
  std::shared_ptr<int> life_;
};

// A typed reference to an entity that knows when the entity is gone.
template <class T>
class handle {
 public:
  handle() = default;
  explicit handle(T* e) : ptr_(e), life_(e ? e->life_ : nullptr) {}

  bool exists() const { return ptr_ != nullptr && !life_.expired(); }
  explicit operator bool() const { return exists(); }
  // Null once the entity is destroyed, so a stale handle fails loudly instead of touching freed memory.
  T* get() const { return exists() ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  uint64_t id() const { return exists() ? ptr_->id() : 0; }
  bool operator==(const handle& o) const { return get() == o.get(); }

  template <class U>
  handle<U> as() const {
    return handle<U>(dynamic_cast<U*>(get()));
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<int> life_;
};

}  // namespace engine
