// Committing a part: the composed picture becomes the part's attachment on the rig, the detail slots get their
// own art back, and the part is saved to writable storage as the bare paint ("images/A/S.png"), the finished
// picture ("images/A/preview_S.png") and its placement in "coloring_animal/attachment_rotation.ini".
// These files are the only record of a child's work: every one is written to a temporary file and renamed into
// place, and a failed write is logged and leaves the earlier file whole. Also load_mask_sprite, the read back.
#include <cmath>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/part_buttons.hpp"

namespace game {
namespace {



// Writes an image of the renderer as PNG at a path of writable storage; false (logged) when it could not.
bool save_image(engine::world& w, int image, const std::string& rel) {
  engine::gfx::renderer* gfx = w.ctx().gfx;
  engine::storage* store = w.ctx().store;
  const engine::gfx::image* img = gfx ? gfx->image_get(image) : nullptr;
  const auto path = store ? store->data_path(rel) : std::nullopt;
  if (!img || img->frames.empty() || !path) {
    engine::log_warn(engine::str("canvas: cannot save ", rel, " (no image or no writable storage)"));
    return false;
  }
  if (!engine::gfx::png_save(path->string(), img->frames[0])) {
    engine::log_warn(engine::str("canvas: saving ", rel, " failed; the earlier file is kept"));
    return false;
  }
  return true;
}

}  // namespace

void obj_vemba_animal::commit_part() {
  painted_this_visit = false;
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  engine::rig* r = rig();
  for (size_t i = 1; i < part_arr_slots.size() && i < part_arr_attchs.size(); ++i)
    if (r && part_arr_attchs[i]) r->set_attachment(part_arr_slots[i], *part_arr_attchs[i]);
  if (!gfx || !gfx->target_exists(surf_part)) return;
  const std::string first_attachment = !part_arr_attchs.empty() && part_arr_attchs[0] ? *part_arr_attchs[0]
                                       : part_arr_slots.empty()                      ? std::string()
                                                                                     : part_arr_slots[0];

  const int preview = gfx->image_from_target(surf_part, 0, 0, ws, hs, 0, 0);
  const std::string name = "custom_" + first_attachment + std::to_string(ska_uid++);
  const double rotation = part_angle + part_rotation;
  if (r && preview >= 0 && G(wd).rig_host)
    r->create_attachment(*G(wd).rig_host, first_attachment, name, preview, part_x, part_y, 2, 2, rotation);
  // The new attachment has taken the old image's place on the rig.
  auto old = map_attach_sprites.find(first_attachment);
  if (old != map_attach_sprites.end()) {
    gfx->image_delete(old->second);
    std::erase(part_arr_sprites, old->second);
  }
  if (preview >= 0) {
    part_arr_sprites.push_back(preview);
    map_attach_sprites[first_attachment] = preview;
  }

  if (auto prev = wd.first<obj_btn_prev>()) prev->locked = true;
  if (auto next = wd.first<obj_btn_next>()) {
    next->locked = true;
    next->blocked_transition = true;
  }
  if (!gfx->target_exists(surf_mask)) return;

  const int paint = gfx->image_from_target(surf_mask, 0, 0, ws, hs, 0, 0);
  save_part_files(paint, preview);
  gfx->image_delete(paint);
  mode = 1;
}

void obj_vemba_animal::save_part_files(int paint, int preview) {
  engine::world& wd = w();
  engine::storage* store = wd.ctx().store;
  const std::string slot = part_arr_slots.empty() ? std::string() : part_arr_slots[0];
  if (!store || slot.empty()) {
    engine::log_warn("canvas: no writable storage or no part; the part is not saved");
    return;
  }
  const std::string folder = saved_parts_folder(animal_name);
  if (!store->dir_exists(folder) && !store->make_dirs(folder)) {
    engine::log_warn(engine::str("canvas: cannot make the folder ", folder, "; the part is not saved"));
    return;
  }
  save_image(wd, paint, saved_paint_file(animal_name, slot));
  save_image(wd, preview, saved_preview_file(animal_name, slot));

  const std::string& section = G(wd).coloring_animal;
  engine::ini doc = engine::ini_load(*store, PLACEMENT_FILE);
  write_placement(doc, section, slot, {part_angle + part_rotation, part_x, part_y});
  if (!engine::ini_save(*store, PLACEMENT_FILE, doc))
    engine::log_warn(engine::str("canvas: writing ", PLACEMENT_FILE, " failed; the earlier file is kept"));
}

sprite_ref obj_vemba_animal::load_mask_sprite(const std::string& animal, const std::string& slot, int uid) {
  engine::world& wd = w();
  const engine::storage* store = wd.ctx().store;
  const std::string folder = saved_parts_folder(animal);
  const std::string file = saved_paint_file(animal, slot);
  if (!store || !store->dir_exists(folder) || !store->exists(file)) return {};
  // A name of its own each time, so the file is always read afresh.
  const sprite_ref s = loadSprite(wd, file, "spr_vemba_part_" + animal + slot + std::to_string(uid));
  if (s.image < 0) return {};
  if (engine::gfx::renderer* gfx = wd.ctx().gfx) gfx->image_set_origin(s.image, 0, 0);
  return s;
}

}  // namespace game
