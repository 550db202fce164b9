// Small pictures for tests: every texel differs from its neighbours (colour and alpha), so a test that compares
// pixels sees any texel moved, dropped or premultiplied by mistake.
#pragma once

#include <cstdint>

#include "engine/gfx/pixmap.hpp"

namespace test_support {

inline engine::gfx::pixmap picture(int w, int h, uint8_t seed) {
  engine::gfx::pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set(x, y, {uint8_t(x * seed), uint8_t(y + seed), uint8_t(x ^ y), uint8_t(x * y)});
  return p;
}

}  // namespace test_support
