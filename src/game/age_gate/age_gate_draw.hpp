// What the age gate's pieces share: the current year, the years' font, drawing a text image, releasing one,
// and the soft rectangular cut-out shader the year list draws its rows through.
#pragma once

#include <cstdint>

#include "engine/gfx/bitmap_font.hpp"
#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/world.hpp"

namespace game {

inline constexpr const char* SHD_RECT_CUT_OUT_SMOOTH = "shd_rectCutOutSmooth";

// The year of the world's clock (UTC).
int current_year(const engine::world& w);
// The years' font, made and uploaded on first use; null without a text renderer or a renderer.
const engine::gfx::bitmap_font* age_font(engine::world& w);
// A text image drawn with its origin at (x, y), tinted; nothing for -1 or a released image.
void draw_age_text(engine::world& w, int image, double x, double y, engine::gfx::rgba8 tint, double alpha = 1,
                   double scale = 1);
// Releases a text image the age gate made, and forgets it.
void release_age_text(engine::world& w, int& image);
// Registers shd_rectCutOutSmooth: the draw's colour with its opacity faded to 0 outside the rectangle
// "v_rect" (left, top, right, bottom) over the last "f_border" pixels inside its edges. Both uniforms are in
// the pixels of the target drawn into (draw_cut_out_rows converts from world units).
void register_age_gate_shaders(engine::world& w);

}  // namespace game
