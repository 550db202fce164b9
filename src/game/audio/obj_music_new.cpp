/*
 * Publishes the sound manager through the shared globals on creation; step, scene end and draw
 * then fetch it from there and do nothing without it. The overlay flag lives in the record, so a
 * value of 1 makes step change the depth and draw paint the rows.
 */
#include "game/audio/obj_music_new.hpp"

#include <memory>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/renderer.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/globals.hpp"

namespace game {

namespace {
// Overlay layout, in world units from the view's top-left corner.
constexpr double ROWS_LEFT = 50, ROWS_TOP = 100, ROW_HEIGHT = 30, BOX_WIDTH_PER_CHAR = 10;
}  // namespace

void obj_music_new::on_create() {
  entity::on_create();
  persistent = true;
  depth = DEPTH;
  auto record = std::make_shared<sound_manager_record>(w());
  // Runs before the record is published, so no stop can meet it without its persistence entry.
  record->_init();
  G(*this).sound_manager = std::move(record);
}

void obj_music_new::on_step() {
  const auto& record = G(*this).sound_manager;
  // The depth stays here after the flag leaves 1; only the drawing stops.
  if (record && record->draw_debug_audio == 1) depth = DEBUG_DEPTH;
}

void obj_music_new::on_scene_end() {
  if (auto& record = G(*this).sound_manager) record->_stop_all();
}

void obj_music_new::on_draw() {
  const auto& record = G(*this).sound_manager;
  engine::gfx::renderer* r = w().ctx().gfx;
  if (!record || record->draw_debug_audio != 1 || !r) return;
  const game_globals& g = G(*this);
  double y = g.view_y + ROWS_TOP;
  for (const std::string& name : record->debug_rows()) {
    const double x = g.view_x + ROWS_LEFT;
    // A nine-character name gets a box 90 units wide.
    r->fill_rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + BOX_WIDTH_PER_CHAR * name.size()),
                 static_cast<float>(y + ROW_HEIGHT), engine::gfx::WHITE, 0.5f);
    if (debug_font) debug_font->draw(*r, static_cast<float>(x), static_cast<float>(y), name, 1, 1, engine::gfx::BLACK);
    y += ROW_HEIGHT;
  }
}

}  // namespace game
