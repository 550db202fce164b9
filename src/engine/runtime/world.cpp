/*
 * Runs the game loop over entities it owns in a vector kept in creation order. Destroying an
 * entity only drops its life token, so pointers and indexes held by a running pass stay valid
 * until sweep() frees the dead ones, at the end of a frame or during a scene change. Outside the
 * two drawing passes, handlers run through each_live(), which lets them create and destroy
 * entities in mid-pass. A scene request only stores a name and a flag; run_frame() hands these to
 * change_scene() at fixed points.
 */
#include "engine/runtime/world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime/log.hpp"

namespace engine {

// --- entity -------------------------------------------------------------------------------------------------

void entity::instance_destroy() {
  if (world_) world_->instance_destroy(*this);
}

void entity::path_start(const path& route, double speed, path_end_action end, bool absolute) {
  path_state.route = route;
  path_state.speed = speed;
  path_state.end_action = end;
  path_state.absolute = absolute;
  path_state.origin_x = x;
  path_state.origin_y = y;
  // A negative speed walks the route backwards, so it begins at the far end.
  path_state.position = speed < 0 ? 1.0 : 0.0;
  path_state.active = !route.empty();
  // An empty route leaves the entity where it stands and is never sampled.
  if (!path_state.active) return;
  const path_point p = route.at(path_state.position);
  // A relative route is shifted so that its first point falls on the entity's position. With a
  // route from x 100 to x 300 and the entity at x 10, a forward run starts at 10 and a backward
  // run at 10 + (300 - 100) = 210.
  const path_point first = route.at(0);
  x = absolute ? p.x : path_state.origin_x + (p.x - first.x);
  y = absolute ? p.y : path_state.origin_y + (p.y - first.y);
}

// Stops the motion in place; on_path_end() is not called, unlike when the route runs out.
void entity::path_end() { path_state.active = false; }

void entity::draw_self() {
  if (world_ && world_->hooks()) world_->hooks()->draw_self(*this);
}

// --- world --------------------------------------------------------------------------------------------------

world::world(double fps) { set_fps(fps); }

world::~world() {
  // Destroy handlers may reach other entities, so every entity hears its destroy before any is freed.
  for (auto& e : entities_)
    if (e->exists()) instance_destroy(*e);
  entities_.clear();
}

void world::set_fps(double fps) {
  // The negated form also refuses NaN, for which both comparisons are false.
  if (!(fps >= 1 && fps <= 1000)) {
    log_warn(str("world: frame rate ", fps, " is out of range, keeping ", fps_));
    return;
  }
  fps_ = fps;
}

int world::seconds_to_frames(double seconds) const { return static_cast<int>(std::lround(seconds * fps_)); }

// Runs before on_create(), so that handler can already use its id, world and position. The vector
// may reallocate here, but the entities themselves do not move.
void world::adopt(std::unique_ptr<entity> e, double x, double y) {
  e->id_ = next_id_++;
  e->creation_order_ = next_order_++;
  e->world_ = this;
  e->life_ = std::make_shared<int>(0);
  e->x = e->xstart = x;
  e->y = e->ystart = y;
  e->depth = -1;
  entities_.push_back(std::move(e));
}

// The object stays in entities_ until the next sweep(), so the handler and the caller can still
// use the reference afterwards.
void world::instance_destroy(entity& e) {
  if (!e.exists()) return;
  // Released before the handler runs: a destroy handler that destroys its own entity again does nothing.
  e.life_.reset();
  e.on_destroy();
}

entity* world::find(uint64_t id) const {
  for (const auto& e : entities_)
    if (e->exists() && e->id_ == id) return e.get();
  return nullptr;
}

size_t world::entity_count() const {
  return static_cast<size_t>(std::count_if(entities_.begin(), entities_.end(), [](const auto& e) { return e->exists(); }));
}

std::vector<entity*> world::by_touch_priority() const {
  std::vector<entity*> out;
  for (const auto& e : entities_)
    if (e->exists()) out.push_back(e.get());
  std::stable_sort(out.begin(), out.end(), [](const entity* a, const entity* b) { return a->depth < b->depth; });
  return out;
}

void world::add_scene(scene_def scene) {
  for (auto& s : scenes_)
    if (s.name == scene.name) {
      // Replacing in place keeps scene names unique, which the lookups by name rely on.
      s = std::move(scene);
      return;
    }
  scenes_.push_back(std::move(scene));
}

bool world::has_scene(const std::string& name) const {
  return std::any_of(scenes_.begin(), scenes_.end(), [&](const scene_def& s) { return s.name == name; });
}

void world::room_goto(const std::string& name) {
  if (!has_scene(name)) {
    log_error(str("room_goto: no scene named \"", name, "\" (was it added with add_scene?)"));
    return;
  }
  // The last valid request before the change wins. Naming the current room is allowed and rebuilds
  // it.
  next_room_ = name;
  change_requested_ = true;
}

// Runs f on every entity alive when the pass started; entities created during the pass wait for the next one,
// and entities destroyed during it are skipped from then on.
template <class F>
void world::each_live(F&& f) {
  // The count is fixed up front and slots are read by index because a handler may grow the vector,
  // which would invalidate iterators. Nothing may call sweep() inside a pass, as that would shift
  // the slots and free entities in use.
  const size_t n = entities_.size();
  for (size_t i = 0; i < n; ++i) {
    entity& e = *entities_[i];
    if (e.exists()) f(e);
  }
}

void world::advance_path(entity& e) {
  path_run& p = e.path_state;
  if (!p.active) return;
  const double len = p.route.length();
  bool ended = false;
  if (!(len > 0)) {
    ended = true;
  } else {
    const double factor = p.route.at(p.position).speed_factor;
    // Speed is distance per frame, while position is a fraction of the route: speed 5 on a length
    // of 200 with factor 1 adds 0.025, so the route takes 40 frames.
    p.position += p.speed * factor / len;
    // A tolerance keeps 10 steps of 0.1 from stopping one frame short of the end.
    constexpr double EPS = 1e-9;
    if (p.speed >= 0 && p.position >= 1 - EPS) {
      p.position = 1;
      ended = true;
    } else if (p.speed < 0 && p.position <= EPS) {
      p.position = 0;
      ended = true;
    }
  }
  const path_point at = p.route.at(p.position);
  const path_point first = p.route.at(0);
  e.x = p.absolute ? at.x : p.origin_x + (at.x - first.x);
  e.y = p.absolute ? at.y : p.origin_y + (at.y - first.y);
  if (ended) {
    // The entity has already been placed on the end point, so a restart shows from the next frame.
    // A route without length stops even when set to restart, or it would end again every frame.
    if (p.end_action == path_end_action::restart && len > 0) {
      p.position = p.speed >= 0 ? 0 : 1;
    } else {
      p.active = false;
    }
    // Called last, so a path_start() made by the handler is not overwritten by the state changes
    // above.
    e.on_path_end();
  }
}

void world::run_frame(frame_hooks& hooks) {
  hooks_ = &hooks;
  in_frame_ = true;
  // A scene asked for before the first frame (the boot scene) starts here.
  if (change_requested_ && room_.empty()) change_scene();

  each_live([](entity& e) { e.on_input_pass(); });
  for (const std::string& key : input_.keys_pressed) each_live([&](entity& e) { e.on_key_press(key); });
  each_live([](entity& e) { e.on_begin_step(); });
  each_live([](entity& e) {
    for (int i = 0; i < entity::TIMER_COUNT && e.exists(); ++i) {
      // Zero means idle. A timer holding 3 counts 2, 1, 0 and fires on the third pass; it is
      // already zero when the handler runs, so the handler can set it again. The exists() test in
      // the loop stops the remaining timers once a handler destroys the entity.
      if (e.timer[static_cast<size_t>(i)] > 0 && --e.timer[static_cast<size_t>(i)] == 0) e.on_timer(i);
    }
  });
  each_live([](entity& e) { e.on_step(); });
  each_live([this](entity& e) { advance_path(e); });
  each_live([](entity& e) { e.on_end_step(); });
  each_live([&hooks](entity& e) { hooks.animate(e); });

  hooks.begin_draw();
  // Visibility and depth are sampled once for both drawing passes. Entities created while drawing
  // wait for the next frame, and the raw pointers hold because nothing is freed before sweep().
  std::vector<entity*> order;
  for (const auto& e : entities_)
    if (e->exists() && e->visible) order.push_back(e.get());
  // Larger depth first so smaller depth ends up in front; stable keeps creation order for ties.
  std::stable_sort(order.begin(), order.end(), [](const entity* a, const entity* b) { return a->depth > b->depth; });
  for (entity* e : order)
    if (e->exists()) e->on_draw();
  hooks.begin_gui();
  for (entity* e : order)
    if (e->exists()) e->on_draw_gui();
  hooks.end_gui();
  each_live([](entity& e) { e.on_post_draw(); });
  hooks.present();

  in_frame_ = false;
  if (change_requested_) change_scene();
  // Delivered after the scene change, so entities of the new scene hear these callbacks too.
  for (const service_record& r : callbacks_.take_all()) each_live([&r](entity& e) { e.on_service(r); });
  sweep();
  ++frame_;
  hooks_ = nullptr;
}

void world::change_scene() {
  // Cleared first, so a room_goto() made by a handler or creation step below counts as a new
  // request instead of being lost.
  change_requested_ = false;
  const std::string target = next_room_;
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const scene_def& s) { return s.name == target; });
  if (it == scenes_.end()) return;
  if (!room_.empty()) each_live([](entity& e) { e.on_scene_end(); });
  each_live([this](entity& e) {
    if (!e.persistent) instance_destroy(e);
  });
  sweep();
  // Set before placement, so room() already names the new scene when the placed entities run
  // on_create().
  room_ = target;
  room_clear_colour_ = it->clear_colour;
  // Copies: a creation step may add or replace scenes.
  const scene_def scene = *it;
  if (scene.place) scene.place(*this);
  if (scene.creation) scene.creation(*this);
  if (on_scene_started) on_scene_started(room_);
  log_info(str("scene: ", room_));
  // Reaches persistent entities as well as those just created.
  each_live([](entity& e) { e.on_scene_start(); });
}

// Keeps the survivors in their relative order, on which creation-order queries and draw ties
// depend.
void world::sweep() {
  entities_.erase(std::remove_if(entities_.begin(), entities_.end(), [](const auto& e) { return !e->exists(); }),
                  entities_.end());
}

}  // namespace engine
