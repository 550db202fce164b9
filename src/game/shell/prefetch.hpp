// Pictures of the scene about to start, decoded beside the frame loop while the old scene ends and the release
// scene passes, so the new scene's first frame finds them decoded. A load of the same file (the image cache,
// the menu's kept still pictures) takes the decoded pixels instead of decoding the file again (picture_decoder:
// waiting for that file's decode when it is under way, decoding it on the spot when its turn has not come).
// Owns: the game's one prefetch decoder. Not here: which files a scene needs (scene_flow.cpp), loading.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/world.hpp"
#include "game/shell/buffer_ahead.hpp"
#include "game/shell/picture_decoder.hpp"

namespace game {

// Starts decoding these files of either root (relative paths; missing ones are skipped) for the next scene, in
// place of what the last call asked for. With frames > 1 they are strips of that many frames (an animated
// sprite's file), cut into them beside the frame loop too.
void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths, int frames = 1);
// The prefetched pixels of an absolute path, if any (see picture_decoder::take); a strip's frames.
std::optional<engine::gfx::pixmap> take_prefetched(engine::world& w, const std::string& file);
std::optional<std::vector<engine::gfx::pixmap>> take_prefetched_frames(engine::world& w, const std::string& file);
// Some picture asked for is not decoded yet, or the screen's buffer is being made.
bool prefetch_busy(const engine::world& w);

// Memory of the screen's size (the main target's) for the next scene's copy of its backdrop picture (the menu's,
// engine::gfx::backdrop_copy), made beside the frame loop while the release scene passes; a buffer made before
// and not taken is let go.
void prefetch_screen_buffer(engine::world& w);
// That buffer's maker (never null), for the scene that takes it.
buffer_ahead& screen_buffer_ahead(engine::world& w);

// A scene's own pictures, learnt as it is played: the scene now loaded the picture `file` (an absolute path),
// decoded ahead or not. A picture loaded on each of a scene's last two visits (its buttons, its tools; not the
// picture of one visit's animal) is decoded ahead for its next visit with the rest (own_pictures_of).
void note_loaded_in_scene(engine::world& w, const std::string& file);
// The visit of `scene` ends (it is being left).
void end_scene_visit(engine::world& w, const std::string& scene);
// Absolute paths, sorted.
std::vector<std::string> own_pictures_of(const engine::world& w, const std::string& scene);
// prefetch_pictures for files of either root (relative) and absolute paths, together.
void prefetch_pictures(engine::world& w, const std::vector<std::string>& rel_paths,
                       const std::vector<std::string>& files);

}  // namespace game
