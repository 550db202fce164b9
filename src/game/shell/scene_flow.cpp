#include "game/shell/scene_flow.hpp"

#include <algorithm>

#include "game/canvas/catalogue.hpp"
#include "game/canvas/saved_parts.hpp"

#include "game/shell/image_cache.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/transition.hpp"

namespace game {

namespace {

// At most a third of a second more of the release scene while the next scene's pictures are decoded.
constexpr int MAX_HELD_FRAMES = 20;

// The largest pictures a scene decodes in its first frames: the menu's picture, its kept still pictures and the
// atlas page of the animal coloured last; the colouring stage's atlas page and saved paint. Decoded while the
// release scene passes (prefetch.hpp).
std::vector<std::string> first_pictures_of(const engine::world& w, const std::string& scene) {
  const game_globals& g = G(w);
  std::vector<std::string> files;
  if (scene == "rm_menu") {
    files.push_back("coloring_animal/bg_brivolo.png");
    for (const menu_table_entry& e : g.all_coloring_animal) files.push_back("cache/menu/" + e.name + ".png");
    // The animal coloured last is dressed again for its new still picture in the menu's first frames, and its
    // rig's page went with the stage.
    if (!g.coloring_animal.empty())
      files.push_back("coloring_animal/animals/" + g.coloring_animal + "/" + g.coloring_animal + ".png");
  } else if (scene == "rm_quennet" && !g.coloring_animal.empty()) {
    const std::string& animal = g.coloring_animal;
    files.push_back("coloring_animal/animals/" + animal + "/" + animal + ".png");
    // The child's saved paint the stage's first frames read: the first part's for colouring, every part's for
    // the dance (built in the second frame). A part never painted has no file and is skipped.
    const auto parts = get_parts_list(animal).value_or(parts_list{});
    const size_t read = g.source_from_coloring_frame == "play_dance" ? parts.size() : std::min<size_t>(1, parts.size());
    for (size_t i = 0; i < read; ++i)
      if (!parts[i].empty()) files.push_back(saved_paint_file(animal, parts[i][0]));
  }
  return files;
}

}  // namespace

void prefetch_scene_pictures(engine::world& w, const std::string& scene) {
  prefetch_pictures(w, first_pictures_of(w, scene), own_pictures_of(w, scene));
  // The menu keeps a copy of its picture as drawn, made in its second frame (the cross-fade's busiest).
  if (scene == "rm_menu") prefetch_screen_buffer(w);
}

void room_goto_ext(engine::world& w, const std::string& target, int kind, bool release) {
  game_globals& g = G(w);
  g.room_next_ = target;
  if (w.room() != "rm_free_res" && release) {
    end_scene_visit(w, w.room());
    prefetch_scene_pictures(w, target);
    auto r = w.instance_create<obj_free_res>(1, 1);
    r->rmm = target;
    r->type = kind;
    return;
  }
  if (release) FreeRes(w);
  w.room_goto(target);
  auto t = w.instance_create<obj_swap_room>(0, 0);
  t->type = kind;
  t->start_transition();
}

void obj_free_res::on_create() {
  persistent = true;
  // Queued for release like any capture; the transition takes its own copy one frame later, before the
  // release scene has drawn anything, so it still shows the scene that was left.
  capture_ = screen_to_sprite(w());
  x = 512;
  y = 287.5;
  w().room_goto("rm_free_res");
}

void obj_free_res::on_scene_start() {
  if (w().room() == "rm_free_res") {
    FreeRes(w());
    timer[1] = 1;
  } else if (w().room() == rmm) {
    instance_destroy();
  }
}

void obj_free_res::on_timer(int n) {
  if (n != 1) return;
  // The release scene shows the scene that was left, standing still: while the next scene's pictures are being
  // decoded (in the time between frames) it stays a few frames longer, so the next scene's first frames find them
  // decoded instead of decoding them in their own time. Frames run back to back have no time between them.
  if (w().frames_paced() && prefetch_busy(w()) && held_frames_ < MAX_HELD_FRAMES) {
    ++held_frames_;
    timer[1] = 1;
    return;
  }
  room_goto_ext(w(), rmm, type, true);
}

void obj_free_res::on_destroy() { scr_sprite_delete(w(), capture_); }

}  // namespace game
