// The roller's seven patterns: textures "pattern/orig_pattern_<n>.png" (128 px, seamless when tiled, opaque, so
// the roller paints a whole disc) and their swatches "pattern/pattern_<n>.png" (62 px discs showing the same
// pattern, for the picker).
#include <cmath>
#include <functional>

#include "ui/icons.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

// Tile side in pixels and also the wrap period; the motif spacings of 32 and 64 divide it evenly,
// which keeps the repeats in step.
const int T = 128;

// Draws f at the nine wrap-around offsets, so shapes that cross an edge continue on the other side.
void wrapped(cairo_t* cr, const std::function<void()>& f) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Undoes the shift after each copy, so offsets do not add up. f has to paint its own shapes,
      // since the context is moved again for the next copy.
      cairo_save(cr);
      cairo_translate(cr, dx * T, dy * T);
      f();
      cairo_restore(cr);
    }
  }
}

void fill_bg(cairo_t* cr, rgb c) {
  set(cr, c);
  // Covers one tile only, in the caller's current scale.
  cairo_rectangle(cr, 0, 0, T, T);
  cairo_fill(cr);
}

void draw_pattern(cairo_t* cr, int n) {
  switch (n) {
    case 0:  // diagonal candy stripes; 4 stripes per tile keep the diagonal seamless
      fill_bg(cr, hex(0xffffff));
      wrapped(cr, [&] {
        // Stripes are 16 px wide, repeat every 32 px and shift one whole tile from bottom to top.
        // k 0 runs from x 0..16 at the bottom to 128..144 at the top; negative k supply the
        // stripes that enter from the left.
        for (int k = -4; k < 4; ++k) {
          cairo_move_to(cr, k * 32, T);
          cairo_line_to(cr, k * 32 + 16, T);
          cairo_line_to(cr, k * 32 + 16 + T, 0);
          cairo_line_to(cr, k * 32 + T, 0);
          cairo_close_path(cr);
        }
        set(cr, hex(0xff5fa2));
        cairo_fill(cr);
      });
      break;
    case 1:  // polka dots
      fill_bg(cr, hex(0x3fa9ff));
      wrapped(cr, [&] {
        for (int k = 0; k < 8; ++k) {
          // White rows: y 16 has dots at x 0, 32, 64, 96, and y 80 has them at 16, 48, 80, 112.
          // The dots at x 0 cross the edge and need the wrapping.
          const double x = (k % 4) * 32 + ((k / 4) % 2) * 16, y = (k / 4) * 64 + 16;
          cairo_arc(cr, x, y, 9, 0, 2 * M_PI);
          set(cr, {1, 1, 1});
          cairo_fill(cr);
        }
        for (int k = 0; k < 8; ++k) {
          // Yellow rows take the opposite shift: x starts at 16 for y 48 and at 0 for y 112.
          const double x = (k % 4) * 32 + ((k / 4) % 2 ? 0 : 16), y = (k / 4) * 64 + 48;
          cairo_arc(cr, x, y, 9, 0, 2 * M_PI);
          set(cr, hex(0xfff07a));
          cairo_fill(cr);
        }
      });
      break;
    case 2:  // checks
      fill_bg(cr, hex(0xfff07a));
      // Cells end exactly on the tile edges, so no wrapping is needed. The count per side must
      // stay even, or equal colours would meet at the seam.
      for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
          if ((x + y) % 2 == 0) continue;
          cairo_rectangle(cr, x * 32, y * 32, 32, 32);
          set(cr, hex(0x42d66b));
          cairo_fill(cr);
        }
      }
      break;
    case 3:  // hearts
      fill_bg(cr, hex(0xffd1e1));
      wrapped(cr, [&] {
        for (int k = 0; k < 4; ++k) {
          // The second row is shifted by 32, so k 3 lands at (128, 96): half the heart leaves on
          // the right and the copy one tile to the left fills it in at x 0.
          const double x = (k % 2) * 64 + 32 + ((k / 2) % 2) * 32, y = (k / 2) * 64 + 32;
          heart_path(cr, x, y, 30);
          set(cr, hex(0xff3b6b));
          cairo_fill(cr);
        }
      });
      break;
    case 4:  // stars at night
      fill_bg(cr, hex(0x3b3f9e));
      wrapped(cr, [&] {
        const double pos[5][2] = {{20, 24}, {84, 14}, {52, 66}, {108, 84}, {24, 104}};
        for (const auto& p : pos) {
          star_path(cr, p[0], p[1], 13, 6, 5);
          set(cr, hex(0xffd21f));
          cairo_fill(cr);
        }
      });
      break;
    case 5:  // waves: one period per tile width, drawn wrapped so the bands at the edges continue
      fill_bg(cr, hex(0x7fe3e0));
      wrapped(cr, [&] {
        for (int band = 0; band < 4; ++band) {
          const double y0 = band * 32 + 10;
          cairo_move_to(cr, 0, y0);
          // Two periods of 64 px fit the tile, so height and slope agree at x 0 and x 128. The top
          // band reaches y 10 - 7 - 4 = -1, so it wraps vertically too.
          for (int x = 0; x <= T; x += 2) cairo_line_to(cr, x, y0 + 7 * std::sin(2 * M_PI * x / T * 2));
          set(cr, band % 2 ? hex(0x1d8fd6) : hex(0xffffff));
          cairo_set_line_width(cr, 8);
          cairo_stroke(cr);
        }
      });
      break;
    // Reached with n 6, and with any other number outside 0 to 5.
    default:  // zigzag
      fill_bg(cr, hex(0xc07bff));
      wrapped(cr, [&] {
        for (int band = 0; band < 4; ++band) {
          const double y0 = band * 32 + 16;
          // Starts one step left of the tile, so the corner at x 0 is drawn as a join and not as a
          // line end.
          cairo_move_to(cr, -16, y0 + 8);
          for (int k = 0; k <= 9; ++k) cairo_line_to(cr, -16 + k * 16, y0 + ((k % 2) ? -8 : 8));
          set(cr, band % 2 ? hex(0xffa31f) : hex(0xfff07a));
          cairo_set_line_width(cr, 8);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
          cairo_stroke(cr);
          cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        }
      });
      break;
  }
}

}  // namespace

void generate_patterns(output& out) {
  for (int n = 0; n < 7; ++n) {
    {
      canvas c(T, T);
      draw_pattern(c.cr(), n);
      // The result is not checked here; a failure shows in out.ok() and the loop carries on.
      out.save(c, "coloring_animal/repaint_stage/pattern/orig_pattern_" + std::to_string(n) + ".png");
    }
    {
      const int S = 62;
      canvas c(S, S);
      cairo_t* cr = c.cr();
      cairo_save(cr);
      cairo_arc(cr, S / 2.0, S / 2.0, S / 2.0 - 4, 0, 2 * M_PI);
      // Clipping comes before the scale, so the disc keeps its 27 px radius while the pattern
      // shrinks. At 0.6 the tile is 76.8 px wide and still covers the 62 px swatch.
      cairo_clip(cr);
      cairo_scale(cr, 0.6, 0.6);
      draw_pattern(cr, n);
      // Drops the clip and the scale; otherwise the ring below would lose its outer half and
      // shrink. It spans radii 25 to 29 and covers the disc's edge.
      cairo_restore(cr);
      cairo_arc(cr, S / 2.0, S / 2.0, S / 2.0 - 4, 0, 2 * M_PI);
      set(cr, hex(0x4a3b5c));
      cairo_set_line_width(cr, 4);
      cairo_stroke(cr);
      cairo_arc(cr, S / 2.0 - 9, S / 2.0 - 11, 7, 0, 2 * M_PI);
      set(cr, {1, 1, 1}, 0.45);
      cairo_fill(cr);
      out.save(c, "coloring_animal/repaint_stage/pattern/pattern_" + std::to_string(n) + ".png");
    }
  }
}

}  // namespace assetgen::ui
