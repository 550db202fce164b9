// The image cache: images and rigs loaded by cache name, served from memory until the next release, and the
// release queue emptied at every scene change. Also the built-in placeholder image and rigs.
// Not here: when releases happen (scene_flow.cpp), drawing (the entities).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/renderer.hpp"

#include "engine/runtime/world.hpp"
#include "game/globals.hpp"

namespace game {

inline constexpr const char* GEAR_FILE = "misc/builtin/spr_gear.png";
inline constexpr const char* TEMPLATE_RIG_FILE = "misc/builtin/spr_sprite_kind_spine_mesh.json";
inline constexpr const char* FAKE_RIG_FILE = "misc/builtin/skeleton_fake.json";

// Loads the built-ins once per run; call before the first loadSprite.
void init_builtin_sprites(engine::world& w);

// The image cached under `name`, loading `path` when the entry is empty or released. A path containing ".json"
// is a rig. A file that cannot be loaded gives the placeholder (reported once per run, never retried).
sprite_ref loadSprite(engine::world& w, const std::string& path, const std::string& name);
// The cached image under name if it is still loaded, else none.
sprite_ref cached_sprite(const engine::world& w, const std::string& name);
// An image from a PNG file (an absolute path), a horizontal strip of `frames` frames: the pixels the prefetch
// decoded for it when there are any (prefetch.hpp), else the file decoded now. -1 (logged) when it does not load.
int load_png_image(engine::world& w, const std::string& file, float xorig = 0, float yorig = 0, int frames = 1);
// A picture file decoded once and kept, for callers that cut pieces out of the same large file again and again
// (the atlas pages). With the renderer's rig host it is that host's page of the file, the very picture the
// animal's rig draws from, kept while a rig draws from it and else until the next release of unused pages
// (FreeRes, release_unused_rig_pages); call again rather than keep the id. Without it, the picture is kept until the next release, and the file's size
// and time are looked at on each call, so a file replaced meanwhile is read again. -1 when the file does not
// load (the caller goes through loadSprite, which reports it).
int kept_picture(engine::world& w, const std::string& path);
// Releases the image if it is loaded (built-ins are never released).
void scr_sprite_delete(engine::world& w, sprite_ref s);
// Releases everything in the release queue and empties it, and the rig pages nothing alive draws from.
void FreeRes(engine::world& w);
// Lets go of the rig pages no live rig draws from any more (a rig loaded again later reads its page again).
void release_unused_rig_pages(engine::world& w);
// Puts an image the game made (a capture, a still picture) into the release queue.
void queue_release(engine::world& w, sprite_ref s);

bool sprite_exists(const engine::world& w, sprite_ref s);
bool is_builtin(const engine::world& w, sprite_ref s);
// The loaded rig behind a handle (null when it is not a loaded rig).
std::shared_ptr<engine::rig> rig_of(const engine::world& w, sprite_ref s);
// Registers a rig the game built as a handle of its own (released like any other).
sprite_ref register_rig(engine::world& w, std::shared_ptr<engine::rig> r);
// Shows s on e: an image directly, a rig as an instance of its own (copied, so each entity poses its own).
void set_sprite(engine::entity& e, sprite_ref s);
// Width and height of an image (0 when none or a rig).
int sprite_width(const engine::world& w, sprite_ref s);
int sprite_height(const engine::world& w, sprite_ref s);
// A picture made from image s by `make` (its frames; none when it gives no frames), made on the first call for
// (s, kind) and kept until s itself is released. None for a rig, none or an unknown image.
enum class derived_kind { grey, alpha_picture };
sprite_ref derived_sprite(engine::world& w, sprite_ref s, derived_kind kind,
                          const std::function<std::vector<engine::gfx::pixmap>(const engine::gfx::image&)>& make);
// The image greyed as "shd_desaturateL" greys it (each texel's Rec. 601 luma, alpha kept); drawn with a neutral
// tint it looks as the image drawn through the shader. A rig, none or an unknown image comes back unchanged.
sprite_ref grey_sprite(engine::world& w, sprite_ref s);
// Loaded images and rigs the cache and the release queue know of (a leak check for tests).
size_t live_sprite_count(const engine::world& w);

}  // namespace game

namespace game {

// An image of the asset tree's sprite index ("misc/sprites.json": file, origin, frame count per sprite name),
// or of a sprite's own description "misc/<name>.json" (which may also give its playback speed), loaded through
// the cache under its own name. Unknown names give the placeholder, reported once.
sprite_ref load_named_sprite(engine::world& w, const std::string& name);
// Where load_named_sprite finds the image of `name` (its file, relative to either root, origin, frames and
// speed), without loading it; nullopt for an unknown name.
std::optional<game_globals::sprite_index_entry> named_sprite_entry(engine::world& w, const std::string& name);

}  // namespace game
