/*
 * Builds, shows and keeps the picture of one menu animal, which is normally a flat still and for a
 * few seconds a live, dressed rig. For a still, the controller calls still_files(),
 * dress_for_still(), prepare_still_drawing(), get_preview_img() and show_still() in that order,
 * spread over frames. The private rig copy in still_rig_ and the part pictures in spr_die_list
 * carry the state between those calls. For the live rig, set_custom_anim() runs the same dress()
 * on the entity's own image, and on_animation_end() turns it back into the still. A finished still
 * is saved with a text key of what it was made from, so a later menu entry can compare keys
 * instead of rendering again.
 */
#include "game/menu/obj_quennet_preview_animal.hpp"

#include <filesystem>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/rig/rig_atlas.hpp"
#include "engine/rig/rig_gfx_host.hpp"
#include "engine/rig/rig_loader.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/catalogue.hpp"
#include "game/menu/obj_quennet_menu_ctr.hpp"
#include "game/menu/obj_quennet_sub_frame.hpp"
#include "game/shell/picture_decoder.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/prefetch.hpp"
#include "game/shell/save_queue.hpp"
#include "game/shell/scene_flow.hpp"
#include "game/shell/sound_calls.hpp"

namespace game {
// The placement file as the last commit left it, even while its save is still on the way to disk.
engine::ini placement_now(engine::world& w) {
  if (!w.ctx().store) return {};
  const save_queue* q = saves_of(w);
  if (auto waiting = q ? q->pending_text(PLACEMENT_FILE) : std::nullopt) return engine::ini::parse(*waiting);
  return engine::ini_load(*w.ctx().store, PLACEMENT_FILE);
}

// The controller's counter is shared by its previews, so two dressings in one menu get different
// numbers. The preview's own counter serves only when no controller exists.
int obj_quennet_preview_animal::next_slot_number() {
  if (auto ctr = w().first<obj_quennet_menu_ctr>()) return ctr->counter_process_slots++;
  return own_counter_++;
}

// The live path. set_sprite() has to come first, because dress() hangs the part pictures on
// image.rig. The null decoder sends each picture through the usual loaders.
void obj_quennet_preview_animal::set_custom_anim(const std::string& name) {
  rig_sprite = loadSprite(w(), "coloring_animal/animals/" + name + "/" + name + ".json", "spr_" + name);
  set_sprite(*this, rig_sprite);
  dress(image.rig.get(), name, nullptr);
}

namespace {

// The rig's files as its load reads them: the skeleton (either root), the atlas beside it and the atlas's pages
// by the paths the load asks the host for.
struct rig_files {
  std::string json, atlas;
  engine::rig_atlas pages;
};

// Gives nothing without storage, without a skeleton file, or when the atlas beside it can't be
// read within 1 << 20 = 1,048,576 bytes. Callers then do without the decoded pages.
std::optional<rig_files> rig_files_of(engine::world& w, const std::string& name) {
  engine::storage* store = w.ctx().store;
  if (!store) return std::nullopt;
  const auto json = store->resolve_read("coloring_animal/animals/" + name + "/" + name + ".json");
  if (!json) return std::nullopt;
  std::filesystem::path atlas_file = *json;
  atlas_file.replace_extension(".atlas");
  const auto text = engine::read_file_bounded(atlas_file, 1 << 20);
  if (!text) return std::nullopt;
  return rig_files{json->string(), atlas_file.string(), engine::parse_rig_atlas(*text)};
}

// This string is the key of a decoded page: still_files() asks for it and load_image() takes it. A
// different spelling would miss the decoded pixels and load the page the usual way.
std::string page_path(const rig_files& f, const engine::rig_atlas_page& page) {
  return (std::filesystem::path(f.atlas).parent_path() / page.file).string();
}

// Loads pages from the pixels decoded ahead where there are any (the images are the caller's), everything
// else through the game's own host.
class decoded_pages_host : public engine::rig_host {
 public:
  // made collects the ids of the images created here. dress_for_still() passes still_pages_, so
  // the pages are already listed for deletion even if the rig's load fails afterwards.
  decoded_pages_host(engine::rig_host& host, engine::gfx::renderer& gfx, picture_decoder& decoded,
                     std::vector<int>& made)
      : host_(host), gfx_(gfx), decoded_(decoded), made_(made) {}
  int load_image(const std::string& path) override {
    auto px = decoded_.take_ready(path);
    if (!px) return host_.load_image(path);
    std::vector<engine::gfx::pixmap> one;
    one.push_back(std::move(*px));
    const int id = gfx_.image_create(std::move(one));
    // Only images created here are listed. One that came from host_ belongs to that host and must
    // not be deleted with the still's pages.
    if (id >= 0) made_.push_back(id);
    return id;
  }
  bool image_size(int image, int& width, int& height) const override { return host_.image_size(image, width, height); }
  void draw_triangles(int image, std::span<const engine::rig_vertex> vertices, std::span<const uint32_t> indices,
                      engine::rig_blend blend) override {
    host_.draw_triangles(image, vertices, indices, blend);
  }

 private:
  engine::rig_host& host_;
  engine::gfx::renderer& gfx_;
  picture_decoder& decoded_;
  std::vector<int>& made_;
};

}  // namespace

// Tells whether this call had to decode something, which is the callers' sign to leave the
// dressing to a later frame. It compares the host's page count before and after: 4 then 6 gives
// true, 4 then 4 means the pages were already there and gives false. Missing files also give
// false, so the caller goes straight on.
bool obj_quennet_preview_animal::load_rig_pages() {
  engine::world& wd = w();
  game_globals& g = G(wd);
  auto files = rig_files_of(wd, anim_name);
  if (!files || !g.rig_host) return false;
  const auto* pages = dynamic_cast<const engine::rig_gfx_host*>(g.rig_host);
  const size_t before = pages ? pages->pages_loaded() : 0;
  engine::load_atlas_pages(files->pages, std::filesystem::path(files->atlas).parent_path().string(), files->atlas,
                           *g.rig_host);
  // A host that does not count its pages is taken to have decoded them.
  return pages ? pages->pages_loaded() != before : !files->pages.pages.empty();
}

// Lists the rig's pages first, then one picture per part, choosing saved before shipped as dress()
// does. The two choices must stay alike, or files are decoded that nobody takes. Without storage
// or a catalogue entry the list ends early.
std::vector<std::string> obj_quennet_preview_animal::still_files() {
  engine::world& wd = w();
  std::vector<std::string> out;
  if (auto files = rig_files_of(wd, anim_name))
    for (const auto& page : files->pages.pages) out.push_back(page_path(*files, page));
  engine::storage* store = wd.ctx().store;
  const save_queue* saves = saves_of(wd);
  const auto parts = get_parts_list(anim_name);
  if (!store || !parts) return out;
  for (const auto& part : *parts) {
    const std::string saved = saved_preview_file(anim_name, part[0]);
    // A picture the save queue holds is taken from memory.
    if (saves && saves->saved_picture(saved)) continue;
    if (saved_file_exists(wd, saved)) {
      if (auto file = store->data_path(saved)) out.push_back(file->string());
    } else if (auto file = store->resolve_read("coloring_animal/animals/" + anim_name + "/" +
                                               preview_file_name(part[0]))) {
      out.push_back(file->string());
    }
  }
  return out;
}

// Dresses a rig of its own while the entity goes on showing its present picture. A null rig at the
// end is allowed: dress() still loads the pictures but attaches nothing.
void obj_quennet_preview_animal::dress_for_still(picture_decoder* decoded) {
  engine::world& wd = w();
  game_globals& g = G(wd);
  still_rig_.reset();
  // The rig from the pages decoded ahead, held for this picture alone; anything not decoded goes the usual way.
  if (decoded && g.rig_host && wd.ctx().gfx) {
    if (auto files = rig_files_of(wd, anim_name)) {
      decoded_pages_host host(*g.rig_host, *wd.ctx().gfx, *decoded, still_pages_);
      auto r = std::make_shared<engine::rig>();
      // A failed load leaves still_rig_ empty, which leads to the cached rig below.
      if (r->load(files->json, host) && r->valid()) still_rig_ = std::move(r);
    }
  }
  if (!still_rig_) {
    rig_sprite = loadSprite(wd, "coloring_animal/animals/" + anim_name + "/" + anim_name + ".json", "spr_" + anim_name);
    const auto loaded = rig_of(wd, rig_sprite);
    // A copy, so the attachments and the animation set below go to this picture's rig object and
    // not to the one held under rig_sprite.
    if (loaded) still_rig_ = std::make_shared<engine::rig>(*loaded);
  }
  dress(still_rig_.get(), anim_name, decoded);
  if (still_rig_) still_rig_->set_animation(standart_anim);
}

// Covers the pages made from decoded pixels and the part pictures. Pages loaded through the game's
// host are not in still_pages_ and are not prepared here.
void obj_quennet_preview_animal::prepare_still_drawing() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || !still_rig_) return;
  for (int id : still_pages_) gfx->image_make_copies(id);
  for (const sprite_ref& pic : spr_die_list)
    if (pic.image >= 0) gfx->image_make_copies(pic.image);
}

// Ends a still's work, finished or broken off. The rig goes before the pages it draws from, and
// clearing the list keeps a second call from deleting an id twice. Part pictures stay in
// spr_die_list until release_dressing().
void obj_quennet_preview_animal::drop_still_dressing() {
  still_rig_.reset();
  if (engine::gfx::renderer* gfx = w().ctx().gfx)
    for (int id : still_pages_) gfx->image_delete(id);
  still_pages_.clear();
}

// For each catalogue part, picks a picture, reads its placement and attaches it to the slot of the
// same name. r may be null. Each picture is noted in spr_die_list, attached or not, so
// release_dressing() finds it.
void obj_quennet_preview_animal::dress(engine::rig* r, const std::string& name, picture_decoder* decoded) {
  engine::world& wd = w();
  game_globals& g = G(wd);
  const std::string folder = "coloring_animal/animals/" + name + "/";
  const engine::ini placement = placement_now(wd);
  const auto parts = get_parts_list(name);
  if (!parts) {
    engine::log_warn(engine::str("menu preview: \"", name, "\" is not in the catalogue; the rig stays undressed"));
    return;
  }
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  engine::storage* store = wd.ctx().store;
  // Pixels decoded ahead for a file, as a picture with its origin at its centre (the cache's way).
  auto from_decoded = [&](const std::optional<std::filesystem::path>& file) -> sprite_ref {
    if (!decoded || !gfx || !file) return {};
    auto px = decoded->take_ready(file->string());
    if (!px) return {};
    // The size is read before the pixels are moved away. A 301 by 200 picture gets its origin at
    // (150.5, 100).
    const float cx = px->w / 2.0f, cy = px->h / 2.0f;
    std::vector<engine::gfx::pixmap> one;
    one.push_back(std::move(*px));
    const int id = gfx->image_create(std::move(one), cx, cy);
    if (id < 0) return {};
    queue_release(wd, {id, -1});
    return {id, -1};
  };
  for (const auto& part : *parts) {
    const std::string& s = part[0];
    const std::string saved = saved_preview_file(name, s);
    const std::string shipped = folder + preview_file_name(s);
    // A fresh cache name for every load, so a picture saved since the last dressing is read again.
    const std::string cache_name = "spr_slot_" + name + std::to_string(next_slot_number());
    // Stands in when the part has neither a saved nor a shipped picture.
    sprite_ref pic = g.spr_gear;
    // The child's own pictures come from writable storage alone (or from a save still on its way there).
    if (saved_file_exists(wd, saved)) {
      const save_queue* saves = saves_of(wd);
      // Pixels decoded ahead came from the file on disk, which may be older than a picture queued
      // since. While the queue holds one, they are passed over and load_saved_sprite() is used.
      sprite_ref ahead = saves && saves->saved_picture(saved) ? sprite_ref{} : from_decoded(store->data_path(saved));
      pic = ahead.none() ? load_saved_sprite(wd, saved, cache_name) : ahead;
    } else if (store && store->exists(shipped)) {
      sprite_ref ahead = from_decoded(store->resolve_read(shipped));
      pic = ahead.none() ? loadSprite(wd, shipped, cache_name) : ahead;
    }

    const part_placement at = read_placement(placement, name, s);
    // Stays null without a renderer or a valid picture, and then no attachment is made for the
    // part.
    const engine::gfx::image* img = gfx && pic.image >= 0 ? gfx->image_get(pic.image) : nullptr;
    // Skeleton units are twice the pictures' pixels in our rigs, hence scale 2.
    if (r && img)
      r->create_attachment(s, "attach_" + s, pic.image, img->w(), img->h(), at.offset_x, at.offset_y, 2, 2,
                           at.rotation);
    spr_die_list.push_back(pic);
  }
}

// Draws the first frame of the idle animation into an off-screen target, turns it into an image
// and queues its files for saving. An empty result means no renderer, target or image. Without a
// still rig the entity's live rig is drawn.
sprite_ref obj_quennet_preview_animal::get_preview_img() {
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  if (!gfx) return {};
  const int target = gfx->target_create(PREVIEW_SIZE, PREVIEW_SIZE);
  if (target < 0) return {};
  if (gfx->push_target(target)) {
    // Alpha 0 leaves everything around the animal transparent.
    gfx->clear(engine::gfx::BLACK, 0);
    const engine::rig* r = still_rig_ ? still_rig_.get() : image.rig.get();
    if (r && wd.ctx().rigs) {
      // The menu table's scale is drawn into the picture here, which is why show_still() sets the
      // entity's scale back to 1.
      const engine::rig_placement at{PREVIEW_SIZE / 2.0, PREVIEW_SIZE / 2.0, xscale, yscale, 0};
      r->draw_frame(*wd.ctx().rigs, "final_idle", 0, wd.fps(), at, 0xFFFFFF, 1);
    }
    gfx->pop_target();
  }
  const int id = gfx->image_from_target(target, 0, 0, PREVIEW_SIZE, PREVIEW_SIZE, PREVIEW_SIZE / 2.0f,
                                        PREVIEW_SIZE / 2.0f);
  // Freed before the id is checked, so a failed copy does not leave the target behind.
  gfx->target_free(target);
  if (id < 0) return {};
  const sprite_ref pic{id, -1};

  // The snapshot beside the rig is there to look at; the copy in the still cache spares the next menu entries
  // the rendering. Both are written off the frame.
  save_queue* saves = saves_of(wd);
  const engine::gfx::image* img = gfx->image_get(id);
  if (saves && img && !img->frames.empty()) {
    // The pixels are copied because the writing happens later, when the image may already be
    // deleted. The files share this one copy.
    auto px = std::make_shared<const engine::gfx::pixmap>(img->frames[0]);
    const std::string folder = "coloring_animal/animals/" + anim_name;
    std::vector<save_file> files{{folder + "/" + anim_name + "preview_img.png", px, {}, false}};
    // An empty key means the sources can't be described yet, for instance while a part is still
    // being saved. Only the snapshot is written then, and the next entry finds no matching key and
    // renders again.
    if (const std::string key = still_key(); !key.empty()) {
      files.push_back({std::string(STILL_CACHE_FOLDER) + "/" + anim_name + ".png", px, {}, false});
      files.push_back({std::string(STILL_CACHE_FOLDER) + "/" + anim_name + ".key", nullptr, key, false});
    }
    // Picture and key go in one call, since kept_key_matches() reads only the key and takes it to
    // describe the picture beside it.
    saves->write_together(std::move(files), {}, "menu: the still picture of " + anim_name);
  }
  queue_release(wd, pic);
  return pic;
}

namespace {

// A file's size and modification time, enough to see that it was replaced; "-" when it is not there.
std::string stamp_of(const std::optional<std::filesystem::path>& file) {
  const std::string stamp = file ? file_stamp(file->string()) : "";
  return stamp.empty() ? "-" : stamp;
}

}  // namespace

std::string obj_quennet_preview_animal::still_key() { return still_key(placement_now(w())); }

// Writes down, as text, what the still depends on: its size and scale, the skeleton's stamp, and
// each part's source, stamp and placement. Keys are compared whole, so a part going from shipped
// to saved, or turned by one degree, makes the still out of date. So does changing the wording
// here. An empty key means it can't be told.
std::string obj_quennet_preview_animal::still_key(const engine::ini& placement) {
  engine::world& wd = w();
  engine::storage* store = wd.ctx().store;
  const auto parts = get_parts_list(anim_name);
  if (!store || !parts) return "";
  const std::string folder = "coloring_animal/animals/" + anim_name + "/";
  std::string key = engine::str("still 1\nsize ", PREVIEW_SIZE, "\nscale ", xscale, " ", yscale, "\nrig ",
                                stamp_of(store->resolve_read(folder + anim_name + ".json")), "\n");
  const save_queue* saves = saves_of(wd);
  for (const auto& part : *parts) {
    const std::string& s = part[0];
    const std::string saved = saved_preview_file(anim_name, s);
    // A picture still on its way to disk has no stamp yet.
    if (saves && saves->pending(saved)) return "";
    const part_placement at = read_placement(placement, anim_name, s);
    const bool own = saved_file_exists(wd, saved);
    key += engine::str("part ", s, " ", own ? "saved " : "shipped ",
                       stamp_of(own ? store->data_path(saved) : store->resolve_read(folder + preview_file_name(s))),
                       " ", at.rotation, " ", at.offset_x, " ", at.offset_y, "\n");
  }
  return key;
}

// Loads the kept picture without asking whether it is current; the controller compares the key
// afterwards. An empty result puts the animal among the first to be rendered.
sprite_ref obj_quennet_preview_animal::kept_preview_img() {
  engine::world& wd = w();
  engine::storage* store = wd.ctx().store;
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  if (!store || !gfx) return {};
  const std::string base = std::string(STILL_CACHE_FOLDER) + "/" + anim_name;
  const save_queue* saves = saves_of(wd);
  // A newer picture is still being written, so the file on disk is not used.
  if (saves && saves->pending(base + ".png")) return {};
  const auto file = store->data_path(base + ".png");
  std::error_code ec;
  if (!file || !std::filesystem::is_regular_file(*file, ec)) return {};
  const int id = load_png_image(wd, file->string(), PREVIEW_SIZE / 2.0f, PREVIEW_SIZE / 2.0f);
  const engine::gfx::image* img = id >= 0 ? gfx->image_get(id) : nullptr;
  // A kept picture of another size counts as none, and its image is deleted at once because it has
  // not been queued for release yet.
  if (!img || img->w() != PREVIEW_SIZE || img->h() != PREVIEW_SIZE) {
    if (id >= 0) gfx->image_delete(id);
    return {};
  }
  const sprite_ref pic{id, -1};
  queue_release(wd, pic);
  return pic;
}

// An empty key never matches, so a still whose sources can't be described is rendered again.
bool obj_quennet_preview_animal::kept_key_matches(const std::string& key) {
  engine::storage* store = w().ctx().store;
  if (!store || key.empty()) return false;
  const auto kept_key = store->read_file(std::string(STILL_CACHE_FOLDER) + "/" + anim_name + ".key", 1 << 16);
  return kept_key && *kept_key == key;
}

// Lets go of both dressings, the live one and the still's. The fields are emptied as well, so
// calling it again with nothing dressed does no harm.
void obj_quennet_preview_animal::release_dressing() {
  scr_sprite_delete(w(), rig_sprite);  // the fallback rig is a built-in and stays
  rig_sprite = {};
  for (const sprite_ref& s : spr_die_list) scr_sprite_delete(w(), s);
  spr_die_list.clear();
  drop_still_dressing();
}

void obj_quennet_preview_animal::show_still() {
  // The entity changes to the flat picture first, so it no longer shows the rig when
  // release_dressing() deletes it.
  set_sprite(*this, preview_img);
  image_index = 0;
  image_xscale = image_yscale = 1;
  release_dressing();
}

void obj_quennet_preview_animal::on_destroy() {
  // The still's pages are never given to queue_release(), unlike the part pictures, so a menu left
  // half-way through a still has to delete them here.
  drop_still_dressing();
  engine::entity::on_destroy();
}

void obj_quennet_preview_animal::on_timer(int n) {
  // Only marks that the time is up. The rig plays on to the end of its loop, so the change to the
  // still does not cut a movement short.
  if (n == 0) flag_anim_end = true;
}

void obj_quennet_preview_animal::on_animation_end() {
  // Runs at the end of each loop but acts only after the timer. With a 2 second loop and the 5
  // second timer, the ends at 2 and 4 seconds are ignored and the one at 6 seconds brings the
  // still back.
  if (!image.rig || image.rig->animation_name() != standart_anim || !flag_anim_end) return;
  show_still();
  flag_anim_end = false;
  is_animated = false;
  // Keeps the cycle going: apart from its creation, the controller's timer 0 is set only here.
  // Without it no further animal would come to life.
  if (auto ctr = w().first<obj_quennet_menu_ctr>()) ctr->timer[0] = w().seconds_to_frames(1);
}

void obj_quennet_preview_animal::on_press() {
  engine::world& wd = w();
  game_globals& g = G(wd);
  // Read by the rooms that follow and by the next menu entry, which compares this animal's still
  // at once.
  g.coloring_animal = anim_name;
  play_click(wd);
  bool painted = false;
  if (wd.ctx().store) {
    auto dir = wd.ctx().store->data_path(saved_parts_folder(anim_name));
    std::error_code ec;
    // The folder's existence alone decides. With the error code, a failed check counts as not
    // painted instead of throwing.
    painted = dir && std::filesystem::is_directory(*dir, ec);
  }
  if (painted) {
    auto popup = wd.instance_create<obj_quennet_sub_frame>(0, 0);
    if (popup) popup->depth = -6;
  } else {
    g.source_from_coloring_frame = "repaint";
    room_goto_ext(wd, "rm_quennet", 0, true);
  }
}

// The area comes from the still even while the rig is live, so it does not change with the
// movement. It is centred on x, y and includes only the left and top edges: a 200 wide picture at
// x = 300 takes 200 up to, but not including, 400. Transparent corners count as hits, and
// PREVIEW_SIZE serves when there is no still.
bool obj_quennet_preview_animal::mt_hit(double px, double py) const {
  const engine::gfx::renderer* gfx = w().ctx().gfx;
  const engine::gfx::image* img = gfx && preview_img.image >= 0 ? gfx->image_get(preview_img.image) : nullptr;
  const double half_w = (img ? img->w() : PREVIEW_SIZE) / 2.0;
  const double half_h = (img ? img->h() : PREVIEW_SIZE) / 2.0;
  return px >= x - half_w && px < x + half_w && py >= y - half_h && py < y + half_h;
}

}  // namespace game
