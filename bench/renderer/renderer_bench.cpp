// Renderer benchmarks: the same drawing operations on our software renderer and on cairo's image backend
// (pixman underneath), in one run, single-threaded, plus a memory copy of the target as the bandwidth floor.
// After the runs a table prints cairo time / our time per operation; the last line is
//   min_ratio_vs_cairo=R rotated_ratio_vs_cairo=Q synthetic_frame_ms=T
// with "not measured" in place of a figure whose benches a --benchmark_filter left out.
// Images are straight RGBA8 for us and premultiplied ARGB32 for cairo, converted once outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/gfx/png_io.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/sampler.hpp"

namespace {

using namespace engine::gfx;

// Both sides draw on targets of this size, and the fixed positions in the benches below are laid
// out for it; a smaller target would clip the sprites and change how much work is timed.
constexpr int TW = 1920, TH = 1080;

// A sprite-like image: smooth colours, opaque middle, soft edge, transparent corners.
pixmap make_sprite(int w, int h, unsigned seed) {
  // The C++ standard fixes the output of mt19937, so a seed gives the same base colour on every
  // machine and runs stay comparable.
  pixmap p(w, h);
  std::mt19937 rng(seed);
  const int r0 = int(rng() % 200), g0 = int(rng() % 200), b0 = int(rng() % 200);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Sampled at pixel centres and scaled so that r is 1 at the middle of an edge and about 1.41
      // in a corner, which is why the corners come out transparent.
      const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
      const double r = std::sqrt(dx * dx + dy * dy) * 2;
      // Alpha falls linearly between r = 0.8 and r = 1.0: at r = 0.9 it is 255 * 0.1 / 0.2, so
      // about 127.
      const int a = r < 0.8 ? 255 : r > 1.0 ? 0 : int(255 * (1.0 - r) / 0.2);
      // The bases stay below 200 and the ramps add at most 54, so no channel passes 253 and the
      // casts to uint8_t cannot wrap.
      p.set(x, y, {uint8_t(r0 + x * 55 / w), uint8_t(g0 + y * 55 / h), uint8_t(b0 + (x + y) * 27 / (w + h)),
                   uint8_t(a)});
    }
  return p;
}

// Alpha is 255 at every pixel, in contrast to make_sprite, so this picture has no see-through or
// soft-edged areas to blend.
pixmap make_opaque(int w, int h) {
  pixmap p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.set(x, y, {uint8_t(x * 255 / w), uint8_t(y * 255 / h), 160, 255});
  return p;
}

// A painted part as the colouring stage saves it: transparent outside the silhouette, flat crayon colours and
// strokes inside (what the game writes; a photo-like gradient would not be representative).
pixmap make_painted_part(renderer& r) {
  // Draws on a temporary target of its own and pops it again, so the caller's current target is
  // current once more on return.
  const int t = r.target_create(400, 400);
  r.push_target(t);
  r.clear(WHITE, 0);
  r.fill_circle(200, 200, 190, {250, 250, 250, 255});
  const rgba8 colours[] = {{230, 60, 50, 255}, {60, 160, 230, 255}, {250, 200, 40, 255}, {90, 190, 80, 255}};
  // The start points move right while the end points move left, from (40, 60)-(360, 340) to (339,
  // 60)-(153, 340), so the strokes cross and later colours cover earlier ones.
  for (int i = 0; i < 24; ++i)
    r.draw_line(40 + i * 13.0f, 60, 360 - i * 9.0f, 340, 18, colours[i % 4], 1);
  r.pop_target();
  // The pixels are copied out before target_free, because target_pixels only hands back a pointer
  // to them.
  pixmap out = *r.target_pixels(t);
  r.target_free(t);
  return out;
}

// The caller owns the returned surface and must destroy it; scene does so in its destructor.
cairo_surface_t* to_cairo(const pixmap& p) {
  // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, hence
  // the two calls around the loop.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  // The stride is in bytes and is chosen by cairo, so rows are found through it and not through
  // p.w * 4.
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < p.h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < p.w; ++x) {
      const rgba8 c = p.at(x, y);
      const uint32_t a = c.a;
      // Adding 127 rounds to the nearest value: colour 200 at alpha 127 gives 25527 / 255 = 100,
      // where plain truncation would give 99. A colour never exceeds its alpha, as premultiplied
      // data requires.
      const uint32_t r = (c.r * a + 127) / 255, g = (c.g * a + 127) / 255, b = (c.b * a + 127) / 255;
      // ARGB32 is defined as a 32-bit word in native byte order, so building it with shifts is
      // right whatever the machine's endianness.
      row[x] = a << 24 | r << 16 | g << 8 | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// Everything both sides draw, made once.
struct scene {
  renderer r;
  int target = -1, copy_target = -1;
  int img512 = -1, img400 = -1, bg = -1, quad160 = -1, sprite96 = -1;
  cairo_surface_t *c_target = nullptr, *c_copy = nullptr, *c_img512 = nullptr, *c_img400 = nullptr,
                  *c_bg = nullptr, *c_quad160 = nullptr, *c_sprite96 = nullptr;
  cairo_t* cr = nullptr;
  pixmap part400;
  std::vector<uint8_t> membuf;

  scene() {
    target = r.target_create(TW, TH);
    copy_target = r.target_create(TW, TH);
    // This target stays pushed for the scene's whole life. Benches that name no target draw here,
    // so each push elsewhere needs its matching pop.
    r.push_target(target);
    r.clear({90, 140, 200, 255}, 1);
    const pixmap p512 = make_sprite(512, 512, 1), p400 = make_sprite(400, 400, 2), pbg = make_opaque(1024, 575);
    const pixmap p160 = make_sprite(160, 160, 3), p96 = make_sprite(96, 96, 4);
    part400 = make_painted_part(r);
    img512 = r.image_create_from_pixels(512, 512, p512.px.data());
    // The last two arguments put the origin at the picture's centre, matching the (200, 200) that
    // the cairo benches pass to cairo_draw for the same picture.
    img400 = r.image_create_from_pixels(400, 400, p400.px.data(), 200, 200);
    bg = r.image_create_from_pixels(1024, 575, pbg.px.data());
    quad160 = r.image_create_from_pixels(160, 160, p160.px.data(), 80, 80);
    sprite96 = r.image_create_from_pixels(96, 96, p96.px.data(), 48, 48);
    c_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, TW, TH);
    c_copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, TW, TH);
    cr = cairo_create(c_target);
    // The same flat colour as the clear above, so both sides start from equal backgrounds.
    cairo_set_source_rgb(cr, 90 / 255.0, 140 / 255.0, 200 / 255.0);
    cairo_paint(cr);
    c_img512 = to_cairo(p512);
    c_img400 = to_cairo(p400);
    c_bg = to_cairo(pbg);
    c_quad160 = to_cairo(p160);
    c_sprite96 = to_cairo(p96);
    // Four bytes a pixel for the full target, 8,294,400 in all: memcpy_floor copies a whole target
    // in here and relies on the room.
    membuf.resize(size_t(TW) * TH * 4);
  }
  ~scene() {
    // The context holds its own reference to c_target, so c_target is released only once both the
    // context and the scene's reference are gone.
    cairo_destroy(cr);
    for (cairo_surface_t* s : {c_target, c_copy, c_img512, c_img400, c_bg, c_quad160, c_sprite96})
      cairo_surface_destroy(s);
  }
};

// Built at the first call, which each bench makes before its timed loop, so the setup is never
// part of a figure. All benches share this one scene: whatever a bench leaves changed, such as
// blending or the target stack, carries over into the next.
scene& S() {
  static scene s;
  return s;
}

// cairo: draw surface `src` with its (ox, oy) at (x, y), scaled, rotated counter-clockwise (cairo's positive
// angle turns clockwise on screen, hence the minus), bilinear.
void cairo_draw(cairo_t* cr, cairo_surface_t* src, double x, double y, double ox, double oy, double sx, double sy,
                double deg) {
  // Save and restore keep one draw's transform from piling up on the next, since the benches reuse
  // a single context.
  cairo_save(cr);
  // Cairo applies the last transform first: a source pixel is shifted by (-ox, -oy), then scaled,
  // rotated and finally moved to (x, y). Another order would turn or scale the offset as well.
  cairo_translate(cr, x, y);
  if (deg != 0) cairo_rotate(cr, -deg * M_PI / 180);
  if (sx != 1 || sy != 1) cairo_scale(cr, sx, sy);
  cairo_set_source_surface(cr, src, -ox, -oy);
  // The filter belongs to the source pattern just set, so it has to be chosen again after every
  // cairo_set_source_surface.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint(cr);
  cairo_restore(cr);
}

// A rig quad the way a rig player draws it: two textured triangles.
void our_quad(renderer& r, int img, float cx, float cy, float size, float deg) {
  // Sine and cosine already carry half the side, so each corner is a sum of the two. At 0 degrees
  // and size 200 the first corner is (cx - 100, cy - 100); at 90 degrees it is (cx - 100, cy +
  // 100), a counter-clockwise turn on screen.
  const double a = deg * M_PI / 180, c = std::cos(a) * size / 2, s = std::sin(a) * size / 2;
  // Corners of a square rotated counter-clockwise on screen (y down).
  const float xs[4] = {float(cx - c - s), float(cx + c - s), float(cx + c + s), float(cx - c + s)};
  const float ys[4] = {float(cy + s - c), float(cy - s - c), float(cy - s + c), float(cy + s + c)};
  const vertex v[4] = {{xs[0], ys[0], 0, 0, WHITE}, {xs[1], ys[1], 1, 0, WHITE}, {xs[2], ys[2], 1, 1, WHITE},
                       {xs[3], ys[3], 0, 1, WHITE}};
  // Both triangles share the diagonal from corner 0 to corner 2 and together cover the square
  // once.
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  r.draw_triangles(tex_ref::of_image(img), v, idx);
}

// The 80 and 160 are tied to a 160 x 160 source: size 200 scales by 1.25 about its centre. A
// picture of another size would land off centre and at the wrong scale.
void cairo_quad(cairo_t* cr, cairo_surface_t* src, double cx, double cy, double size, double deg) {
  cairo_draw(cr, src, cx, cy, 80, 80, size / 160, size / 160, deg);
}

// Spreads the quads over whole degrees from -40 to 40: i = 0, 1, 2 give -40, -3 and 34. As 37 and
// 81 share no factor, the thirty quads get thirty different angles, and none of them is 0, so
// every quad is really rotated.
float quad_angle(int i) { return float(-40 + (i * 37) % 81); }

// --- the operations -------------------------------------------------------------------------------------------

void ours_untransformed(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) s.r.draw_image(tex_ref::of_image(s.img512), 300, 200);
  // Items are pixels, so the console's items per second reads as a fill rate.
  st.SetItemsProcessed(st.iterations() * 512 * 512);
}
void cairo_untransformed(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) cairo_draw(s.cr, s.c_img512, 300, 200, 0, 0, 1, 1, 0);
  cairo_surface_flush(s.c_target);
  st.SetItemsProcessed(st.iterations() * 512 * 512);
}

void ours_scaled_rotated(benchmark::State& st) {
  scene& s = S();
  draw_params p;
  p.xscale = p.yscale = 1.7f;
  p.angle = 30;
  for (auto _ : st) s.r.draw_image(tex_ref::of_image(s.img512), 960, 540, p);
}
void cairo_scaled_rotated(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) cairo_draw(s.cr, s.c_img512, 960, 540, 256, 256, 1.7, 1.7, 30);
  cairo_surface_flush(s.c_target);
}

void ours_stretch(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) s.r.draw_image_stretched(tex_ref::of_image(s.bg), 0, 0, TW, TH);
  st.SetItemsProcessed(st.iterations() * TW * TH);
}
void cairo_stretch(benchmark::State& st) {
  scene& s = S();
  // The two factors differ slightly, 1.875 across and about 1.878 down, because the picture is not
  // exactly 16:9.
  for (auto _ : st) cairo_draw(s.cr, s.c_bg, 0, 0, 0, 0, TW / 1024.0, TH / 575.0, 0);
  cairo_surface_flush(s.c_target);
  st.SetItemsProcessed(st.iterations() * TW * TH);
}

void ours_scale2(benchmark::State& st) {
  scene& s = S();
  draw_params p;
  p.xscale = p.yscale = 2;
  for (auto _ : st) s.r.draw_image(tex_ref::of_image(s.img400), 960, 540, p);
}
void cairo_scale2(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) cairo_draw(s.cr, s.c_img400, 960, 540, 200, 200, 2, 2, 0);
  cairo_surface_flush(s.c_target);
}

void ours_fill50(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) s.r.fill_rect(0, 0, TW, TH, {200, 60, 30, 255}, 0.5f);
  st.SetItemsProcessed(st.iterations() * TW * TH);
}
void cairo_fill50(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) {
    // Cairo has no separate opacity for a plain fill, so the 0.5 goes into the source colour. That
    // colour stays set on the shared context, which is harmless because cairo_draw sets its own
    // source.
    cairo_set_source_rgba(s.cr, 200 / 255.0, 60 / 255.0, 30 / 255.0, 0.5);
    cairo_paint(s.cr);
  }
  cairo_surface_flush(s.c_target);
  st.SetItemsProcessed(st.iterations() * TW * TH);
}

void ours_target_copy(benchmark::State& st) {
  scene& s = S();
  s.r.push_target(s.copy_target);
  // With blending off the copy replaces the destination, as CAIRO_OPERATOR_SOURCE does on the
  // other side. It must be switched on again afterwards, or the benches that follow would draw
  // unblended.
  s.r.set_blend_enabled(false);
  for (auto _ : st) s.r.draw_image(tex_ref::of_target(s.target), 0, 0);
  s.r.set_blend_enabled(true);
  s.r.pop_target();
}
void cairo_target_copy(benchmark::State& st) {
  scene& s = S();
  // A context of its own, since s.cr draws on c_target, which is the source here.
  cairo_t* c = cairo_create(s.c_copy);
  cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
  for (auto _ : st) {
    cairo_set_source_surface(c, s.c_target, 0, 0);
    cairo_paint(c);
  }
  cairo_destroy(c);
}

// A cross-fade frame: a target that changed since its last draw (as the main target does every frame) laid
// over another at half opacity, texel for texel.
void ours_target_fade(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) {
    s.r.push_target(s.target);
    // One pixel is enough to make the target count as changed, so every pass pays for a fresh
    // source at next to no drawing cost.
    s.r.fill_rect(0, 0, 1, 1, WHITE);
    s.r.pop_target();
    s.r.push_target(s.copy_target);
    s.r.draw_image(tex_ref::of_target(s.target), 0, 0, {1, 1, 0, WHITE, 0.5f});
    s.r.pop_target();
  }
}
void cairo_target_fade(benchmark::State& st) {
  scene& s = S();
  cairo_t* c = cairo_create(s.c_copy);
  for (auto _ : st) {
    cairo_set_source_surface(c, s.c_target, 0, 0);
    // cairo_paint takes no opacity, so the fade needs this variant.
    cairo_paint_with_alpha(c, 0.5);
  }
  cairo_destroy(c);
}

// The same at the opacity of a cross-fade's middle frames, over a frame that is not one flat colour.
void ours_target_fade_04(benchmark::State& st) {
  scene& s = S();
  // Done before the loop and so untimed, and repeated on each call, because the library may call a
  // bench several times while it looks for an iteration count.
  s.r.push_target(s.target);
  s.r.draw_image_stretched(tex_ref::of_image(s.bg), 0, 0, TW, TH);
  s.r.pop_target();
  for (auto _ : st) {
    s.r.push_target(s.target);
    s.r.fill_rect(0, 0, 1, 1, WHITE);
    s.r.pop_target();
    s.r.push_target(s.copy_target);
    s.r.draw_image(tex_ref::of_target(s.target), 0, 0, {1, 1, 0, WHITE, 0.4f});
    s.r.pop_target();
  }
  // Puts back the flat colour the scene started with, so the benches that read or draw on the
  // target afterwards do not depend on whether this one ran.
  s.r.push_target(s.target);
  s.r.clear({90, 140, 200, 255}, 1);
  s.r.pop_target();
}

// A 1920x1080 premultiplied copy, as the first filtered (scaled) draw of a picture or a changed target makes it.
void ours_premul_1080(benchmark::State& st) {
  scene& s = S();
  const pixmap* t = s.r.target_pixels(s.target);
  // DoNotOptimize keeps the otherwise unused result, and with it the work, from being optimised
  // away.
  for (auto _ : st) benchmark::DoNotOptimize(make_premul(*t));
}

void memcpy_floor(benchmark::State& st) {
  scene& s = S();
  const pixmap* t = s.r.target_pixels(s.target);
  for (auto _ : st) {
    std::memcpy(s.membuf.data(), t->px.data(), t->px.size());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the repeated copies.
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(t->px.size()));
}

// Ten columns by three rows, with centres from (150, 200) to (1684.5, 800.5). A quad reaches at
// most about 141 pixels from its centre, so none is clipped and the pixel count below holds for
// each of them.
void ours_rig_quads(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st)
    for (int i = 0; i < 30; ++i) our_quad(s.r, s.quad160, 150 + (i % 10) * 170.5f, 200 + (i / 10) * 300.25f, 200, quad_angle(i));
  st.SetItemsProcessed(st.iterations() * 30 * 200 * 200);
}
void cairo_rig_quads(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st)
    for (int i = 0; i < 30; ++i)
      cairo_quad(s.cr, s.c_quad160, 150 + (i % 10) * 170.5, 200 + (i / 10) * 300.25, 200, quad_angle(i));
  cairo_surface_flush(s.c_target);
  st.SetItemsProcessed(st.iterations() * 30 * 200 * 200);
}

// One made-up game frame in back-to-front order: background, rig quads, the canvas at double size,
// then a row of sprites. cairo_frame must keep the same steps and numbers for the ratio to mean
// anything.
void ours_frame(benchmark::State& st) {
  scene& s = S();
  draw_params canvas;
  canvas.xscale = canvas.yscale = 2;
  for (auto _ : st) {
    s.r.draw_image_stretched(tex_ref::of_image(s.bg), 0, 0, TW, TH);
    for (int i = 0; i < 30; ++i) our_quad(s.r, s.quad160, 150 + (i % 10) * 170.5f, 200 + (i / 10) * 300.25f, 200, quad_angle(i));
    s.r.draw_image(tex_ref::of_image(s.img400), 960, 540, canvas);
    for (int i = 0; i < 30; ++i) s.r.draw_image(tex_ref::of_image(s.sprite96), 80 + i * 60.3f, 980.5f);
  }
}
// The sprite row of ours_frame on its own. The .5 in y puts every sprite between pixel rows, so
// none can be copied texel for texel.
void ours_subpixel_sprites(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st)
    for (int i = 0; i < 30; ++i) s.r.draw_image(tex_ref::of_image(s.sprite96), 80 + i * 60.3f, 980.5f);
}
// The only bench here timed in microseconds; the reporter converts it to milliseconds with the
// rest.
BENCHMARK(ours_subpixel_sprites)->Unit(benchmark::kMicrosecond);
void cairo_frame(benchmark::State& st) {
  scene& s = S();
  for (auto _ : st) {
    cairo_draw(s.cr, s.c_bg, 0, 0, 0, 0, TW / 1024.0, TH / 575.0, 0);
    for (int i = 0; i < 30; ++i)
      cairo_quad(s.cr, s.c_quad160, 150 + (i % 10) * 170.5, 200 + (i / 10) * 300.25, 200, quad_angle(i));
    cairo_draw(s.cr, s.c_img400, 960, 540, 200, 200, 2, 2, 0);
    for (int i = 0; i < 30; ++i) cairo_draw(s.cr, s.c_sprite96, 80 + i * 60.3, 980.5, 48, 48, 1, 1, 0);
  }
  cairo_surface_flush(s.c_target);
}

void ours_png_save_400(benchmark::State& st) {
  scene& s = S();
  const std::string path = (std::filesystem::temp_directory_path() / "cz_bench_part.png").string();
  // Each pass writes the same path again, so the figure includes the file write as well as the
  // encoding; the file is removed after the timing.
  for (auto _ : st) png_save(path, s.part400);
  std::filesystem::remove(path);
}

// main finds results by function name, pairing ours_X with cairo_X. A new pair appears in the
// ratio table only if both names follow this pattern and X is added to ops there.
BENCHMARK(ours_untransformed)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_untransformed)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_scaled_rotated)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_scaled_rotated)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_scale2)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_scale2)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_fill50)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_fill50)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_target_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_target_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_target_fade)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_target_fade)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_target_fade_04)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_premul_1080)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpy_floor)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_rig_quads)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_rig_quads)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(cairo_frame)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_png_save_400)->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration (ms) by name, and still prints the usual console table.
class collecting_reporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> ms;
  // The fastest repetition counts: on a shared machine, other work only ever adds time.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Runs without iterations have no usable time, and aggregates such as the mean are not
      // measurements, so neither may enter the map. A batch of aggregates alone therefore adds
      // nothing.
      if (r.iterations <= 0 || r.run_type == Run::RT_Aggregate) continue;
      const std::string name = r.run_name.function_name;
      // The adjusted time is per iteration but in the bench's own unit: 250 in microseconds
      // becomes 0.25 ms.
      const double t = r.GetAdjustedRealTime() * unit_to_ms(r.time_unit);
      auto it = ms.find(name);
      if (it == ms.end() || t < it->second) ms[name] = t;
    }
    std::vector<Run> shown;
    for (const Run& r : runs)
      if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median") shown.push_back(r);
    // With several runs in the batch the single repetitions are dropped and only medians are
    // printed; a lone ordinary run is printed as it is. This affects the console only, as ms was
    // filled above.
    if (runs.size() > 1) {
      shown.erase(std::remove_if(shown.begin(), shown.end(), [](const Run& r) { return r.run_type != Run::RT_Aggregate; }),
                  shown.end());
    }
    ConsoleReporter::ReportRuns(shown);
  }

 private:
  static double unit_to_ms(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kNanosecond: return 1e-6;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kMillisecond: return 1;
      // What remains is seconds.
      default: return 1000;
    }
  }
};

// Two decimals, or "not measured".
std::string figure(const std::optional<double>& v) {
  if (!v) return "not measured";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", *v);
  return buf;
}

}  // namespace

// The machine and build the figures belong to.
void print_machine() {
  std::string model = "unknown CPU";
  if (FILE* f = std::fopen("/proc/cpuinfo", "r")) {
    char line[256];
    // Every core repeats this entry, so the first match is enough. If the file or the entry is
    // missing, the name stays "unknown CPU".
    while (std::fgets(line, sizeof line, f))
      if (std::strncmp(line, "model name", 10) == 0) {
        const char* colon = std::strchr(line, ':');
        // Skips the colon and the space after it, and stops before the newline that fgets keeps.
        if (colon) model = std::string(colon + 2, std::strcspn(colon + 2, "\n"));
        break;
      }
    std::fclose(f);
  }
#if defined(__x86_64__) && defined(__GNUC__)
  // Used only for the printed line. The variable counts as soon as it is set, whatever its value.
  const bool avx2 = __builtin_cpu_supports("avx2") && !std::getenv("CZ_GFX_NO_AVX2");
#else
  const bool avx2 = false;
#endif
  std::printf("machine: %s; one thread; loops: %s; cairo %s\n", model.c_str(), avx2 ? "AVX2 (run-time choice)" : "SSE2",
              cairo_version_string());
}

int main(int argc, char** argv) {
  // Takes the library's own flags, such as the filter, out of argv before anything runs.
  benchmark::Initialize(&argc, argv);
  print_machine();
  collecting_reporter rep;
  benchmark::RunSpecifiedBenchmarks(&rep);
  const char* ops[] = {"untransformed", "scaled_rotated", "stretch", "scale2", "fill50", "target_copy",
                       "rig_quads", "frame"};
  // A figure whose benches a filter left out is "not measured", never a number that reads like a result.
  std::optional<double> min_ratio, rotated, frame_ms;
  std::printf("\n%-16s %10s %10s %8s\n", "operation", "ours ms", "cairo ms", "ratio");
  for (const char* op : ops) {
    const std::string o = std::string("ours_") + op, c = std::string("cairo_") + op;
    // An operation needs both sides for a ratio. The check also matters because operator[] on the
    // map would insert a missing name with time 0.
    if (!rep.ms.count(o) || !rep.ms.count(c)) continue;
    // Above 1 means our renderer is faster: 6 ms for cairo against 2 ms for ours gives 3.
    const double ratio = rep.ms[c] / rep.ms[o];
    std::printf("%-16s %10.3f %10.3f %8.2f\n", op, rep.ms[o], rep.ms[c], ratio);
    // value_or lets the first ratio seed the minimum, so no made-up starting value can show up in
    // the result.
    min_ratio = std::min(min_ratio.value_or(ratio), ratio);
    if (std::string(op) == "rig_quads") {
      rotated = ratio;
      // Pixels divided by microseconds equals megapixels per second: 1.2 million pixels in 4 ms is
      // 300. Overlapping quads count in full.
      std::printf("%-16s %.0f Mpix/s covered (ours)\n", "", 30 * 200 * 200 / (rep.ms[o] * 1e3));
    }
  }
  // Needs only our side, so the frame time is reported even when a filter left cairo_frame out.
  if (rep.ms.count("ours_frame")) frame_ms = rep.ms["ours_frame"];
  // Not among the ratios above: a faded copy is a frame of the cross-fade, timed for itself.
  if (rep.ms.count("ours_target_fade") && rep.ms.count("cairo_target_fade"))
    std::printf("%-16s %10.3f %10.3f ms for one 1920x1080 target laid over another at half opacity\n", "fade",
                rep.ms["ours_target_fade"], rep.ms["cairo_target_fade"]);
  if (rep.ms.count("memcpy_floor"))
    std::printf("%-16s %10.3f ms for one 1920x1080 RGBA8 copy (bandwidth floor)\n", "memcpy", rep.ms["memcpy_floor"]);
  if (rep.ms.count("ours_png_save_400"))
    std::printf("%-16s %10.3f ms to save a 400x400 part as PNG\n", "png", rep.ms["ours_png_save_400"]);
  std::printf("min_ratio_vs_cairo=%s rotated_ratio_vs_cairo=%s synthetic_frame_ms=%s\n", figure(min_ratio).c_str(),
              figure(rotated).c_str(), figure(frame_ms).c_str());
  benchmark::Shutdown();
  return 0;
}
