// Pixel buffers: allocation limits and bounds-checked pixel access.
#include "engine/gfx/pixmap.hpp"

#include <algorithm>
#include <cstring>

namespace engine::gfx {

bool size_allowed(int w, int h) {
  return w >= 1 && h >= 1 && w <= MAX_SIDE && h <= MAX_SIDE && int64_t(w) * h <= MAX_PIXELS;
}

pixmap::pixmap(int width, int height, rgba8 fill_colour) {
  if (!size_allowed(width, height)) return;
  w = width;
  h = height;
  // The resize clears to zero already: transparent black is not written a second time.
  px.resize(size_t(w) * size_t(h) * 4);
  if (fill_colour != rgba8{0, 0, 0, 0}) fill(fill_colour);
}

pixmap::pixmap(int width, int height, rgba8 fill_colour, void (*pause)()) {
  if (!size_allowed(width, height)) return;
  w = width;
  h = height;
  const size_t bytes = size_t(w) * size_t(h) * 4;
  // Growing within what is reserved never moves the buffer: each step clears only its own piece.
  px.reserve(bytes);
  for (size_t done = 0; done < bytes;) {
    const size_t n = std::min(PIECE_BYTES, bytes - done);
    px.resize(done + n);
    if (fill_colour != rgba8{0, 0, 0, 0}) fill_bytes(px.data() + done, n, fill_colour);
    done += n;
    if (pause && done < bytes) pause();
  }
}

rgba8 pixmap::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
  const uint8_t* p = row(y) + size_t(x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

void pixmap::set(int x, int y, rgba8 c) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  uint8_t* p = row(y) + size_t(x) * 4;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void pixmap::fill(rgba8 c) {
  if (px.empty()) return;
  fill_bytes(px.data(), px.size(), c);
}

void pixmap::fill_bytes(uint8_t* p, size_t bytes, rgba8 c) {
  const uint32_t v = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
  if (c.r == c.g && c.g == c.b && c.b == c.a) {
    std::memset(p, c.r, bytes);
    return;
  }
  // One pixel, then doubling copies: whole-frame clears run at memory speed. Pieces stay at most 32 KiB, so the
  // C library keeps ordinary stores (the target is drawn on at once and should stay in the cache).
  constexpr size_t PIECE = size_t(1) << 15;
  std::memcpy(p, &v, 4);
  for (size_t done = 4; done < bytes;) {
    const size_t n = std::min({done, bytes - done, PIECE});
    std::memcpy(p + done, p, n);
    done += n;
  }
}

std::vector<pixmap> split_strip(const pixmap& strip, int frames) {
  std::vector<pixmap> out;
  if (strip.empty() || frames < 1 || strip.w % frames != 0) return out;
  const int fw = strip.w / frames;
  const size_t row_bytes = size_t(fw) * 4;
  out.reserve(size_t(frames));
  for (int f = 0; f < frames; ++f) {
    // Rows appended into reserved memory: each byte is written once, not cleared first.
    pixmap p;
    p.w = fw;
    p.h = strip.h;
    p.px.reserve(row_bytes * size_t(strip.h));
    for (int y = 0; y < strip.h; ++y) {
      const uint8_t* from = strip.row(y) + size_t(f) * row_bytes;
      p.px.insert(p.px.end(), from, from + row_bytes);
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace engine::gfx
