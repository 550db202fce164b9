// The game's bitmap fonts (see fonts.hpp).
#include "game/locale/fonts.hpp"

#include "engine/text/font_atlas.hpp"

namespace game {

// Returned by value with no copy kept here, so the caller must hold on to it, as the game's
// globals do in fnt_default.
engine::gfx::bitmap_font make_fnt_default(engine::text::text_renderer& renderer) {
  return engine::text::make_bitmap_font(renderer, {"fnt_default", FNT_DEFAULT_SIZE, FNT_STYLE});
}

engine::gfx::bitmap_font make_fnt_age(engine::text::text_renderer& renderer) {
  return engine::text::make_bitmap_font(renderer, {"fnt_age", FNT_AGE_SIZE, FNT_STYLE});
}

}  // namespace game
