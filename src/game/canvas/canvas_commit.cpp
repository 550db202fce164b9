// Committing a part: the composed picture becomes the part's attachment on the rig, the detail slots get their
// own art back, and the part is saved to writable storage as the bare paint ("images/A/S.png"), the finished
// picture ("images/A/preview_S.png") and its placement in "coloring_animal/attachment_rotation.ini".
// These files are the only record of a child's work: the three of a part are written together (each to a
// temporary, renamed into place only when all are whole), so a full disk or a failed write leaves the earlier
// three as they were; a placement file that cannot be read is never written over. The encoding and the write
// happen on the save queue's worker (save_queue.hpp), which serves the files to readers until they are on disk,
// so a commit costs its frame two copies of the part's pixels. Also load_mask_sprite.
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "engine/rig/rig.hpp"
#include "engine/runtime/log.hpp"
#include "engine/storage/ini.hpp"
#include "engine/storage/storage.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/canvas/saved_parts.hpp"
#include "game/shell/image_cache.hpp"
#include "game/shell/save_queue.hpp"
#include "game/stage/part_buttons.hpp"

namespace game {
namespace {

// The pixels of a renderer image, shared with the save queue; null (logged) when there are none.
std::shared_ptr<const engine::gfx::pixmap> pixels_of(engine::world& w, int image, const std::string& rel) {
  engine::gfx::renderer* gfx = w.ctx().gfx;
  const engine::gfx::image* img = gfx ? gfx->image_get(image) : nullptr;
  if (img && !img->frames.empty() && img->frames[0].w > 0 && img->frames[0].h > 0)
    return std::make_shared<const engine::gfx::pixmap>(img->frames[0]);
  engine::log_warn(engine::str("canvas: no picture to save as ", rel));
  return nullptr;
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
  const std::string what = engine::str("canvas: part ", slot, " of ", animal_name);
  // The paint, the finished picture and the placement belong together: a part saved with one but not the
  // others would come back wrong, so either all three are written or the earlier ones all stay.
  save_queue* saves = saves_of(wd);
  // A placement file still on its way to disk is the newest one; the next write builds on it.
  engine::ini_read_result placement;
  if (auto waiting = saves ? saves->pending_text(PLACEMENT_FILE) : std::nullopt) {
    placement.what = engine::ini_read_result::state::loaded;
    placement.doc = engine::ini::parse(*waiting);
  } else {
    placement = engine::ini_read(*store, PLACEMENT_FILE);
  }
  if (placement.what == engine::ini_read_result::state::unreadable) {
    engine::log_warn(engine::str(what, " is not saved: ", PLACEMENT_FILE, " cannot be read (", placement.why,
                                 ") and is left alone; the part stays on the animal for this stage"));
    return;
  }
  if (placement.doc.skipped_lines() > 0) {
    const auto aside = store->keep_aside(PLACEMENT_FILE);
    if (!aside) {
      engine::log_warn(engine::str(what, " is not saved: ", PLACEMENT_FILE,
                                   " is damaged and no copy of it could be kept, so it is left alone"));
      return;
    }
    engine::log_warn(engine::str("canvas: ", PLACEMENT_FILE, " had ", placement.doc.skipped_lines(),
                                 " unreadable lines; the file as it was is kept as ", *aside));
  }
  const std::string& section = G(wd).coloring_animal;
  engine::ini& doc = placement.doc;
  write_placement(doc, section, slot, {part_angle + part_rotation, part_x, part_y});

  const std::string paint_file = saved_paint_file(animal_name, slot);
  const std::string preview_file = saved_preview_file(animal_name, slot);
  auto paint_px = pixels_of(wd, paint, paint_file);
  auto preview_px = pixels_of(wd, preview, preview_file);
  if (!paint_px || !preview_px || !saves) {
    engine::log_warn(engine::str(what, " is not saved; the earlier files stay"));
    return;
  }
  // The folder's existence says the animal was painted, so one made for a save that fails goes again.
  const bool had_folder = store->dir_exists(folder);
  if (!had_folder && !store->make_dirs(folder)) {
    engine::log_warn(engine::str(what, " is not saved: cannot make the folder ", folder));
    return;
  }
  saves->write_together({{paint_file, std::move(paint_px), {}, true},
                         {preview_file, std::move(preview_px), {}, false},
                         {PLACEMENT_FILE, nullptr, doc.to_text(), false}},
                        had_folder ? std::string() : folder, what);
}

sprite_ref obj_vemba_animal::load_mask_sprite(const std::string& animal, const std::string& slot, int uid) {
  engine::world& wd = w();
  const engine::storage* store = wd.ctx().store;
  const std::string folder = saved_parts_folder(animal);
  const std::string file = saved_paint_file(animal, slot);
  if (!store || !store->dir_exists(folder) || !saved_file_exists(wd, file)) return {};
  // A name of its own each time, so the file is always read afresh (or taken from a save still under way).
  const sprite_ref s = load_saved_sprite(wd, file, "spr_vemba_part_" + animal + slot + std::to_string(uid));
  if (s.image < 0) return {};
  if (engine::gfx::renderer* gfx = wd.ctx().gfx) gfx->image_set_origin(s.image, 0, 0);
  return s;
}

}  // namespace game
