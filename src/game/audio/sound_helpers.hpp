// The small sound helpers: snd() for built-in sound assets under the settings, and the sound queue
// (ss_add, ss_stop) that remembers what snd() started so it can be stopped together.
// Not here: sounds found by name in the asset folders (sound_manager.hpp), one-shot voice files (obj_fsnd.hpp).
#pragma once

#include <string>

#include "engine/runtime/world.hpp"

namespace game {

// Plays a built-in sound asset: none with the sound setting off (music included), none for the two music
// assets with the music setting off. Recorded in sound_session unless `record` is false or it is music.
// The playback handle, or -1.
int snd(engine::world& w, const std::string& asset, bool loop = false, int priority = 10, bool record = true);

// Appends a playback handle to sound_session, creating the queue the first time.
void ss_add(engine::world& w, int handle);
// Stops every playback in sound_session and leaves the queue empty; nothing without a queue.
void ss_stop(engine::world& w);

// Fills the mixer's name -> file table with the built-in sounds the asset tree holds. snd() calls it when it
// meets a name the mixer does not know, so a boot that never calls it still plays.
void register_builtin_sounds(engine::world& w);

}  // namespace game
