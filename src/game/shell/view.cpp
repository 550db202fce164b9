/*
 * Fits the reference area to the window's shape and publishes the result in the globals and the
 * world's view. align_ui reads those globals, so setup_view must run first.
 */
#include "game/shell/view.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/globals.hpp"

namespace game {

void setup_view(engine::world& w) {
  game_globals& g = G(w);
  g.ref_width = 1024;
  g.ref_height = 575;
  g.max_width = 1440;
  g.max_height = 800;
  engine::view_state& v = w.view();
  double W = v.window_w, H = v.window_h;
  // A portrait size is computed as landscape.
  if (W < H) std::swap(W, H);
  if (W < 1 || H < 1) return;
  const double ref_ratio = g.ref_width / g.ref_height;
  const double widest = g.max_width / g.ref_height;
  const double narrowest = g.ref_width / g.max_height;
  // Beyond these limits the display covers only part of the window: 3000 × 1000 gives display_w of
  // about 2504.
  const double r = std::clamp(W / H, narrowest, widest);
  if (r > ref_ratio) {
    // For 2000 × 1000, r is 2, game_width 1150 and view_x -63.
    g.game_width = g.ref_height * r;
    g.game_height = g.ref_height;
    g.view_x = (g.ref_width - g.game_width) / 2;
    g.view_y = 0;
    g.display_w = H * r;
    g.display_h = H;
  } else {
    g.game_width = g.ref_width;
    g.game_height = g.ref_width / r;
    g.view_x = 0;
    g.view_y = (g.ref_height - g.game_height) / 2;
    g.display_w = W;
    g.display_h = W / r;
  }
  v.x = g.view_x;
  v.y = g.view_y;
  v.w = g.game_width;
  v.h = g.game_height;
  // The frame is whole pixels; the globals keep the exact values.
  v.display_w = std::max(1, static_cast<int>(std::lround(g.display_w)));
  v.display_h = std::max(1, static_cast<int>(std::lround(g.display_h)));
}

void setup_view_start(engine::world& w) { setup_view(w); }

void align_ui(engine::entity& e, int type) {
  if (type != 0) return;
  const game_globals& g = G(e);
  const double cx = g.game_width / 2 + g.view_x;
  const double cy = g.game_height / 2 + g.view_y;
  // view_x is never positive, so both branches push outwards: at -63, 900 becomes 963 and 100
  // becomes 37. A second call would shift again.
  e.x = e.x > cx ? e.x - g.view_x : e.x + g.view_x;
  e.y = e.y > cy ? e.y - g.view_y : e.y + g.view_y;
}

}  // namespace game
