#include "game/shell/prefetch.hpp"

#include <memory>

#include "engine/storage/storage.hpp"
#include "game/globals.hpp"

namespace game {

void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths, int frames) {
  const engine::storage* store = w.ctx().store;
  if (!store) return;
  game_globals& g = G(w);
  if (!g.prefetch) g.prefetch = std::make_shared<picture_decoder>();
  std::vector<std::string> files;
  for (const std::string& rel : rel_paths)
    if (auto p = store->resolve_read(rel)) files.push_back(p->string());
  g.prefetch->start(files, frames);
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
  return g.prefetch && g.prefetch->busy();
}

}  // namespace game
