/*
 * Gathers the pictures asked for into one list of paths for a shared decoder, and learns from play
 * which pictures a scene keeps loading. The decoder and the screen buffer's maker live in
 * game_globals and are made on first need, so taking a picture before any request gives nullopt.
 * Loads are noted while a scene runs, end_scene_visit folds them into the learnt set, and
 * own_pictures_of hands that set to the next prefetch. End the visit before asking, or a scene
 * that leads back to itself gets a set one visit old.
 */
#include "game/shell/prefetch.hpp"

#include <algorithm>
#include <memory>

#include "engine/gfx/renderer.hpp"
#include "engine/storage/storage.hpp"
#include "game/globals.hpp"

namespace game {

namespace {

void prefetch_files(engine::world& w, const std::vector<std::string>& rel_paths, std::vector<std::string> files,
                    int frames) {
  const engine::storage* store = w.ctx().store;
  if (!store) return;
  game_globals& g = G(w);
  if (!g.prefetch) g.prefetch = std::make_shared<picture_decoder>();
  std::vector<std::string> all;
  for (const std::string& rel : rel_paths)
    if (auto p = store->resolve_read(rel)) all.push_back(p->string());
  // A learnt path can name a file that a relative path already resolved to; the search keeps it
  // from being listed twice.
  for (std::string& f : files)
    if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(std::move(f));
  g.prefetch->start(all, frames);
}

}  // namespace

void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths, int frames) {
  prefetch_files(w, rel_paths, {}, frames);
}

void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths,
                       const std::vector<std::string>& files) {
  prefetch_files(w, rel_paths, files, 1);
}

std::optional<engine::gfx::pixmap> take_prefetched(engine::world& w, const std::string& file) {
  game_globals& g = G(w);
  return g.prefetch ? g.prefetch->take(file) : std::nullopt;
}

std::optional<std::vector<engine::gfx::pixmap>> take_prefetched_frames(engine::world& w, const std::string& file) {
  game_globals& g = G(w);
  return g.prefetch ? g.prefetch->take_frames(file) : std::nullopt;
}

bool prefetch_busy(const engine::world& w) {
  const game_globals& g = G(w);
  // Counts only between the request and the finished buffer, so a buffer never asked for holds
  // nothing up.
  const bool buffer_being_made = g.screen_buffer && g.screen_buffer->coming() && !g.screen_buffer->made();
  return (g.prefetch && g.prefetch->busy()) || buffer_being_made;
}

buffer_ahead& screen_buffer_ahead(engine::world& w) {
  game_globals& g = G(w);
  if (!g.screen_buffer) g.screen_buffer = std::make_shared<buffer_ahead>();
  return *g.screen_buffer;
}

void prefetch_screen_buffer(engine::world& w) {
  const engine::gfx::renderer* gfx = w.ctx().gfx;
  if (!gfx || gfx->main_target() < 0) return;
  screen_buffer_ahead(w).start(gfx->target_w(gfx->main_target()), gfx->target_h(gfx->main_target()));
}

void note_loaded_in_scene(engine::world& w, const std::string& file) {
  if (w.room().empty()) return;
  G(w).scene_pictures[w.room()].now.insert(file);
}

void end_scene_visit(engine::world& w, const std::string& scene) {
  auto& all = G(w).scene_pictures;
  auto it = all.find(scene);
  if (it == all.end()) return;
  auto& e = it->second;
  e.own.clear();
  // With last {a, b} and now {b, c}, own becomes {b} and last {b, c}; a then needs two more visits
  // in a row to return.
  for (const std::string& f : e.now)
    if (e.last.count(f)) e.own.insert(f);
  e.last = std::move(e.now);
  // A moved-from set has no guaranteed content, so it is emptied before the next visit adds to it.
  e.now.clear();
}

std::vector<std::string> own_pictures_of(const engine::world& w, const std::string& scene) {
  const auto& all = G(w).scene_pictures;
  auto it = all.find(scene);
  if (it == all.end()) return {};
  return {it->second.own.begin(), it->second.own.end()};
}

}  // namespace game
