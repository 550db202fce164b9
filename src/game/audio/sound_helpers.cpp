/*
 * Starts built-in assets through the mixer and keeps their handles in a queue in the globals, so
 * one call can stop the group. The settings are checked before the mixer is touched. Nothing here
 * removes a handle when its sound ends, so finished ones stay queued until ss_stop.
 */
#include "game/audio/sound_helpers.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/audio/builtin_sounds.hpp"
#include "game/globals.hpp"

namespace game {

using engine::audio::NO_HANDLE;

void register_builtin_sounds(engine::world& w) {
  engine::audio::mixer* m = w.ctx().audio;
  engine::storage* store = w.ctx().store;
  if (!m || !store) return;
  for (std::string_view name : BUILTIN_SOUNDS) {
    const std::string rel = std::string(BUILTIN_SOUND_FOLDER) + std::string(name) + ".ogg";
    // A file that does not resolve is skipped; if its name stays unknown, each later snd() for it
    // repeats this whole pass.
    if (auto file = store->resolve_read(rel)) m->register_asset(std::string(name), *file);
  }
}

int snd(engine::world& w, const std::string& asset, bool loop, int priority, bool record) {
  const game_globals& g = G(w);
  if (!g.sound) return NO_HANDLE;
  if (is_music_asset(asset) && !g.music) return NO_HANDLE;
  engine::audio::mixer* m = w.ctx().audio;
  if (!m) return NO_HANDLE;
  if (!m->has_asset(asset)) register_builtin_sounds(w);
  int handle = m->play_asset(asset, priority, loop);
  if (handle == NO_HANDLE) return NO_HANDLE;
  engine::log_debug(engine::str("sound: ", asset));
  if (record && !is_music_asset(asset)) ss_add(w, handle);
  return handle;
}

void ss_add(engine::world& w, int handle) {
  auto& queue = G(w).sound_session;
  if (!queue) queue.emplace();
  queue->push_back(handle);
}

void ss_stop(engine::world& w) {
  auto& queue = G(w).sound_session;
  if (!queue) return;
  engine::audio::mixer* m = w.ctx().audio;
  // Handles are dropped even without a mixer, so the loop still ends.
  while (!queue->empty()) {
    int handle = queue->front();
    queue->pop_front();
    if (m) m->stop(handle);
  }
}

}  // namespace game
