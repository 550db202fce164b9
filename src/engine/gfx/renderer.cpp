// The renderer object: images, render targets, the target stack, drawing state, shaders, view and frame.
// Sections: ids and look-ups · images · targets · main target, view and frame · shaders · drawing.
// Drawing here only turns each call into target-pixel geometry and a paint; raster.cpp covers and shades.
#include "engine/gfx/renderer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "engine/gfx/blend_kernels.hpp"
#include "engine/gfx/png_io.hpp"
#include "engine/gfx/raster.hpp"
#include "engine/gfx/sampler.hpp"
#include "engine/runtime/log.hpp"

namespace engine::gfx {

namespace {

struct image_entry {
  image img;
  std::vector<premul_tex> pm;     // one per frame, made on first use; images never change, so made once
  std::vector<uint64_t> pm_made;  // per frame: 1 once pm is made
  uint64_t drawn_in = 0;          // the frame (begin_frame count) it was last drawn from
};

struct target_entry {
  pixmap px;
  premul_tex pm;
  uint64_t version = 1;     // bumped by every change of px
  uint64_t pm_version = 0;  // version pm was made from
};

struct shader_entry {
  pixel_program program;
  std::map<std::string, std::array<float, 4>, std::less<>> uniforms;
  std::map<std::string, tex_ref, std::less<>> samplers;
};

// m ∘ n: first n, then m.
affine then(const affine& m, const affine& n) {
  return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b, m.a * n.c + m.c * n.d,
          m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
}

// cos and sin of an angle in degrees, exact for multiples of 90 so unrotated and right-angle draws stay on the
// texel grid.
void cos_sin_deg(double deg, double& c, double& s) {
  const double r = std::fmod(deg, 360.0);
  const double k = r / 90.0;
  if (k == std::floor(k)) {
    const int q = (int(k) % 4 + 4) % 4;
    const double cs[4] = {1, 0, -1, 0}, sn[4] = {0, 1, 0, -1};
    c = cs[q];
    s = sn[q];
    return;
  }
  const double rad = r * 3.14159265358979323846 / 180.0;
  c = std::cos(rad);
  s = std::sin(rad);
}

float4 colour_of(rgba8 c, float alpha) {
  const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f * a};
}

}  // namespace

struct renderer::impl {
  std::unordered_map<int, image_entry> images;
  std::unordered_map<int, target_entry> targets;
  std::vector<int> stack;
  std::map<std::string, shader_entry, std::less<>> shaders;
  std::string current_shader;
  int next_image = 0, next_target = 0;
  uint64_t frame = 0;  // begin_frame calls so far
  rasteriser raster;
  uint64_t gui_clean_version = 0;  // version of the GUI layer right after its clear
  uint64_t window_opaque_version = 0;  // version of the window frame when all of it was last known opaque
  // The buffer of a large target or image let go in this frame or the last, kept for one of the same size: a
  // scene change lets go of a screen-sized picture and makes another in the next frame (the release scene's
  // capture, then the cross-fade's), and fresh memory is slow to touch (the system clears every page on its
  // first write, ~4 ms for 1920 x 1080 here). Held for two frames at most, so it never adds to what a scene holds.
  pixmap spare;
  uint64_t spare_frame = 0;  // the frame it was let go in
  static constexpr size_t SPARE_MIN_BYTES = size_t(1) << 20;

  void keep_spare(pixmap&& px) {
    if (px.px.size() < SPARE_MIN_BYTES || px.px.size() != size_t(px.w) * size_t(px.h) * 4) return;
    spare = std::move(px);
    spare_frame = frame;
  }
  // A w × h buffer: the spare when it has that size, filled with `fill` unless every pixel is written next.
  pixmap buffer(int w, int h, rgba8 fill, bool every_pixel_written) {
    if (spare.w == w && spare.h == h && !spare.px.empty()) {
      pixmap p = std::move(spare);
      spare = {};
      if (!every_pixel_written) p.fill(fill);
      return p;
    }
    return every_pixel_written ? pixmap(w, h, {0, 0, 0, 0}) : pixmap(w, h, fill);
  }

  target_entry* target(int id) {
    auto it = targets.find(id);
    return it == targets.end() ? nullptr : &it->second;
  }
  image_entry* img(int id) {
    auto it = images.find(id);
    return it == images.end() ? nullptr : &it->second;
  }

  // A texture resolved for drawing: its straight pixels, premultiplied copy and origin.
  struct resolved {
    const pixmap* px = nullptr;
    premul_tex* pm = nullptr;
    uint64_t* pm_version = nullptr;  // pm is made on first use (see paint::premul_source)
    uint64_t version = 0;
    bool fixed = false;  // images: pixels that never change
    float xorig = 0, yorig = 0;
  };
  resolved resolve(const tex_ref& t) {
    resolved r;
    if (t.image >= 0) {
      image_entry* e = img(t.image);
      if (!e || e->img.frames.empty()) return r;
      const int n = int(e->img.frames.size());
      const int f = ((t.frame % n) + n) % n;
      r.px = &e->img.frames[size_t(f)];
      r.pm = &e->pm[size_t(f)];
      r.pm_version = &e->pm_made[size_t(f)];
      e->drawn_in = frame;
      r.version = 1;
      r.fixed = true;
      r.xorig = e->img.xorig;
      r.yorig = e->img.yorig;
    } else if (t.target >= 0) {
      target_entry* e = target(t.target);
      if (!e || e->px.empty()) return r;
      r.px = &e->px;
      r.pm = &e->pm;
      r.pm_version = &e->pm_version;
      r.version = e->version;
    }
    return r;
  }
};

namespace {

// The uniforms and samplers a running shader sees.
class inputs_impl final : public shader_inputs {
 public:
  inputs_impl(renderer::impl& r, shader_entry& e, const pixmap* base, bool bilinear)
      : r_(r), e_(e), base_(base), bilinear_(bilinear) {}
  float uniform(std::string_view name, int i) const override {
    auto it = e_.uniforms.find(name);
    if (it == e_.uniforms.end() || i < 0 || i > 3) return 0;
    return it->second[size_t(i)];
  }
  float4 sample(std::string_view name, float u, float v) const override {
    auto it = e_.samplers.find(name);
    if (it == e_.samplers.end()) return {};
    const renderer::impl::resolved t = r_.resolve(it->second);
    if (!t.px) return {};
    return sample_exact(*t.px, double(u) * t.px->w, double(v) * t.px->h, bilinear_);
  }
  float4 sample_base(float u, float v) const override {
    if (!base_) return {1, 1, 1, 1};
    return sample_exact(*base_, double(u) * base_->w, double(v) * base_->h, bilinear_);
  }
  int base_w() const override { return base_ ? base_->w : 1; }
  int base_h() const override { return base_ ? base_->h : 1; }

 private:
  renderer::impl& r_;
  shader_entry& e_;
  const pixmap* base_;
  bool bilinear_;
};

}  // namespace

renderer::renderer() : d_(std::make_unique<impl>()) {}
renderer::~renderer() = default;

// --- images ----------------------------------------------------------------------------------------------------

int renderer::image_create_from_pixels(int w, int h, const uint8_t* rgba, float xorig, float yorig) {
  if (!rgba || !size_allowed(w, h)) {
    log_warn(str("gfx: image_create_from_pixels: bad size ", w, " x ", h, rgba ? "" : " or no pixels"));
    return -1;
  }
  pixmap p(w, h);
  std::memcpy(p.px.data(), rgba, p.px.size());
  std::vector<pixmap> frames;
  frames.push_back(std::move(p));
  return image_create(std::move(frames), xorig, yorig, 1);
}

int renderer::image_create(std::vector<pixmap> frames, float xorig, float yorig, float speed) {
  if (frames.empty() || frames[0].empty()) return -1;
  for (const pixmap& f : frames)
    if (f.w != frames[0].w || f.h != frames[0].h || f.px.size() != size_t(f.w) * f.h * 4) return -1;
  image_entry e;
  e.pm.resize(frames.size());
  e.pm_made.assign(frames.size(), 0);
  e.img.frames = std::move(frames);
  e.img.xorig = std::isfinite(xorig) ? xorig : 0;
  e.img.yorig = std::isfinite(yorig) ? yorig : 0;
  e.img.speed = std::isfinite(speed) ? speed : 1;
  const int id = d_->next_image++;
  d_->images.emplace(id, std::move(e));
  return id;
}

int renderer::image_create_strip(pixmap strip, int frames, float xorig, float yorig, float speed) {
  std::vector<pixmap> out;
  if (frames == 1 && !strip.empty())
    out.push_back(std::move(strip));
  else
    out = split_strip(strip, frames);
  if (out.empty()) {
    log_warn(str("gfx: a strip ", strip.w, " wide does not split into ", frames, " frames"));
    return -1;
  }
  return image_create(std::move(out), xorig, yorig, speed);
}

int renderer::image_load_png(const std::string& path, int frames, float xorig, float yorig) {
  pixmap strip;
  if (!png_load(path, strip)) return -1;
  const int id = image_create_strip(std::move(strip), frames, xorig, yorig);
  if (id < 0) log_warn(str("gfx: ", path, " is not a strip of ", frames, " frames"));
  return id;
}

bool renderer::image_save_png(int id, int frame, const std::string& path) const {
  const image* im = image_get(id);
  if (!im || im->frames.empty()) return false;
  const int n = int(im->frames.size());
  return png_save(path, im->frames[size_t(((frame % n) + n) % n)]);
}

int renderer::image_from_target(int target, int x, int y, int w, int h, float xorig, float yorig) {
  target_entry* t = d_->target(target);
  if (!t || t->px.empty()) return -1;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, t->px.w)), y1 = int(std::min<int64_t>(int64_t(y) + h, t->px.h));
  if (x1 <= x0 || y1 <= y0) return -1;
  pixmap p = d_->buffer(x1 - x0, y1 - y0, {0, 0, 0, 0}, true);
  for (int r = y0; r < y1; ++r) std::memcpy(p.row(r - y0), t->px.row(r) + size_t(x0) * 4, size_t(p.w) * 4);
  std::vector<pixmap> frames;
  frames.push_back(std::move(p));
  return image_create(std::move(frames), xorig, yorig, 1);
}

int renderer::image_from_image(int image, int frame, int x, int y, int w, int h, float xorig, float yorig) {
  const image_entry* e = d_->img(image);
  if (!e || frame < 0 || frame >= static_cast<int>(e->img.frames.size())) return -1;
  const pixmap& src = e->img.frames[static_cast<size_t>(frame)];
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = int(std::min<int64_t>(int64_t(x) + w, src.w)), y1 = int(std::min<int64_t>(int64_t(y) + h, src.h));
  if (x1 <= x0 || y1 <= y0) return -1;
  pixmap p(x1 - x0, y1 - y0);
  for (int r = y0; r < y1; ++r) std::memcpy(p.row(r - y0), src.row(r) + size_t(x0) * 4, size_t(p.w) * 4);
  std::vector<pixmap> frames;
  frames.push_back(std::move(p));
  return image_create(std::move(frames), xorig, yorig, 1);
}

bool renderer::image_set_origin(int id, float xorig, float yorig) {
  image_entry* e = d_->img(id);
  if (!e || !std::isfinite(xorig) || !std::isfinite(yorig)) return false;
  e->img.xorig = xorig;
  e->img.yorig = yorig;
  return true;
}

bool renderer::image_set_speed(int id, float speed) {
  image_entry* e = d_->img(id);
  if (!e || !std::isfinite(speed)) return false;
  e->img.speed = speed;
  return true;
}

void renderer::image_delete(int id) {
  auto it = d_->images.find(id);
  if (it == d_->images.end()) return;
  if (it->second.img.frames.size() == 1) d_->keep_spare(std::move(it->second.img.frames[0]));
  d_->images.erase(it);
}

void renderer::image_drop_copies(int id) {
  image_entry* e = d_->img(id);
  if (!e) return;
  for (size_t f = 0; f < e->pm.size(); ++f) {
    e->pm[f] = {};
    e->pm_made[f] = 0;
  }
}
void renderer::image_make_copies(int id) {
  image_entry* e = d_->img(id);
  if (!e) return;
  for (size_t f = 0; f < e->pm.size(); ++f) {
    const paint::premul_source src{&e->img.frames[f], &e->pm[f], &e->pm_made[f], 1, true};
    src.get();
  }
}
bool renderer::image_exists(int id) const { return d_->images.count(id) != 0; }

renderer::memory_held renderer::memory() const {
  auto copy_bytes = [](const premul_tex& t) {
    return t.px.size() * sizeof(uint16_t) +
           (t.vis_lo.size() + t.vis_hi.size() + t.reach_lo.size() + t.reach_hi.size()) * sizeof(int32_t);
  };
  memory_held m;
  for (const auto& [id, e] : d_->images) {
    ++m.image_count;
    for (const auto& f : e.img.frames) m.images += f.px.size();
    for (const auto& c : e.pm) m.image_copies += copy_bytes(c);
  }
  for (const auto& [id, e] : d_->targets) {
    ++m.target_count;
    m.targets += e.px.px.size();
    m.target_copies += copy_bytes(e.pm);
  }
  m.spare = d_->spare.px.size();
  return m;
}
const image* renderer::image_get(int id) const {
  auto it = d_->images.find(id);
  return it == d_->images.end() ? nullptr : &it->second.img;
}

// --- targets ---------------------------------------------------------------------------------------------------

int renderer::target_create(int w, int h) {
  if (!size_allowed(w, h)) {
    log_warn(str("gfx: target_create: bad size ", w, " x ", h));
    return -1;
  }
  target_entry e;
  try {
    e.px = d_->buffer(w, h, {0, 0, 0, 0}, false);
  } catch (const std::bad_alloc&) {
    log_error(str("gfx: out of memory for a render target of ", w, " x ", h));
    return -1;
  }
  const int id = d_->next_target++;
  d_->targets.emplace(id, std::move(e));
  return id;
}

int renderer::target_adopt(pixmap&& px) {
  if (px.empty() || px.px.size() != size_t(px.w) * size_t(px.h) * 4) return -1;
  target_entry e;
  e.px = std::move(px);
  const int id = d_->next_target++;
  d_->targets.emplace(id, std::move(e));
  return id;
}

void renderer::target_free(int id) {
  auto it = d_->targets.find(id);
  if (it == d_->targets.end()) return;
  d_->keep_spare(std::move(it->second.px));
  d_->targets.erase(it);
  auto& st = d_->stack;
  st.erase(std::remove(st.begin(), st.end(), id), st.end());
  if (id == main_target_) main_target_ = -1;
  if (id == gui_target_) gui_target_ = -1;
  if (id == window_target_) window_target_ = -1;
}

bool renderer::target_exists(int id) const { return d_->targets.count(id) != 0; }
int renderer::target_w(int id) const {
  auto it = d_->targets.find(id);
  return it == d_->targets.end() ? 0 : it->second.px.w;
}
int renderer::target_h(int id) const {
  auto it = d_->targets.find(id);
  return it == d_->targets.end() ? 0 : it->second.px.h;
}
rgba8 renderer::target_get_pixel(int id, int x, int y) const {
  auto it = d_->targets.find(id);
  return it == d_->targets.end() ? rgba8{0, 0, 0, 0} : it->second.px.at(x, y);
}
const pixmap* renderer::target_pixels(int id) const {
  auto it = d_->targets.find(id);
  return it == d_->targets.end() ? nullptr : &it->second.px;
}
bool renderer::target_save_png(int id, const std::string& path) const {
  const pixmap* p = target_pixels(id);
  return p && png_save(path, *p);
}

bool renderer::push_target(int id) {
  if (!target_exists(id)) return false;
  d_->stack.push_back(id);
  return true;
}
void renderer::pop_target() {
  if (!d_->stack.empty()) d_->stack.pop_back();
}
int renderer::current_target() const { return d_->stack.empty() ? main_target_ : d_->stack.back(); }

void renderer::clear(rgba8 colour, float alpha) {
  target_entry* t = d_->target(current_target());
  if (!t) return;
  const float a = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
  t->px.fill({colour.r, colour.g, colour.b, uint8_t(std::lround(a * 255))});
  ++t->version;
}

void renderer::lose_all_targets() {
  d_->targets.clear();
  d_->stack.clear();
  main_target_ = gui_target_ = window_target_ = -1;
  in_gui_ = false;
}

// --- main target, view and frame -------------------------------------------------------------------------------

int renderer::main_target_create(int display_w, int display_h) {
  if (!size_allowed(display_w, display_h)) {
    log_warn(str("gfx: main target: bad size ", display_w, " x ", display_h));
    return main_target_;
  }
  main_w_ = display_w;
  main_h_ = display_h;
  if (target_entry* t = d_->target(main_target_)) {
    t->px = pixmap(display_w, display_h, {0, 0, 0, 0});
    ++t->version;
  } else {
    main_target_ = target_create(display_w, display_h);
  }
  return main_target_;
}

void renderer::set_world_view(double view_x, double view_y, double view_w, double view_h) {
  if (!std::isfinite(view_x) || !std::isfinite(view_y) || !std::isfinite(view_w) || !std::isfinite(view_h) ||
      view_w <= 0 || view_h <= 0) {
    log_warn(str("gfx: set_world_view: ignored bad view ", view_x, ", ", view_y, ", ", view_w, " x ", view_h));
    return;
  }
  view_x_ = view_x;
  view_y_ = view_y;
  view_w_ = view_w;
  view_h_ = view_h;
}

affine renderer::current_transform() const {
  if (!d_->stack.empty() || view_w_ <= 0 || main_w_ <= 0) return {};
  const double sx = main_w_ / view_w_, sy = main_h_ / view_h_;
  return {sx, 0, 0, sy, -view_x_ * sx, -view_y_ * sy};
}

// A window-sized layer, made again when lost or when the window changed size.
static int ensure_layer(renderer& r, int id, int w, int h) {
  if (r.target_exists(id) && r.target_w(id) == w && r.target_h(id) == h) return id;
  r.target_free(id);
  return r.target_create(w, h);
}

void renderer::begin_frame(int window_w, int window_h) {
  d_->stack.clear();
  // An image's premultiplied copies go once it has not been drawn for a while (the page of a rig no longer
  // shown, the pictures of a past scene): they are twice the image's size, and made again on its next draw.
  ++d_->frame;
  if (!d_->spare.px.empty() && d_->frame > d_->spare_frame + 1) d_->spare = {};
  if (d_->frame % COPY_IDLE_FRAMES == 0)
    for (auto& [id, e] : d_->images)
      if (e.drawn_in + COPY_IDLE_FRAMES <= d_->frame)
        for (size_t f = 0; f < e.pm.size(); ++f)
          if (e.pm_made[f] != 0) {
            e.pm[f] = {};
            e.pm_made[f] = 0;
          }
  in_gui_ = false;
  if (!size_allowed(window_w, window_h)) {
    window_w = std::max(main_w_, 1);
    window_h = std::max(main_h_, 1);
  }
  window_w_ = window_w;
  window_h_ = window_h;
  if (main_target_ < 0 && main_w_ > 0) main_target_create(main_w_, main_h_);
  // The GUI layer is made by the first begin_gui() that needs it (one of another size goes now).
  if (target_exists(gui_target_) && (target_w(gui_target_) != window_w || target_h(gui_target_) != window_h))
    target_free(gui_target_);
  window_target_ = ensure_layer(*this, window_target_, window_w, window_h);
  // Each of these is a full-window pass, so it runs only when it changes something: the GUI layer is cleared
  // once something was drawn into it, and the window is laid out by present_main() when the platform presents.
  if (target_entry* g = d_->target(gui_target_); g && g->version != d_->gui_clean_version) {
    g->px.fill({0, 0, 0, 0});
    d_->gui_clean_version = ++g->version;
  }
  if (target_entry* w = d_->target(window_target_); w && !auto_present_) {
    w->px.fill({band_colour_.r, band_colour_.g, band_colour_.b, 255});
    ++w->version;
  }
  presented_ = false;
}

void renderer::prepare_window(int window_w, int window_h) {
  if (size_allowed(window_w, window_h)) window_target_ = ensure_layer(*this, window_target_, window_w, window_h);
}

void renderer::begin_gui() {
  if (in_gui_) return;
  // With the platform presenting, the frame is laid into the window now and the GUI is drawn straight over it,
  // so translucent GUI blends with the frame exactly as drawn. A step that presents the frame itself draws
  // after the GUI, so then the GUI goes to its own layer, laid over the presented frame by compose().
  int layer = window_target_;
  if (auto_present_) {
    present_main();
  } else {
    // Most frames are presented by the platform and never need the layer: it is made, cleared, when first used.
    if (!target_exists(gui_target_)) {
      gui_target_ = target_create(window_w_, window_h_);
      if (const target_entry* g = d_->target(gui_target_)) d_->gui_clean_version = g->version;
    }
    layer = gui_target_;
  }
  if (!push_target(layer)) return;
  gui_layer_ = layer;
  in_gui_ = true;
}

void renderer::end_gui() {
  if (!in_gui_) return;
  in_gui_ = false;
  auto& st = d_->stack;
  auto it = std::find(st.rbegin(), st.rend(), gui_layer_);
  if (it != st.rend()) st.erase(std::next(it).base(), st.end());
}

int renderer::frame_dx() const { return (window_w_ - main_w_) / 2; }
int renderer::frame_dy() const { return (window_h_ - main_h_) / 2; }

const pixmap& renderer::window_frame() const {
  const pixmap* p = target_pixels(window_target_);
  return p ? *p : empty_;
}

void renderer::present_main() {
  target_entry* w = d_->target(window_target_);
  if (!w || presented_) return;
  presented_ = true;
  pixmap& out = w->px;
  const pixmap* main = target_pixels(main_target_);
  // The bands only show where the frame does not cover the window.
  if (!main || frame_dx() > 0 || frame_dy() > 0 || main->w < out.w || main->h < out.h)
    out.fill({band_colour_.r, band_colour_.g, band_colour_.b, 255});
  if (const pixmap* m = main) {
    const int dx = frame_dx(), dy = frame_dy();
    const int x0 = std::max(0, dx), x1 = std::min(out.w, dx + m->w);
    for (int y = std::max(0, dy); y < std::min(out.h, dy + m->h) && x1 > x0; ++y)
      copy_with_opaque_alpha(m->row(y - dy) + size_t(x0 - dx) * 4, out.row(y) + size_t(x0) * 4, size_t(x1 - x0));
  }
  d_->window_opaque_version = ++w->version;
}

const pixmap& renderer::compose() {
  if (!target_exists(window_target_)) begin_frame(window_w_, window_h_);
  target_entry* w = d_->target(window_target_);
  if (!w) return empty_;
  pixmap& out = w->px;
  if (auto_present_) present_main();
  // The GUI layer goes over whatever was presented, unless nothing was drawn into it this frame.
  target_entry* g = d_->target(gui_target_);
  if (g && g->version != d_->gui_clean_version && g->px.w == out.w && g->px.h == out.h) {
    const blend_state saved = blend_;
    const std::vector<int> saved_stack = d_->stack;
    const std::string saved_shader = d_->current_shader;
    const bool saved_filter = bilinear_;
    blend_ = blend_state{};
    bilinear_ = false;
    d_->current_shader.clear();
    d_->stack = {window_target_};
    draw_image(tex_ref::of_target(gui_target_), 0, 0);
    d_->stack = saved_stack;
    d_->current_shader = saved_shader;
    blend_ = saved;
    bilinear_ = saved_filter;
  }
  // The window shows colour only; the frame is opaque whatever alpha the targets held. The presented frame
  // was made opaque as it was copied in, so this pass is only needed when something was drawn over it.
  if (w->version != d_->window_opaque_version)
    copy_with_opaque_alpha(out.px.data(), out.px.data(), out.px.size() / 4);
  d_->window_opaque_version = ++w->version;
  return out;
}

pixmap renderer::capture_frame() const {
  const pixmap* m = target_pixels(main_target_);
  return m ? *m : pixmap();
}

// --- shaders ---------------------------------------------------------------------------------------------------

void renderer::shader_register(const std::string& name, pixel_program program) {
  if (!program) return;
  d_->shaders[name].program = std::move(program);
}
bool renderer::shader_exists(std::string_view name) const { return d_->shaders.find(name) != d_->shaders.end(); }
bool renderer::shader_set(std::string_view name) {
  if (!shader_exists(name)) {
    log_warn(str("gfx: shader_set: no shader named \"", name, "\" (was it registered?)"));
    return false;
  }
  d_->current_shader = std::string(name);
  return true;
}
void renderer::shader_reset() { d_->current_shader.clear(); }
std::string_view renderer::shader_current() const { return d_->current_shader; }

void renderer::shader_set_uniform(std::string_view name, std::initializer_list<float> values) {
  auto it = d_->shaders.find(d_->current_shader);
  if (it == d_->shaders.end()) return;
  std::array<float, 4> v{0, 0, 0, 0};
  size_t i = 0;
  for (float f : values)
    if (i < 4) v[i++] = f;
  it->second.uniforms[std::string(name)] = v;
}

void renderer::shader_set_sampler(std::string_view name, tex_ref texture) {
  auto it = d_->shaders.find(d_->current_shader);
  if (it == d_->shaders.end()) return;
  it->second.samplers[std::string(name)] = texture;
}

// --- drawing ---------------------------------------------------------------------------------------------------

namespace {

// Everything a draw needs: the destination, its paint, and the shader inputs kept alive for the call.
struct draw_setup {
  pixmap* dst = nullptr;
  paint p;
  pixmap source_copy;  // when a target is drawn into itself
  premul_tex source_pm;
  std::unique_ptr<inputs_impl> inputs;
};

}  // namespace

// Resolves the destination and the paint for a draw of `t` (t.image < 0 and t.target < 0: flat colour).
// False when there is nothing to draw into or the texture does not exist.
static bool prepare(renderer& r, renderer::impl& d, const blend_state& blend, bool bilinear, const tex_ref& t,
                    bool textured, draw_setup& s, renderer::impl::resolved& src) {
  const int cur = r.current_target();
  auto it = d.targets.find(cur);
  if (it == d.targets.end()) return false;
  if (textured) {
    src = d.resolve(t);
    if (!src.px) return false;
    if (src.px == &it->second.px) {
      // Drawing a target into itself reads the pixels as they were before the draw.
      s.source_copy = *src.px;
      src.px = &s.source_copy;
      s.source_pm = make_premul(s.source_copy, false);
      src.pm = &s.source_pm;
      src.pm_version = nullptr;
      src.fixed = true;  // for this draw
    }
  }
  s.dst = &it->second.px;
  ++it->second.version;
  // The destination's premultiplied copy is stale from now on: let it go now rather than at its next use.
  if (it->second.pm_version != 0) {
    it->second.pm = {};
    it->second.pm_version = 0;
  }
  s.p.tex = textured ? src.px : nullptr;
  if (textured) s.p.ptex = {src.px, src.pm, src.pm_version, src.version, src.fixed};
  s.p.bilinear = bilinear;
  s.p.blend = blend;
  if (!d.current_shader.empty()) {
    auto sh = d.shaders.find(d.current_shader);
    if (sh != d.shaders.end()) {
      s.inputs = std::make_unique<inputs_impl>(d, sh->second, s.p.tex, bilinear);
      s.p.program = &sh->second.program;
      s.p.inputs = s.inputs.get();
    }
  }
  return true;
}

static bool finite_all(std::initializer_list<double> v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

void renderer::draw_image(tex_ref t, float x, float y, const draw_params& p) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({x, y, p.xscale, p.yscale, p.angle}) ||
      !prepare(*this, *d_, blend_, bilinear_, t, true, s, src))
    return;
  double c, sn;
  cos_sin_deg(p.angle, c, sn);
  affine m0{p.xscale * c, -p.xscale * sn, p.yscale * sn, p.yscale * c, 0, 0};
  m0.e = x - (m0.a * src.xorig + m0.c * src.yorig);
  m0.f = y - (m0.b * src.xorig + m0.d * src.yorig);
  s.p.colour = colour_of({p.tint.r, p.tint.g, p.tint.b, 255}, p.alpha);
  d_->raster.quad(*s.dst, then(current_transform(), m0), 0, 0, src.px->w, src.px->h, s.p);
}

void renderer::draw_image_part(tex_ref t, int left, int top, int w, int h, float x, float y, const draw_params& p) {
  draw_setup s;
  impl::resolved src;
  if (w <= 0 || h <= 0 || !finite_all({x, y, p.xscale, p.yscale, p.angle}) ||
      !prepare(*this, *d_, blend_, bilinear_, t, true, s, src))
    return;
  const double u0 = std::max(left, 0), v0 = std::max(top, 0);
  const double u1 = std::min<double>(double(left) + w, src.px->w), v1 = std::min<double>(double(top) + h, src.px->h);
  if (u1 <= u0 || v1 <= v0) return;
  double c, sn;
  cos_sin_deg(p.angle, c, sn);
  affine m0{p.xscale * c, -p.xscale * sn, p.yscale * sn, p.yscale * c, 0, 0};
  m0.e = x - (m0.a * left + m0.c * top);
  m0.f = y - (m0.b * left + m0.d * top);
  s.p.colour = colour_of({p.tint.r, p.tint.g, p.tint.b, 255}, p.alpha);
  d_->raster.quad(*s.dst, then(current_transform(), m0), u0, v0, u1, v1, s.p);
}

void renderer::draw_image_stretched(tex_ref t, float x, float y, float w, float h, rgba8 tint, float alpha) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({x, y, w, h}) || !prepare(*this, *d_, blend_, bilinear_, t, true, s, src)) return;
  const affine m0{double(w) / src.px->w, 0, 0, double(h) / src.px->h, x, y};
  s.p.colour = colour_of({tint.r, tint.g, tint.b, 255}, alpha);
  d_->raster.quad(*s.dst, then(current_transform(), m0), 0, 0, src.px->w, src.px->h, s.p);
}

// Two triangles that make a parallelogram whose corners sit on an axis-aligned texture rectangle, in one
// colour, are drawn as one quad: a rig's region attachments are all like that, and a quad is covered row by
// row in one run instead of two. Corners may miss a true parallelogram by a thousandth of a pixel (float bone
// transforms); that is far below what a pixel shows.
template <class Conv>
static bool draw_as_quad(rasteriser& raster, pixmap& dst, const paint& p, std::array<size_t, 3> t1,
                         const size_t* t2, std::span<const vertex> vs, Conv conv) {
  // The vertex each triangle has that the other lacks; the two shared ones form the diagonal.
  auto in = [](size_t v, const size_t* t) { return v == t[0] || v == t[1] || v == t[2]; };
  int shared = 0;
  size_t own1 = SIZE_MAX, own2 = SIZE_MAX, sh[2] = {0, 0};
  for (size_t v : t1) {
    if (in(v, t2)) {
      if (shared < 2) sh[shared] = v;
      ++shared;
    } else {
      own1 = v;
    }
  }
  for (int k = 0; k < 3; ++k)
    if (!in(t2[k], t1.data())) own2 = t2[k];
  if (shared != 2 || own1 == SIZE_MAX || own2 == SIZE_MAX || own1 == own2) return false;
  const vertex& P = vs[own1];
  const vertex& Q = vs[own2];
  const vertex& X = vs[sh[0]];
  const vertex& Y = vs[sh[1]];
  if (!(P.colour == Q.colour && P.colour == X.colour && P.colour == Y.colour)) return false;
  // Diagonals bisect each other, in position and in texture coordinates.
  const raster_vertex p0 = conv(P), q0 = conv(Q), x0 = conv(X), y0 = conv(Y);
  if (std::fabs(p0.x + q0.x - x0.x - y0.x) > 1e-3 || std::fabs(p0.y + q0.y - x0.y - y0.y) > 1e-3) return false;
  // Texture corners on an axis-aligned rectangle: X shares u with P and v with Q, or the other way round.
  const raster_vertex* cu = nullptr;  // corner along u from P (same v)
  const raster_vertex* cv = nullptr;  // corner along v from P (same u)
  if (x0.v == p0.v && y0.u == p0.u && x0.u == q0.u && y0.v == q0.v) {
    cu = &x0;
    cv = &y0;
  } else if (y0.v == p0.v && x0.u == p0.u && y0.u == q0.u && x0.v == q0.v) {
    cu = &y0;
    cv = &x0;
  } else {
    return false;
  }
  const double du = cu->u - p0.u, dv = cv->v - p0.v;
  if (du == 0 || dv == 0) return false;
  affine m;
  m.a = (cu->x - p0.x) / du;
  m.b = (cu->y - p0.y) / du;
  m.c = (cv->x - p0.x) / dv;
  m.d = (cv->y - p0.y) / dv;
  m.e = p0.x - m.a * p0.u - m.c * p0.v;
  m.f = p0.y - m.b * p0.u - m.d * p0.v;
  paint flat = p;
  flat.colour = p0.colour;
  raster.quad(dst, m, std::min(p0.u, q0.u), std::min(p0.v, q0.v), std::max(p0.u, q0.u), std::max(p0.v, q0.v), flat);
  return true;
}

template <class Index>
static void triangles(renderer& r, renderer::impl& d, const blend_state& blend, bool bilinear, tex_ref t,
                      std::span<const vertex> vs, std::span<const Index> idx) {
  const bool textured = t.image >= 0 || t.target >= 0;
  draw_setup s;
  renderer::impl::resolved src;
  if (!prepare(r, d, blend, bilinear, t, textured, s, src)) return;
  const affine m = r.current_transform();
  const double tw = textured ? src.px->w : 1, th = textured ? src.px->h : 1;
  auto conv = [&](const vertex& v) {
    return raster_vertex{m.px(v.x, v.y), m.py(v.x, v.y), double(v.u) * tw, double(v.v) * th,
                         colour_of(v.colour, 1)};
  };
  auto valid = [&](size_t i) {
    return idx[i] >= 0 && idx[i + 1] >= 0 && idx[i + 2] >= 0 && size_t(idx[i]) < vs.size() &&
           size_t(idx[i + 1]) < vs.size() && size_t(idx[i + 2]) < vs.size();
  };
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    if (!valid(i)) continue;
    const raster_vertex a = conv(vs[size_t(idx[i])]), b = conv(vs[size_t(idx[i + 1])]), c = conv(vs[size_t(idx[i + 2])]);
    if (i + 5 < idx.size() && valid(i + 3)) {
      const size_t t2[3] = {size_t(idx[i + 3]), size_t(idx[i + 4]), size_t(idx[i + 5])};
      if (draw_as_quad(d.raster, *s.dst, s.p, {size_t(idx[i]), size_t(idx[i + 1]), size_t(idx[i + 2])}, t2, vs,
                       conv)) {
        i += 3;
        continue;
      }
    }
    d.raster.triangle(*s.dst, a, b, c, s.p);
  }
}

void renderer::draw_triangles(tex_ref t, std::span<const vertex> v, std::span<const uint16_t> i) {
  triangles(*this, *d_, blend_, bilinear_, t, v, i);
}
void renderer::draw_triangles(tex_ref t, std::span<const vertex> v, std::span<const int> i) {
  triangles(*this, *d_, blend_, bilinear_, t, v, i);
}

void renderer::fill_rect(float x1, float y1, float x2, float y2, rgba8 colour, float alpha) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({x1, y1, x2, y2}) || !prepare(*this, *d_, blend_, bilinear_, {}, false, s, src)) return;
  const double l = std::min(x1, x2), t = std::min(y1, y2);
  const affine m0{std::fabs(double(x2) - x1), 0, 0, std::fabs(double(y2) - y1), l, t};
  s.p.colour = colour_of(colour, alpha);
  d_->raster.quad(*s.dst, then(current_transform(), m0), 0, 0, 1, 1, s.p);
}

void renderer::outline_rect(float x1, float y1, float x2, float y2, float width, rgba8 colour, float alpha) {
  if (!finite_all({x1, y1, x2, y2, width}) || width <= 0) return;
  const float l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
  if (2 * width >= r - l || 2 * width >= b - t) {
    fill_rect(l, t, r, b, colour, alpha);
    return;
  }
  fill_rect(l, t, r, t + width, colour, alpha);
  fill_rect(l, b - width, r, b, colour, alpha);
  fill_rect(l, t + width, l + width, b - width, colour, alpha);
  fill_rect(r - width, t + width, r, b - width, colour, alpha);
}

void renderer::fill_circle(float cx, float cy, float radius, rgba8 colour, float alpha) {
  outline_circle(cx, cy, radius, radius, colour, alpha);
}

void renderer::fill_circle_tiled(float cx, float cy, float radius, tex_ref pattern, float alpha) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({cx, cy, radius}) || radius <= 0 || !prepare(*this, *d_, blend_, bilinear_, pattern, true, s, src))
    return;
  s.p.colour = colour_of(WHITE, alpha);
  s.p.tiled = true;
  d_->raster.ring(*s.dst, current_transform(), cx, cy, radius, 0, s.p);
}

void renderer::outline_circle(float cx, float cy, float radius, float width, rgba8 colour, float alpha) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({cx, cy, radius, width}) || radius <= 0 || width <= 0 ||
      !prepare(*this, *d_, blend_, bilinear_, {}, false, s, src))
    return;
  s.p.colour = colour_of(colour, alpha);
  d_->raster.ring(*s.dst, current_transform(), cx, cy, radius, double(radius) - width, s.p);
}

void renderer::draw_line(float x1, float y1, float x2, float y2, float width, rgba8 colour, float alpha) {
  draw_setup s;
  impl::resolved src;
  if (!finite_all({x1, y1, x2, y2, width}) || width <= 0) return;
  const double dx = double(x2) - x1, dy = double(y2) - y1, len = std::hypot(dx, dy);
  if (!(len > 0) || !std::isfinite(len) || !prepare(*this, *d_, blend_, bilinear_, {}, false, s, src)) return;
  // u runs along the line, v across it; the unit square becomes the line's rectangle.
  const double nx = -dy / len * width, ny = dx / len * width;
  const affine m0{dx, dy, nx, ny, x1 - nx / 2, y1 - ny / 2};
  s.p.colour = colour_of(colour, alpha);
  d_->raster.quad(*s.dst, then(current_transform(), m0), 0, 0, 1, 1, s.p);
}

}  // namespace engine::gfx
