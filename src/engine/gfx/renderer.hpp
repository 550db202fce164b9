// The software renderer: one object that owns every image, render target and piece of drawing state.
// Owns: images (frames, origin, speed), render targets and the target stack, the blend state and colour mask,
// texture filtering, shaders and their uniforms, the world view of the main target, the GUI layer and the
// composed window frame.
// Not here: PNG coding (png_io.hpp), the blend equation (blend.hpp), rasterising (raster.hpp), text (text/).
// No global state: a test makes a fresh renderer. Image ids and target ids are ints unique for the object's life,
// never reused; -1 means none. Every call with an unknown id logs nothing, does nothing and returns false/-1.
//
// Pixels and coordinates
//   Storage is straight (not premultiplied) RGBA8 everywhere. A pixel (i, j) of a target covers
//   [i, i+1) × [j, j+1); a shape or image covers the pixel when its centre (i + 0.5, j + 0.5) lies inside it
//   (an image includes its top and left edges; a centre exactly on an edge shared by two triangles goes to
//   one of them, so a mesh never draws a pixel twice). There is no edge anti-aliasing, as on a GPU: smooth
//   edges come from the images' own transparent borders.
//   Bilinear filtering works on premultiplied texels (8-bit subtexel positions), so the colour of transparent
//   texels never bleeds into the edges of an image; sampling clamps at the image's edges. A sample that lands
//   exactly on one texel returns it as stored (an unscaled copy keeps every pixel, alpha included). Nearest
//   sampling on request (set_filter(false)). The premultiplied copy (8 bytes a texel) is made at the first
//   draw that samples; a texel-for-texel draw needs none, and an image's copy goes when it has not been drawn
//   for COPY_IDLE_FRAMES frames.
//
// Speed
//   The normal blend, and blending off from opaque sources, run on fast SIMD paths; every other factor pair,
//   a partial colour mask, per-vertex colour gradients and shaders run on the exact generic path (several
//   times slower). Results agree within 1 per channel either way.
//
// Coordinates of draws
//   While nothing is pushed on the target stack, draws go to the main render target through the world view:
//   coordinates are world units and the view rectangle maps onto the whole main target. A pushed target
//   (any target, the main one included) is drawn in its own pixels. The GUI layer is drawn in window pixels.
//   Rotation is in degrees counter-clockwise on screen (y points down), about the image's origin.
//
// One frame, as the front end drives it:
//   begin_frame(window_w, window_h)   stack emptied, GUI layer cleared, lost layers made again (the GUI layer
//                                     only once a frame needs it)
//   ... world draws ...               into the main target, world view applied
//   begin_gui() ... end_gui()         draws in window pixels: straight over the presented frame (auto-present),
//                                     else into a GUI layer that compose() lays over the presented frame
//   ... post-draw ...                 a step that took over presentation (set_auto_present(false)) draws the
//                                     presented frame itself: push_target(window_target()), draw, pop_target()
//   compose()                         the window frame: bands + main target centred (auto-present), then the
//                                     GUI layer if one was used; window_frame() is what the front end shows
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/gfx/blend.hpp"
#include "engine/gfx/pixmap.hpp"
#include "engine/gfx/shader.hpp"

namespace engine::gfx {

// A texture to draw from: a frame of an image, or a render target (its pixels as they are now; origin 0, 0).
struct tex_ref {
  int image = -1;
  int frame = 0;  // wraps modulo the frame count (negative counts from the end)
  int target = -1;
  static tex_ref of_image(int id, int frame = 0) { return {id, frame, -1}; }
  static tex_ref of_target(int id) { return {-1, 0, id}; }
};

// How draw_image places a frame: position of the origin, scale, rotation, tint (rgb) and opacity.
struct draw_params {
  float xscale = 1, yscale = 1;
  float angle = 0;     // degrees counter-clockwise on screen
  rgba8 tint = WHITE;  // multiplies the texel colour; its alpha is ignored (use `alpha`)
  float alpha = 1;     // opacity 0..1
};

// One vertex of draw_triangles. x, y are in the same units as every other draw (world units on the main target
// with the view applied, else target pixels); u, v are 0..1 over the whole frame; colour multiplies the texel
// (straight rgb and alpha). A rig player sends world positions after its bone transforms, and sets the slot's
// blend mode first: blend_mode::normal(), additive(), multiply(), screen().
// Two consecutive triangles that make a parallelogram on an axis-aligned texture rectangle in one colour (a
// region attachment, indices 0 1 2 2 3 0) are drawn as one quad, which is faster and covers the same pixels.
struct vertex {
  float x = 0, y = 0;
  float u = 0, v = 0;
  rgba8 colour = WHITE;
};

// A 2D affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct affine {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  double px(double x, double y) const { return a * x + c * y + e; }
  double py(double x, double y) const { return b * x + d * y + f; }
  bool operator==(const affine&) const = default;
};

// An image: one or more frames of the same size, an origin in pixels and a playback speed (frames per game
// frame; 1 plays one frame each game frame).
struct image {
  std::vector<pixmap> frames;
  float xorig = 0, yorig = 0;
  float speed = 1;
  int w() const { return frames.empty() ? 0 : frames[0].w; }
  int h() const { return frames.empty() ? 0 : frames[0].h; }
};

// What renderer::draw_backdrop keeps between frames: a copy of the main target taken right after the picture
// was drawn, and what the picture's look there depends on. Owned by the caller, freed by backdrop_free().
struct backdrop_copy {
  struct key {
    int image = -1, main = -1, main_w = 0, main_h = 0;
    affine view;
    bool filter = true;
    bool operator==(const key&) const = default;
  };
  int target = -1;
  key made_for;
  bool covers = false;   // the picture covers the main target opaquely at made_for, so a copy stands for it
  bool scanned = false;  // covers was worked out for made_for (on its second frame)
  // Memory for the copy made by the owner off the frame (pixmap's piecewise constructor, the main target's
  // size): taken instead of fresh memory, whose first touch would cost the copy's frame a few milliseconds.
  // While `buffer_coming` holds the copy waits for it (the picture is drawn meanwhile); a buffer of another
  // size is let go and the copy takes new memory.
  pixmap buffer;
  bool buffer_coming = false;
};

class renderer {
 public:
  renderer();
  ~renderer();
  renderer(const renderer&) = delete;
  renderer& operator=(const renderer&) = delete;

  // --- images -------------------------------------------------------------------------------------------------
  // Copies w × h straight RGBA8 pixels (rows top to bottom). -1 for a bad size or null pixels.
  int image_create_from_pixels(int w, int h, const uint8_t* rgba, float xorig = 0, float yorig = 0);
  // Takes frames of equal size (moved in). -1 when empty or the sizes differ.
  int image_create(std::vector<pixmap> frames, float xorig = 0, float yorig = 0, float speed = 1);
  // An image of `frames` equal frames cut from a horizontal strip (moved in: one frame takes it as it is). -1
  // (logged) when the strip is empty or its width does not divide by the frame count.
  int image_create_strip(pixmap strip, int frames = 1, float xorig = 0, float yorig = 0, float speed = 1);
  // Loads a PNG; with frames > 1 the file is a horizontal strip of that many equal frames (image_create_strip).
  // -1 (logged) on failure.
  int image_load_png(const std::string& path, int frames = 1, float xorig = 0, float yorig = 0);
  bool image_save_png(int id, int frame, const std::string& path) const;
  // Copies the rectangle (x, y, w, h) of a target (clipped to it) into a new one-frame image. -1 if the target
  // does not exist or the rectangle misses it.
  int image_from_target(int target, int x, int y, int w, int h, float xorig = 0, float yorig = 0);
  // The same from a frame of an image: its pixels exactly, as a copy of the frame into a target of its size
  // drawn unblended and unfiltered would give, without the target. -1 if the image or frame does not exist or
  // the rectangle misses it.
  int image_from_image(int image, int frame, int x, int y, int w, int h, float xorig = 0, float yorig = 0);
  bool image_set_origin(int id, float xorig, float yorig);
  bool image_set_speed(int id, float speed);
  // Deletes the image; its id stays invalid for ever.
  void image_delete(int id);
  bool image_exists(int id) const;
  // Read access (nullptr for an unknown id). Images never change after creation, except for origin and speed.
  const image* image_get(int id) const;

  // The pixel memory held now, in bytes: images' frames, targets, and the premultiplied copies made of each
  // (see the note on filtering above), with how many images and targets hold it.
  struct memory_held {
    size_t images = 0, image_copies = 0, targets = 0, target_copies = 0;
    size_t spare = 0;  // a large buffer let go in this frame or the last, kept for one of its size
    int image_count = 0, target_count = 0;
    size_t total() const { return images + image_copies + targets + target_copies + spare; }
  };
  memory_held memory() const;
  // An image not drawn from in this many frames (begin_frame calls) loses its premultiplied copies; checked
  // every COPY_IDLE_FRAMES frames, so a copy goes between one and two such spans after its last draw.
  static constexpr int COPY_IDLE_FRAMES = 300;
  // Lets go of the image's premultiplied copies now, for a caller that knows it will not be drawn filtered for
  // a while; its next such draw makes them again (the same texels).
  void image_drop_copies(int id);
  // Makes the image's premultiplied copies now, those its first filtered draw would make, for a caller that
  // spreads the work of a drawing over frames.
  void image_make_copies(int id);

  // --- render targets -------------------------------------------------------------------------------------------
  // A new w × h target, cleared to transparent black. -1 for a bad size.
  int target_create(int w, int h);
  // A new target holding `px` as it is (its pixels are the target's); -1 for an empty pixmap.
  int target_adopt(pixmap&& px);
  // Frees the target (popped from the stack wherever it is on it). Its id stays invalid for ever.
  void target_free(int id);
  bool target_exists(int id) const;
  int target_w(int id) const;  // 0 when it does not exist
  int target_h(int id) const;
  // Pixel (x, y) of a target; transparent black outside it or for a missing target.
  rgba8 target_get_pixel(int id, int x, int y) const;
  // The whole buffer (nullptr for a missing target). Valid until the next call that changes targets.
  const pixmap* target_pixels(int id) const;
  bool target_save_png(int id, const std::string& path) const;
  // Makes `id` the drawing target until pop_target(). False (stack unchanged) if it does not exist.
  bool push_target(int id);
  void pop_target();
  // The target draws go to now: the top of the stack, else the main target (-1 when there is none).
  int current_target() const;
  // Clears the whole current target to colour (rgb) and alpha 0..1, ignoring blending and the mask.
  void clear(rgba8 colour, float alpha);
  // Test hook: every render target is lost (main target, GUI and window layers included); ids die for ever.
  // begin_frame() makes the main target and the layers again under new ids; the game's own targets stay lost.
  void lose_all_targets();

  // --- main target, view and frame --------------------------------------------------------------------------------
  // Creates (or resizes, keeping its id, contents cleared) the main render target of display_w × display_h.
  int main_target_create(int display_w, int display_h);
  int main_target() const { return main_target_; }
  // The world rectangle shown by the main target (its whole area).
  void set_world_view(double view_x, double view_y, double view_w, double view_h);
  // The transform applied to draws now (world view while the stack is empty, else identity).
  affine current_transform() const;

  void begin_frame(int window_w, int window_h);
  // Makes the window's layer ahead, as the window opens, so that the first frame does not make it (begin_frame
  // makes it again if the window's size changed meanwhile).
  void prepare_window(int window_w, int window_h);
  void begin_gui();  // draws go to the window frame (see above), in window pixels, until end_gui()
  void end_gui();
  // Off: the main target is not copied into the window frame by compose() (a post-draw step draws the
  // presented frame itself into window_target()). It stays off until switched on again.
  void set_auto_present(bool on) { auto_present_ = on; }
  bool auto_present() const { return auto_present_; }
  // The window-sized target compose() builds on (window pixels), for a post-draw step that presents itself.
  int window_target() const { return window_target_; }
  // Offset of the main target inside the window: the frame is centred, with bands on the other sides.
  int frame_dx() const;
  int frame_dy() const;
  void set_band_colour(rgba8 c) { band_colour_ = c; }
  // Builds the presented frame; returns it (window_w × window_h, opaque RGBA8).
  const pixmap& compose();
  const pixmap& window_frame() const;
  // A copy of the main target as it is now (empty when there is none).
  pixmap capture_frame() const;

  // --- drawing state -------------------------------------------------------------------------------------------
  void set_blend_enabled(bool on) { blend_.enabled = on; }
  bool blend_enabled() const { return blend_.enabled; }
  void set_blend_mode(blend_mode m) { blend_.mode = m; }
  blend_mode get_blend_mode() const { return blend_.mode; }
  void set_colour_mask(colour_mask m) { blend_.mask = m; }
  colour_mask get_colour_mask() const { return blend_.mask; }
  const blend_state& blend() const { return blend_; }
  // Bilinear (default) or nearest sampling for every later draw.
  void set_filter(bool bilinear) { bilinear_ = bilinear; }
  bool filter() const { return bilinear_; }

  // --- shaders ----------------------------------------------------------------------------------------------------
  // Registers (or replaces) the program `name`.
  void shader_register(const std::string& name, pixel_program program);
  bool shader_exists(std::string_view name) const;
  // Later draws run through the program until shader_reset(). False (nothing set) for an unknown name.
  bool shader_set(std::string_view name);
  void shader_reset();
  std::string_view shader_current() const;
  // Uniforms and samplers of the current shader; they keep their values per shader until set again.
  void shader_set_uniform(std::string_view name, std::initializer_list<float> values);
  void shader_set_sampler(std::string_view name, tex_ref texture);

  // --- drawing into the current target -----------------------------------------------------------------------------
  // A frame with its origin at (x, y), scaled, rotated about the origin, tinted.
  void draw_image(tex_ref t, float x, float y, const draw_params& p = {});
  // The part (left, top, w, h) of a frame (clipped to it) with its top-left corner at (x, y), scaled from there,
  // rotated about that corner. The origin of the image is not used.
  void draw_image_part(tex_ref t, int left, int top, int w, int h, float x, float y, const draw_params& p = {});
  // The whole frame stretched over the rectangle (x, y, w, h); origin not used, no rotation.
  void draw_image_stretched(tex_ref t, float x, float y, float w, float h, rgba8 tint = WHITE, float alpha = 1);
  // Textured triangles: every three indices make one. Indices out of range skip their triangle.
  // A texture of image -1 and target -1 draws flat per-vertex colour.
  void draw_triangles(tex_ref t, std::span<const vertex> vertices, std::span<const uint16_t> indices);
  void draw_triangles(tex_ref t, std::span<const vertex> vertices, std::span<const int> indices);
  // Shapes, in the colour's rgb with opacity alpha (the colour's own alpha is multiplied in too).
  // Rectangles run from (x1, y1) to (x2, y2), corners in any order; an outline is `width` wide, inside the box.
  void fill_rect(float x1, float y1, float x2, float y2, rgba8 colour, float alpha = 1);
  void outline_rect(float x1, float y1, float x2, float y2, float width, rgba8 colour, float alpha = 1);
  void fill_circle(float cx, float cy, float radius, rgba8 colour, float alpha = 1);
  // A disc filled with `pattern` repeated from the current target's origin, unfiltered (pixel (x, y) shows texel
  // (x mod w, y mod h), so neighbouring discs join without seams), at opacity alpha.
  void fill_circle_tiled(float cx, float cy, float radius, tex_ref pattern, float alpha = 1);
  // An annulus of `width` inside the radius.
  void outline_circle(float cx, float cy, float radius, float width, rgba8 colour, float alpha = 1);
  // A line `width` wide with square-cut (butt) ends.
  void draw_line(float x1, float y1, float x2, float y2, float width, rgba8 colour, float alpha = 1);

  // --- shortcuts: the result of a plain draw by a faster road (renderer_shortcuts.cpp) -----------------------------
  // A stamp of a white brush, as draw_image(of_image(brush), x, y, {scale, scale, 0, tint}) lays it. `alpha_picture`
  // is the brush's alpha as an opaque grey picture (same size and origin); it is drawn with blending off into the
  // caller's scratch target (made or resized here), shifted by whole pixels so every pixel samples the brush where
  // the stamp lands, and the dab of the tint and that alpha is laid texel-aligned through the integer blend.
  // Only into a pushed target with no transform, blending on, in the normal blend or the normal blend with alpha
  // added as one (both keep the target where the brush's alpha is 0), at most 512 pixels a side; false (nothing
  // drawn) otherwise, and the caller draws the brush the plain way.
  bool draw_stamp(int alpha_picture, float x, float y, float scale, rgba8 tint, int& scratch);
  // A picture drawn every frame under everything else, as draw_image(of_image(image), x, y) draws it. While the
  // draw is plain (into the main target with its view, normal blend, full mask, no shader) and the picture is
  // opaque and covers the main target unrotated, the main target is copied right after it and later frames lay
  // that copy, until the image, the main target, its size, the view or the filter change.
  void draw_backdrop(int image, float x, float y, backdrop_copy& copy);
  void backdrop_free(backdrop_copy& copy);

  struct impl;

 private:
  std::unique_ptr<impl> d_;
  blend_state blend_;
  bool bilinear_ = true;
  bool auto_present_ = true;
  int main_target_ = -1, gui_target_ = -1, window_target_ = -1;
  int main_w_ = 0, main_h_ = 0;
  int window_w_ = 0, window_h_ = 0;
  bool in_gui_ = false;
  int gui_layer_ = -1;     // the target begin_gui() pushed
  bool presented_ = false;  // the main target is already in the window frame this frame
  void present_main();
  double view_x_ = 0, view_y_ = 0, view_w_ = 0, view_h_ = 0;
  rgba8 band_colour_ = BLACK;
  pixmap empty_;
};

}  // namespace engine::gfx
