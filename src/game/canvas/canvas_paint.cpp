// Painting on the canvas: the stroke that turns the finger's path into stamps of the current tool in surf_mask,
// the stroke log with its checkpoint, restore_canvas (which replays the log after render targets were lost),
// the rainbow hues and bands, the pattern shader, and the rule that opens the next-part button.
// Stamps lie 3 canvas pixels apart from distance 1 on; a segment of 2 pixels or less paints nothing yet and keeps
// growing from the last point that painted, so a finger slower than 2 pixels a frame still draws its line.
#include <algorithm>
#include <cmath>

#include "engine/gfx/renderer.hpp"
#include "engine/runtime/log.hpp"
#include "game/canvas/obj_vemba_animal.hpp"
#include "game/shell/image_cache.hpp"
#include "game/stage/part_buttons.hpp"
#include "game/tools/tool_tables.hpp"

namespace game {
namespace {

using engine::gfx::blend_factor;
using engine::gfx::blend_mode;

constexpr double STAMP_STEP = 3;
constexpr double MIN_SEGMENT = 2;
constexpr double BUCKET_SCALE = 400;
constexpr double PATTERN_RADIUS = 50;
constexpr double ERASER_RADIUS = 40;  // times the width
constexpr int WHITE_RGB = 0xFFFFFF;

engine::gfx::rgba8 rgb_of(int c) {
  return {static_cast<uint8_t>((c >> 16) & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>(c & 0xFF),
          255};
}

// Draws a frame centred on (x, y) whatever its origin.
void draw_centred(engine::gfx::renderer& gfx, int image, double x, double y, double scale, int colour) {
  const engine::gfx::image* img = gfx.image_get(image);
  if (!img || img->w() <= 0) return;
  engine::gfx::draw_params p;
  p.xscale = p.yscale = static_cast<float>(scale);
  p.tint = rgb_of(colour);
  const double ox = (img->xorig - img->w() / 2.0) * scale, oy = (img->yorig - img->h() / 2.0) * scale;
  gfx.draw_image(engine::gfx::tex_ref::of_image(image), static_cast<float>(x + ox), static_cast<float>(y + oy), p);
}

// A brush's alpha as an opaque grey picture; none unless the brush is white wherever it shows.
std::vector<engine::gfx::pixmap> alpha_picture(const engine::gfx::image& img) {
  std::vector<engine::gfx::pixmap> out;
  for (const engine::gfx::pixmap& f : img.frames) {
    engine::gfx::pixmap p = f;
    for (size_t i = 0; i + 3 < p.px.size(); i += 4) {
      if (p.px[i + 3] != 0 && (p.px[i] != 255 || p.px[i + 1] != 255 || p.px[i + 2] != 255)) return {};
      p.px[i] = p.px[i + 1] = p.px[i + 2] = p.px[i + 3];
      p.px[i + 3] = 255;
    }
    out.push_back(std::move(p));
  }
  return out;
}

double stamp_radius(const engine::world& w, sprite_ref finger, double scale) {
  return sprite_width(w, finger) * scale / 2;
}

}  // namespace

void stamp_brush(engine::world& w, int& scratch, int brush, double x, double y, double scale, int colour) {
  engine::gfx::renderer* gfx = w.ctx().gfx;
  const engine::gfx::image* img = gfx ? gfx->image_get(brush) : nullptr;
  if (!img || img->w() <= 0) return;
  // A white brush goes through the renderer's measured stamp, which lands as the plain draw would.
  const sprite_ref shape = derived_sprite(w, {brush, -1}, derived_kind::alpha_picture, alpha_picture);
  const double ox = (img->xorig - img->w() / 2.0) * scale, oy = (img->yorig - img->h() / 2.0) * scale;
  if (shape.none() || !gfx->draw_stamp(shape.image, static_cast<float>(x + ox), static_cast<float>(y + oy),
                                       static_cast<float>(scale), rgb_of(colour), scratch))
    draw_centred(*gfx, brush, x, y, scale, colour);
}

int hue_colour(int h) {
  const double hue = (((h % 256) + 256) % 256) / 255.0 * 6.0;  // sextant position, 255 = a full turn
  const int sector = static_cast<int>(std::floor(hue)) % 6;
  const double f = hue - std::floor(hue);
  const int up = static_cast<int>(std::lround(255 * f)), down = 255 - up;
  int r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 255, g = up; break;
    case 1: r = down, g = 255; break;
    case 2: g = 255, b = up; break;
    case 3: g = down, b = 255; break;
    case 4: r = up, b = 255; break;
    default: r = 255, b = down; break;
  }
  return (r << 16) | (g << 8) | b;
}

blend_mode tool_blend(tool_kind tool) {
  switch (tool) {
    case tool_kind::pencil:
    case tool_kind::felt_tip:
    case tool_kind::roller_patterns:
      return {blend_factor::src_alpha, blend_factor::inv_src_alpha, blend_factor::one, blend_factor::inv_src_alpha};
    // Whitens the colour and takes the alpha away where the circle lies: erased pixels are transparent white.
    case tool_kind::eraser: return {blend_factor::one, blend_factor::one, blend_factor::zero, blend_factor::inv_src_alpha};
    default: return blend_mode::normal();
  }
}

blend_mode tool_blend(const std::string& tool) { return tool_blend(tool_kind_of(tool)); }

trace_dot_list* obj_vemba_animal::dots_to_mark() {
  if (cur_part < 0 || cur_part >= static_cast<int>(lst_trackdots.size())) return nullptr;
  return &lst_trackdots[static_cast<size_t>(cur_part)];
}

const trace_dot_list* obj_vemba_animal::current_dots() const {
  if (cur_part < 0 || cur_part >= static_cast<int>(lst_trackdots.size())) return nullptr;
  return &lst_trackdots[static_cast<size_t>(cur_part)];
}

void obj_vemba_animal::drawing_pattern(double px, double py, sprite_ref pattern) {
  // The pattern tiled by canvas position, so neighbouring stamps join without seams; the blend in force (the
  // roller's) lays it on.
  if (engine::gfx::renderer* gfx = w().ctx().gfx)
    gfx->fill_circle_tiled(static_cast<float>(px), static_cast<float>(py), static_cast<float>(PATTERN_RADIUS),
                           engine::gfx::tex_ref::of_image(pattern.image));
}

void obj_vemba_animal::random_full_fill() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx) return;
  gfx->clear(engine::gfx::BLACK, 1);
  gfx->set_blend_mode(blend_mode::normal());
  const bool rotated = part_angle == 270;
  // Vertical bands from the left on a turned part run from top to bottom on screen again.
  const double span = rotated ? ws : hs;
  for (int i = 0; i < 255; ++i) {
    const float a = static_cast<float>(i * span / 255.0), b = static_cast<float>((i + 1) * span / 255.0);
    const auto c = rgb_of(hue_colour(i));
    if (rotated)
      gfx->fill_rect(a, 0, b, static_cast<float>(hs), c);
    else
      gfx->fill_rect(0, a, static_cast<float>(ws), b, c);
  }
}

void obj_vemba_animal::stamp(const pbu_entry& e) {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx) return;
  const tool_kind tool = tool_kind_of(e.type_brush);
  gfx->set_blend_mode(tool_blend(tool));
  if (tool == tool_kind::roller_patterns) {
    drawing_pattern(e.pos_x, e.pos_y, e.pattern);
  } else if (tool == tool_kind::bucket) {
    if (e.color_brush == RAINBOW_COLOR)
      random_full_fill();
    else
      draw_centred(*gfx, e.finger_spr.image, e.pos_x, e.pos_y, BUCKET_SCALE, e.color_brush);
  } else if (tool == tool_kind::eraser) {
    gfx->fill_circle(static_cast<float>(e.pos_x), static_cast<float>(e.pos_y), static_cast<float>(ERASER_RADIUS * e.scroll),
                     engine::gfx::WHITE);
  } else if (tool == tool_kind::sticker) {
    draw_centred(*gfx, e.finger_spr.image, e.pos_x, e.pos_y, 1, e.color_brush);
  } else {
    stamp_brush(w(), surf_stamp, e.finger_spr.image, e.pos_x, e.pos_y, e.scroll, e.color_brush);
  }
}

void obj_vemba_animal::stroke() {
  engine::world& wd = w();
  engine::gfx::renderer* gfx = wd.ctx().gfx;
  if (!pressed || mode != 0 || !gfx || !gfx->target_exists(surf_mask)) return;
  // The tools as they last pushed themselves; nothing while the strip slides or no item is chosen.
  if (!tools_.can_paint()) return;
  const std::string& tool = tools_.tool;
  const tool_kind kind = tool_kind_of(tool);
  if (kind == tool_kind::sticker || tool.empty()) return;

  // A fresh press always gives one segment of length 2.83, hence one stamp.
  if (prev_x == -1 && prev_y == -1) {
    prev_x = brush_x + 2;
    prev_y = brush_y + 2;
  }
  if (!gfx->push_target(surf_mask)) return;
  const engine::gfx::blend_mode before = gfx->get_blend_mode();
  spr_finger = tools_.finger;
  brush_color = tools_.colour == NO_COLOR ? WHITE_RGB : tools_.colour;
  const double scroll = tools_.scroll;
  const double l = std::hypot(brush_x - prev_x, brush_y - prev_y);
  trace_dot_list* dots = dots_to_mark();
  if (l > MIN_SEGMENT) {
    for (double d = 1; d <= l; d += STAMP_STEP) {
      const double px = prev_x + (brush_x - prev_x) * d / l, py = prev_y + (brush_y - prev_y) * d / l;
      // The hue steps once per frame: after the first stamp the colour no longer equals the marker.
      if (brush_color == RAINBOW_COLOR && kind != tool_kind::bucket) brush_color = hue_colour(rainbow_counter++ % 256);
      pbu_entry e{spr_finger, tool, brush_color, scroll, px, py, tools_.pattern};
      arr_pbu.push_back(e);
      stamp(e);
      if (!dots) continue;
      double radius = 0;
      if (kind == tool_kind::roller_patterns)
        radius = PATTERN_RADIUS;
      else if (kind != tool_kind::bucket)
        radius = stamp_radius(wd, spr_finger, scroll);
      for (trace_dot& dot : *dots)
        if (kind == tool_kind::bucket || std::hypot(dot.x - px, dot.y - py) < radius)
          dot.painted = kind != tool_kind::eraser;
    }
  }
  gfx->set_blend_mode(before);
  if (l > MIN_SEGMENT) {
    prev_x = brush_x;
    prev_y = brush_y;
    painted_this_visit = true;
  }
  gfx->pop_target();
}

void obj_vemba_animal::apply_next_button_rule() {
  engine::world& wd = w();
  if (wd.room() != "rm_quennet") return;
  auto next = wd.first<obj_btn_next>();
  if (!next) return;
  int unpainted = 0;
  if (const trace_dot_list* dots = current_dots())
    for (const trace_dot& d : *dots) unpainted += d.painted ? 0 : 1;
  // A part without dots counts as painted, so it can never keep the child from going on.
  const double share = full_progress > 0 ? static_cast<double>(unpainted) / full_progress : 0;
  next->locked = !((mode == 0 && share < 0.5) || adding_animal);
}

void obj_vemba_animal::take_checkpoint_if_due() {
  if (static_cast<int>(arr_pbu.size()) <= CHECKPOINT_ENTRIES) return;
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx) return;
  gfx->image_delete(saved_sprite);
  saved_sprite = gfx->image_from_target(surf_mask, 0, 0, ws, hs, 0, 0);
  arr_pbu.clear();
}

void obj_vemba_animal::restore_canvas() {
  engine::gfx::renderer* gfx = w().ctx().gfx;
  if (!gfx || ws <= 0 || hs <= 0 || gfx->target_exists(surf_part)) return;
  engine::log_info(engine::str("canvas: render targets lost; rebuilding part ", cur_part, " from ",
                               saved_sprite >= 0 ? "the checkpoint and " : "", arr_pbu.size(), " stamps"));
  make_part_targets();
  if (!gfx->push_target(surf_mask)) return;
  const engine::gfx::blend_mode before = gfx->get_blend_mode();
  if (gfx->image_exists(saved_sprite)) {
    gfx->set_blend_mode(blend_mode::pair(blend_factor::one, blend_factor::zero));
    gfx->draw_image(engine::gfx::tex_ref::of_image(saved_sprite), 0, 0);
  }
  for (const pbu_entry& e : arr_pbu) stamp(e);
  gfx->set_blend_mode(before);
  gfx->pop_target();
  compose_part();
}

void obj_vemba_animal::tools_log_sticker(sprite_ref img, double scroll, double cx, double cy, sprite_ref pattern) {
  arr_pbu.push_back({img, "sticker", WHITE_RGB, scroll, cx, cy, pattern});
  painted_this_visit = true;
}

int obj_vemba_animal::tools_mark_dots(double cx, double cy, double radius) {
  int marked = 0;
  if (trace_dot_list* dots = dots_to_mark())
    for (trace_dot& d : *dots)
      if (std::hypot(d.x - cx, d.y - cy) < radius) {
        d.painted = true;
        ++marked;
      }
  return marked;
}

}  // namespace game
