/*
 * Loads pictures and rigs and hands them out as sprite_refs, which carry either an image id or a
 * rig handle. A load looks in sprite_cache by name first, then reads the file, and puts the result
 * in the cache and in the load_res queue that FreeRes empties. Releasing leaves names in the
 * cache, where the existence check turns them into misses. init_builtin_sprites has to run before
 * the loads, because failed ones fall back on its placeholder picture and fallback rig. Pictures
 * derived from an image are kept by its id and deleted with it.
 */
#include "game/shell/image_cache.hpp"

#include <climits>
#include <filesystem>
#include <set>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/storage.hpp"
#include "game/shell/messages.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/save_queue.hpp"

namespace game {
namespace {

engine::gfx::renderer* gfx_of(const engine::world& w) { return w.ctx().gfx; }

// The rig host when it is the renderer's (the one that keeps pages), else null.
engine::rig_gfx_host* page_host(const engine::world& w) { return dynamic_cast<engine::rig_gfx_host*>(G(w).rig_host); }

// Gives an empty string when the store finds no file, which callers test for; without a store the
// path is used as it stands.
std::string resolve(const engine::world& w, const std::string& path) {
  if (!w.ctx().store) return path;
  auto p = w.ctx().store->resolve_read(path);
  return p ? p->string() : std::string();
}

sprite_ref load_image_file(engine::world& w, const std::string& path) {
  engine::gfx::renderer* gfx = gfx_of(w);
  const std::string file = resolve(w, path);
  if (!gfx || file.empty()) return {};
  const int id = load_png_image(w, file);
  return id >= 0 ? sprite_ref{id, -1} : sprite_ref{};
}

std::shared_ptr<engine::rig> load_rig_file(engine::world& w, const std::string& path) {
  game_globals& g = G(w);
  const std::string file = resolve(w, path);
  if (file.empty() || !g.rig_host) return nullptr;
  auto templ = rig_of(w, g.spr_sprite_kind_spine_mesh);
  // A fresh copy of the template, filled from the file; a failed load is tried again, three times in all.
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Each attempt gets its own rig, so nothing a failed load left half filled is carried into the
    // next one.
    auto r = templ ? std::make_shared<engine::rig>(*templ) : std::make_shared<engine::rig>();
    if (r->load(file, *g.rig_host) && r->valid()) return r;
  }
  return nullptr;
}

// The pictures made from an image go with it.
void release_derived(engine::world& w, int image) {
  game_globals& g = G(w);
  // Keys are ordered by image, then kind, so INT_MIN lands before the first entry of this image
  // and the loop stops at the next image.
  auto it = g.derived_images.lower_bound({image, INT_MIN});
  while (it != g.derived_images.end() && it->first.first == image) {
    if (it->second >= 0 && gfx_of(w)) gfx_of(w)->image_delete(it->second);
    it = g.derived_images.erase(it);
  }
}

void release(engine::world& w, sprite_ref s) {
  game_globals& g = G(w);
  if (s.image >= 0 && gfx_of(w)) gfx_of(w)->image_delete(s.image);
  if (s.image >= 0) release_derived(w, s.image);
  if (s.rig >= 0) g.rigs.erase(s.rig);
}

}  // namespace

bool sprite_exists(const engine::world& w, sprite_ref s) {
  if (s.image >= 0) return gfx_of(w) && gfx_of(w)->image_exists(s.image);
  if (s.rig >= 0) return G(w).rigs.count(s.rig) != 0;
  return false;
}

// The built-ins are shared: the gear may stand in the cache under many names at once, so
// scr_sprite_delete has to spare them.
bool is_builtin(const engine::world& w, sprite_ref s) {
  const game_globals& g = G(w);
  return !s.none() && (s == g.spr_gear || s == g.spr_sprite_kind_spine_mesh || s == g.skeleton_fake);
}

std::shared_ptr<engine::rig> rig_of(const engine::world& w, sprite_ref s) {
  if (s.rig < 0) return nullptr;
  auto it = G(w).rigs.find(s.rig);
  return it == G(w).rigs.end() ? nullptr : it->second;
}

sprite_ref register_rig(engine::world& w, std::shared_ptr<engine::rig> r) {
  if (!r) return {};
  game_globals& g = G(w);
  // The counter goes up with each rig, so a sprite_ref to a released rig does not come to point at
  // a newer one.
  const int handle = g.next_rig_handle++;
  g.rigs.emplace(handle, std::move(r));
  return {-1, handle};
}

// Each built-in is loaded only while its ref is none, so a repeated call keeps those already
// there. The page reader is set first so that the pages of the two rigs below go through it too.
// It holds w by reference, so the world must outlive its use.
void init_builtin_sprites(engine::world& w) {
  game_globals& g = G(w);
  // Rig pages are read like any picture of ours, so a page the prefetch decoded ahead is taken, not decoded again.
  if (engine::rig_gfx_host* host = page_host(w))
    host->set_page_reader([&w](const std::string& file) { return load_png_image(w, file); });
  if (g.spr_gear.none()) {
    g.spr_gear = load_image_file(w, GEAR_FILE);
    if (g.spr_gear.none() && gfx_of(w)) {
      // Without the asset the placeholder is a small grey square, so a missing picture still shows something.
      std::vector<uint8_t> px(32 * 32 * 4, 160);
      g.spr_gear = {gfx_of(w)->image_create_from_pixels(32, 32, px.data(), 16, 16), -1};
    }
    if (gfx_of(w) && g.spr_gear.image >= 0) {
      const auto* img = gfx_of(w)->image_get(g.spr_gear.image);
      if (img) gfx_of(w)->image_set_origin(g.spr_gear.image, img->w() / 2.0f, img->h() / 2.0f);
    }
  }
  if (g.spr_sprite_kind_spine_mesh.none()) {
    auto templ = std::make_shared<engine::rig>();
    const std::string file = resolve(w, TEMPLATE_RIG_FILE);
    if (!file.empty() && g.rig_host) templ->load(file, *g.rig_host);
    g.spr_sprite_kind_spine_mesh = register_rig(w, templ);
  }
  if (g.skeleton_fake.none()) {
    const std::string file = resolve(w, FAKE_RIG_FILE);
    auto fake = std::make_shared<engine::rig>();
    if (!file.empty() && g.rig_host && !fake->load(file, *g.rig_host))
      engine::log_warn(engine::str("image cache: the fallback rig ", FAKE_RIG_FILE, " does not load"));
    g.skeleton_fake = register_rig(w, fake);
  }
}

sprite_ref cached_sprite(const engine::world& w, const std::string& name) {
  const game_globals& g = G(w);
  auto it = g.sprite_cache.find(name);
  if (it == g.sprite_cache.end() || !sprite_exists(w, it->second)) return {};
  return it->second;
}

sprite_ref loadSprite(engine::world& w, const std::string& path, const std::string& name) {
  game_globals& g = G(w);
  if (sprite_ref hit = cached_sprite(w, name); !hit.none()) return hit;

  sprite_ref s;
  if (path.find(".json") != std::string::npos) {
    auto r = load_rig_file(w, path);
    // A rig that failed is cached as skeleton_fake and queued like the others; the queue's release
    // skips it as a built-in.
    s = r ? register_rig(w, std::move(r)) : g.skeleton_fake;
  } else {
    s = load_image_file(w, path);
    if (s.none()) {
      if (!g.reported_missing[path]) {
        g.reported_missing[path] = true;
        show_message(w, "sprite load error: " + path);
      }
      // Caching the placeholder under this name makes later calls end at the cache check above,
      // without another try at the file.
      g.sprite_cache[name] = g.spr_gear;
      return g.spr_gear;
    }
    const auto* img = gfx_of(w)->image_get(s.image);
    gfx_of(w)->image_set_origin(s.image, img->w() / 2.0f, img->h() / 2.0f);
  }
  g.sprite_cache[name] = s;
  g.load_res.push_back(s);
  return s;
}

void scr_sprite_delete(engine::world& w, sprite_ref s) {
  // These checks make a repeated release harmless, which matters when the queue holds one sprite
  // twice.
  if (s.none() || is_builtin(w, s) || !sprite_exists(w, s)) return;
  release(w, s);
}

void queue_release(engine::world& w, sprite_ref s) {
  if (!s.none()) G(w).load_res.push_back(s);
}

// Prefers frames decoded ahead and reads the file otherwise. A prefetched set whose size is
// neither 1 nor the wanted count is dropped, and the file is read after all. The result is -1
// without a renderer, and callers test for a negative id.
int load_png_image(engine::world& w, const std::string& file, float xorig, float yorig, int frames) {
  engine::gfx::renderer* gfx = gfx_of(w);
  if (!gfx) return -1;
  if (frames == 1) note_loaded_in_scene(w, file);
  if (auto got = take_prefetched_frames(w, file)) {
    // A strip the prefetch was told of comes cut into its frames already; a picture decoded whole is cut here.
    if (got->size() == size_t(frames)) return gfx->image_create(std::move(*got), xorig, yorig, 1);
    if (got->size() == 1) return gfx->image_create_strip(std::move(got->front()), frames, xorig, yorig);
  }
  return gfx->image_load_png(file, frames, xorig, yorig);
}

int kept_picture(engine::world& w, const std::string& path) {
  game_globals& g = G(w);
  engine::gfx::renderer* gfx = gfx_of(w);
  const std::string file = resolve(w, path);
  if (!gfx || file.empty()) return -1;
  // The atlas pages are the rig host's: the page the animal's rig draws from is this very picture, decoded once
  // (or taken from the prefetch) for both, and let go at a release once no rig draws from it.
  if (engine::rig_gfx_host* host = page_host(w)) return host->load_image(file);
  const std::string stamp = file_stamp(file);
  if (stamp.empty()) return -1;
  // A matching stamp and a living image give the kept id, while a changed file has its old image
  // deleted and is loaded anew below.
  for (auto it = g.kept_pictures.begin(); it != g.kept_pictures.end(); ++it) {
    if (it->file != file) continue;
    if (it->stamp == stamp && gfx->image_exists(it->image)) return it->image;
    gfx->image_delete(it->image);
    g.kept_pictures.erase(it);
    break;
  }
  const int id = load_png_image(w, file);
  if (id < 0) return -1;
  g.kept_pictures.push_back({file, stamp, id});
  return id;
}

// Releases the kept pictures and what loadSprite, load_named_sprite and queue_release have queued,
// so refs from before the call no longer exist after it, built-ins aside.
void FreeRes(engine::world& w) {
  game_globals& g = G(w);
  for (const auto& k : g.kept_pictures)
    if (gfx_of(w)) gfx_of(w)->image_delete(k.image);
  g.kept_pictures.clear();
  // The pictures saved in the scene that ends are read from disk again from now on.
  if (g.saves) g.saves->forget_written();
  while (!g.load_res.empty()) {
    const sprite_ref s = g.load_res.front();
    g.load_res.pop_front();
    scr_sprite_delete(w, s);
  }
  // Images the game deleted itself, not through the cache, leave their derived pictures here.
  std::vector<int> gone;
  for (const auto& [key, made] : g.derived_images)
    if (!gfx_of(w) || !gfx_of(w)->image_exists(key.first)) gone.push_back(key.first);
  // The ids were gathered first because release_derived erases from the map the loop above walks.
  // An image with two derived kinds is listed twice, and its second turn finds nothing.
  for (int image : gone) release_derived(w, image);
  // The past scene's rigs are gone with the queue; their pages go with them.
  release_unused_rig_pages(w);
}

void release_unused_rig_pages(engine::world& w) {
  if (engine::rig_host* host = G(w).rig_host) host->release_unused_pages();
}

sprite_ref derived_sprite(engine::world& w, sprite_ref s, derived_kind kind,
                          const std::function<std::vector<engine::gfx::pixmap>(const engine::gfx::image&)>& make) {
  engine::gfx::renderer* gfx = gfx_of(w);
  const engine::gfx::image* img = s.image >= 0 && gfx ? gfx->image_get(s.image) : nullptr;
  if (!img) return {};
  game_globals& g = G(w);
  const std::pair<int, int> key{s.image, static_cast<int>(kind)};
  auto it = g.derived_images.find(key);
  // A stored -1 is an answer too: no picture came out of an earlier call, and make is not run
  // again. A derived image that has since been deleted is made anew.
  if (it != g.derived_images.end() && (it->second < 0 || gfx->image_exists(it->second)))
    return it->second < 0 ? sprite_ref{} : sprite_ref{it->second, -1};
  std::vector<engine::gfx::pixmap> frames = make(*img);
  // Origin and speed come from the source, so the derived picture can be drawn in its place
  // without shifting.
  const int id = frames.empty() ? -1 : gfx->image_create(std::move(frames), img->xorig, img->yorig, img->speed);
  g.derived_images[key] = id;
  return id < 0 ? sprite_ref{} : sprite_ref{id, -1};
}

sprite_ref grey_sprite(engine::world& w, sprite_ref s) {
  const sprite_ref grey = derived_sprite(w, s, derived_kind::grey, [](const engine::gfx::image& img) {
    std::vector<engine::gfx::pixmap> frames = img.frames;
    for (engine::gfx::pixmap& f : frames)
      for (size_t i = 0; i + 3 < f.px.size(); i += 4) {
        // The shader's weights on the 0..255 channels; they sum to 1, so l stays in range.
        const double l = 0.299 * f.px[i] + 0.587 * f.px[i + 1] + 0.114 * f.px[i + 2];
        // The added 0.5 rounds to nearest: a pixel of 200, 0, 0 gives 59.8 and becomes 60. The
        // fourth byte, alpha, is left as it was.
        f.px[i] = f.px[i + 1] = f.px[i + 2] = static_cast<uint8_t>(l + 0.5);
      }
    return frames;
  });
  return grey.none() ? s : grey;
}

// An image is shared by id, but a rig is copied, so each entity poses its own. A ref that matches
// neither leaves the entity's image cleared.
void set_sprite(engine::entity& e, sprite_ref s) {
  e.image.clear();
  if (s.image >= 0) {
    e.image.sprite = s.image;
  } else if (auto r = rig_of(e.w(), s)) {
    e.image.rig = std::make_shared<engine::rig>(*r);
  }
}

// A rig or a missing image gives 0, so a caller that divides by the size has to test it first, as
// obj_bg does.
int sprite_width(const engine::world& w, sprite_ref s) {
  const auto* img = s.image >= 0 && gfx_of(w) ? gfx_of(w)->image_get(s.image) : nullptr;
  return img ? img->w() : 0;
}

int sprite_height(const engine::world& w, sprite_ref s) {
  const auto* img = s.image >= 0 && gfx_of(w) ? gfx_of(w)->image_get(s.image) : nullptr;
  return img ? img->h() : 0;
}

// A loaded sprite stands both in the cache and in the queue, and placeholders share one ref under
// several names, so a set is needed to count each once.
size_t live_sprite_count(const engine::world& w) {
  const game_globals& g = G(w);
  std::set<std::pair<int, int>> seen;
  for (const auto& [name, s] : g.sprite_cache)
    if (sprite_exists(w, s)) seen.insert({s.image, s.rig});
  for (const auto& s : g.load_res)
    if (sprite_exists(w, s)) seen.insert({s.image, s.rig});
  return seen.size();
}

}  // namespace game

#include <nlohmann/json.hpp>

namespace game {
namespace {

using sprite_index_entry = game_globals::sprite_index_entry;

// Read once per run: the index is a fixed part of the asset tree.
const std::map<std::string, sprite_index_entry>& sprite_index(engine::world& w) {
  game_globals& g = G(w);
  if (g.sprite_index_loaded) return g.sprite_index;
  // Set before the read, so a missing or broken index is warned about once and later calls get the
  // empty map without trying again.
  g.sprite_index_loaded = true;
  std::optional<std::string> text;
  if (w.ctx().store) text = w.ctx().store->read_file("misc/sprites.json", 1 << 20);
  if (!text) {
    engine::log_warn("image cache: no sprite index misc/sprites.json in the asset tree");
    return g.sprite_index;
  }
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_object()) {
    engine::log_warn("image cache: misc/sprites.json is not a sprite index");
    return g.sprite_index;
  }
  for (const auto& [name, e] : j["sprites"].items()) {
    if (!e.is_object() || !e.contains("file") || !e["file"].is_string()) continue;
    sprite_index_entry s;
    s.file = e["file"].get<std::string>();
    s.xorig = e.value("xorig", 0.0f);
    s.yorig = e.value("yorig", 0.0f);
    s.frames = std::max(1, e.value("frames", 1));
    s.speed = e.value("image_speed", 1.0f);
    g.sprite_index.emplace(name, s);
  }
  return g.sprite_index;
}

// "misc/<name>.json": {"file", "frames", "xorig", "yorig", "image_speed"}.
std::optional<sprite_index_entry> sprite_description(engine::world& w, const std::string& name) {
  // The name becomes part of a path here, so one with a slash, backslash or dot gets no
  // description; ../x gives nothing.
  if (!w.ctx().store || name.find_first_of("/\\.") != std::string::npos) return std::nullopt;
  const auto text = w.ctx().store->read_file("misc/" + name + ".json", 1 << 16);
  if (!text) return std::nullopt;
  const auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains("file") || !j["file"].is_string()) return std::nullopt;
  sprite_index_entry e;
  e.file = j["file"].get<std::string>();
  e.xorig = j.value("xorig", 0.0f);
  e.yorig = j.value("yorig", 0.0f);
  e.frames = std::max(1, j.value("frames", 1));
  e.speed = j.value("image_speed", 1.0f);
  return e;
}

}  // namespace

std::optional<sprite_index_entry> named_sprite_entry(engine::world& w, const std::string& name) {
  const auto& index = sprite_index(w);
  if (auto it = index.find(name); it != index.end()) return it->second;
  return sprite_description(w, name);
}

// Works like loadSprite, but the name leads to the file, origin, frame count and speed through its
// description. These are applied at the first load: a cache hit returns the image as it is.
sprite_ref load_named_sprite(engine::world& w, const std::string& name) {
  game_globals& g = G(w);
  if (sprite_ref hit = cached_sprite(w, name); !hit.none()) return hit;
  const std::optional<sprite_index_entry> entry = named_sprite_entry(w, name);
  sprite_ref s;
  if (entry && gfx_of(w)) {
    const std::string file = resolve(w, entry->file);
    if (!file.empty()) s.image = load_png_image(w, file, entry->xorig, entry->yorig, entry->frames);
    if (s.image >= 0) gfx_of(w)->image_set_speed(s.image, entry->speed);
  }
  if (s.none()) {
    // Reports go by file when there is a description, so two names for one missing file give one
    // message.
    const std::string what = entry ? entry->file : name;
    if (!g.reported_missing[what]) {
      g.reported_missing[what] = true;
      show_message(w, "sprite load error: " + what);
    }
    g.sprite_cache[name] = g.spr_gear;
    return g.spr_gear;
  }
  g.sprite_cache[name] = s;
  g.load_res.push_back(s);
  return s;
}

}  // namespace game
