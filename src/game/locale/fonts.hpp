// The game's two bitmap fonts, for the few texts drawn as glyphs rather than as text images: the sums and
// answers of the parental gate (`fnt_default`) and the years of the age gate (`fnt_age`).
// Both are rasterised at start from the text renderer (digits, signs, Latin letters), so no font asset ships.
// Their glyphs are white; callers tint them ((49, 144, 223) on the gate, black or grey on the year list).
#pragma once

#include "engine/gfx/bitmap_font.hpp"

namespace engine::text {
class text_renderer;
}

namespace game {

// Large, so that the gate's box-fitted scale (text_scale_box × 1.7 × 0.6) mostly shrinks rather than enlarges.
inline constexpr int FNT_DEFAULT_SIZE = 64;
// The year rows are 80 units apart: a 48-pixel face leaves room between the rows and the divider lines.
inline constexpr int FNT_AGE_SIZE = 48;
// Bold and centred (style bits 1 and 4): figures read well to a grown-up at arm's length.
inline constexpr int FNT_STYLE = 5;

engine::gfx::bitmap_font make_fnt_default(engine::text::text_renderer& renderer);
engine::gfx::bitmap_font make_fnt_age(engine::text::text_renderer& renderer);

}  // namespace game
