// Pixel storage shared by images and render targets.
// Owns: one width × height buffer of straight (not premultiplied) RGBA8, rows top to bottom, 4 bytes a pixel.
// Not here: blending and sampling (blend.hpp, sampler.hpp); who owns which buffer (renderer.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine::gfx {

// One colour, straight alpha, 0..255 per channel.
struct rgba8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const rgba8&, const rgba8&) = default;
};

inline constexpr rgba8 WHITE{255, 255, 255, 255};
inline constexpr rgba8 BLACK{0, 0, 0, 255};
inline constexpr rgba8 TRANSPARENT_WHITE{255, 255, 255, 0};

// The largest side an image or render target may have; larger requests are refused with a log line.
inline constexpr int MAX_SIDE = 32768;  // long strips of animation frames; MAX_PIXELS bounds the memory
// The largest pixel count (256 MiB of RGBA8): a 8192 × 8192 image is the biggest square we accept.
inline constexpr int64_t MAX_PIXELS = int64_t(8192) * 8192;

struct pixmap {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // w * h * 4 bytes

  pixmap() = default;
  // A w × h buffer filled with `fill`; sizes outside 1..MAX_SIDE (or too many pixels) give an empty pixmap.
  pixmap(int width, int height, rgba8 fill = TRANSPARENT_WHITE);
  // The same, its memory taken and filled a piece (PIECE_BYTES) at a time with `pause` called between pieces:
  // for a task that must stop now and then (see background_checkpoint). Fresh memory is slow to touch (the
  // system clears every page on its first write: about 4 ms for a 1920 x 1080 buffer here), too slow for one go.
  pixmap(int width, int height, rgba8 fill, void (*pause)());
  static constexpr size_t PIECE_BYTES = size_t(1) << 18;

  bool empty() const { return w <= 0 || h <= 0; }
  uint8_t* row(int y) { return px.data() + size_t(y) * size_t(w) * 4; }
  const uint8_t* row(int y) const { return px.data() + size_t(y) * size_t(w) * 4; }
  // Pixel at (x, y); outside the buffer: transparent black (never reads out of bounds).
  rgba8 at(int x, int y) const;
  void set(int x, int y, rgba8 c);
  void fill(rgba8 c);

 private:
  // `bytes` (whole pixels) at p, every pixel c.
  static void fill_bytes(uint8_t* p, size_t bytes, rgba8 c);
};

// The frames of a horizontal strip of `frames` equal frames, left to right; empty when the strip is empty or
// its width does not divide by the count.
std::vector<pixmap> split_strip(const pixmap& strip, int frames);

// True when w × h is a size we allocate (both at least 1, within MAX_SIDE and MAX_PIXELS).
bool size_allowed(int w, int h);

}  // namespace engine::gfx
