// Images of the colouring stage ("coloring_animal/repaint_stage/") and the dance buttons
// ("coloring_animal/dance_stage/").
// Sizes are chosen for the tool panel's layout rules: the bar image is 575 high so it spans the reference height
// at scale 1; five icons of 78 px plus 10 px gaps from y 50 leave room for the eraser below them; eleven pencils
// of 52 px overlapping by 5 fit a strip; bucket, pattern and sticker items fit with their gaps.
// The pencil, pen and bucket items come in two layers: a white base the game tints with the item's colour, and
// an untinted overlay of outlines and details.
#include <cmath>

#include "ui/icons.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

const std::string STAGE = "coloring_animal/repaint_stage/";

const rgb BAR_BLUE = hex(0x5cc3ff);
const rgb STRIP_CREAM = hex(0xfff1c9);

void tool_bar(output& out) {
  canvas c(128, 575);
  cairo_t* cr = c.cr();
  // Flush with the right edge of the screen, rounded on the left.
  rounded_rect(cr, 4, -40, 164, 655, 40);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 128, 0);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.42, 0.80, 1.0);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.28, 0.66, 0.95);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set(cr, shade(BAR_BLUE, 0.6));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // A row of soft dots down the inner edge, like stitching.
  set(cr, {1, 1, 1}, 0.45);
  for (int y = 20; y < 575; y += 28) {
    cairo_arc(cr, 18, y, 3, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  out.save(c, STAGE + "right_side.png");
}

void tool_icons(output& out) {
  const int W = 96, H = 78;
  for (int i = 0; i < 5; ++i) {
    canvas c(W, H);
    cairo_t* cr = c.cr();
    button_face(cr, 2, 2, W - 4, H - 4, 22, hex(0xffffff), 5);
    switch (i) {
      case 0:  // sticker: a smiling star
        star_path(cr, W / 2.0, H / 2.0 + 1, 28, 13, 5);
        fill_outlined(cr, hex(0xffd21f), hex(0xc48a00), 4);
        set(cr, hex(0x4a3b5c));
        cairo_arc(cr, W / 2.0 - 6, H / 2.0, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, W / 2.0 + 6, H / 2.0, 2.6, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_set_line_width(cr, 2.4);
        cairo_arc(cr, W / 2.0, H / 2.0 + 4, 6, 0.3, M_PI - 0.3);
        cairo_stroke(cr);
        break;
      case 1:
        felt_tip(cr, 12, H / 2.0 - 15, 74, 30, layer::full, hex(0xff4fa3));
        break;
      case 2:
        pencil(cr, 12, H / 2.0 - 14, 74, 28, layer::full, hex(0x3fa9ff));
        break;
      case 3:
        bucket(cr, W / 2.0, H / 2.0, 66, hex(0x42d66b));
        break;
      default:
        roller(cr, W / 2.0 - 2, H / 2.0 + 2, 66, hex(0xff9f1a));
        break;
    }
    out.save(c, STAGE + "right_side_icon/icon_" + std::to_string(i) + ".png");
  }
  // The backdrop of the chosen tool: a bright tab that reaches out to the left of the icon.
  canvas c(132, 86);
  rounded_rect(c.cr(), 3, 3, 160, 80, 30);
  fill_outlined(c.cr(), hex(0xffe14d), hex(0xd4a300), 5);
  out.save(c, STAGE + "right_side_icon/select_icon.png");
}

void picker_strip(output& out) {
  canvas c(112, 575);
  cairo_t* cr = c.cr();
  rounded_rect(cr, 4, -40, 150, 655, 36);
  fill_outlined(cr, STRIP_CREAM, hex(0xd9b36a), 6);
  set(cr, {1, 1, 1}, 0.5);
  rounded_rect(cr, 14, 0, 10, 575, 5);
  cairo_fill(cr);
  out.save(c, STAGE + "mini_right_side.png");
}

void pencils_and_pens(output& out) {
  const int W = 120, H = 52;
  using draw_fn = void (*)(cairo_t*, double, double, double, double, layer, rgb, bool);
  auto save = [&](draw_fn draw, layer l, bool rainbow, const char* name) {
    canvas c(W, H);
    draw(c.cr(), 0, 0, W, H, l, {1, 1, 1}, rainbow);
    out.save(c, STAGE + name);
  };
  save(&pencil, layer::tinted_base, false, "graphite_pencil_color_base.png");
  save(&pencil, layer::overlay, false, "graphite_pencil_color.png");
  save(&pencil, layer::full, true, "graphite_pencil_r.png");
  save(&felt_tip, layer::tinted_base, false, "wax_pencil_color_base.png");
  save(&felt_tip, layer::overlay, false, "wax_pencil_color.png");
  save(&felt_tip, layer::full, true, "wax_pencil_r.png");
}

// A paint blob: round with a few bumps, so it reads as paint rather than a plain dot.
void blob_path(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  const int n = 64;
  for (int i = 0; i <= n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double rr = r * (1 + 0.05 * std::sin(5 * a + 0.7) + 0.03 * std::sin(3 * a));
    cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
  }
  cairo_close_path(cr);
}

void bucket_items(output& out) {
  const int S = 58;
  const double c0 = S / 2.0, r = S / 2.0 - 5;
  {
    canvas c(S, S);
    blob_path(c.cr(), c0, c0, r);
    set(c.cr(), {1, 1, 1});
    cairo_fill(c.cr());
    out.save(c, STAGE + "button_collor_base.png");
  }
  {
    canvas c(S, S);
    cairo_t* cr = c.cr();
    blob_path(cr, c0, c0, r);
    set(cr, hex(0x4a3b5c));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, c0 - 7, c0 - 9);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1, 0.55);
    cairo_arc(cr, 0, 0, 9, 0, 2 * M_PI);
    cairo_restore(cr);
    set(cr, {1, 1, 1}, 0.6);
    cairo_fill(cr);
    out.save(c, STAGE + "button_collor.png");
  }
  {
    canvas c(S, S);
    cairo_t* cr = c.cr();
    blob_path(cr, c0, c0, r);
    cairo_save(cr);
    cairo_clip(cr);
    for (int i = 0; i < 7; ++i) {
      cairo_move_to(cr, c0, c0);
      cairo_arc(cr, c0, c0, S, 2 * M_PI * i / 7, 2 * M_PI * (i + 1) / 7 + 0.02);
      cairo_close_path(cr);
      set(cr, hue(i / 7.0));
      cairo_fill(cr);
    }
    cairo_restore(cr);
    blob_path(cr, c0, c0, r);
    set(cr, hex(0x4a3b5c));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    out.save(c, STAGE + "button_collor_r.png");
  }
  {
    // The frame of the chosen item: a golden ring a little larger than the bucket and pattern items.
    canvas c(76, 76);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 38, 38, 33, 0, 2 * M_PI);
    set(cr, hex(0xb98900));
    cairo_set_line_width(cr, 9);
    cairo_stroke_preserve(cr);
    set(cr, hex(0xffd84a));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
      const double a = M_PI / 4 + i * M_PI / 2;
      star_path(cr, 38 + 33 * std::cos(a), 38 + 33 * std::sin(a), 7, 3, 4);
      fill_outlined(cr, hex(0xfff6b0), hex(0xb98900), 1.5);
    }
    out.save(c, STAGE + "active_border.png");
  }
}

void width_controls(output& out) {
  {
    canvas c(48, 48);
    round_face(c.cr(), 24, 23, 22, hex(0xff7a3d), 5);
    out.save(c, STAGE + "bar_button_width.png");
  }
  {
    canvas c(300, 26);
    rounded_rect(c.cr(), 3, 3, 294, 20, 10);
    fill_outlined(c.cr(), hex(0xe9eef5), hex(0x9aa6b8), 4);
    out.save(c, STAGE + "base_width_bar.png");
  }
  {
    canvas c(300, 26);
    cairo_t* cr = c.cr();
    // Thin to thick, so the fill itself hints at the width it picks.
    cairo_move_to(cr, 6, 11);
    cairo_line_to(cr, 294, 4);
    cairo_line_to(cr, 294, 22);
    cairo_line_to(cr, 6, 15);
    cairo_close_path(cr);
    rounded_rect(cr, 3, 3, 294, 20, 10);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 300, 0);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.82, 0.25);
    cairo_pattern_add_color_stop_rgb(g, 1, 1.0, 0.45, 0.2);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, hex(0xb9541c));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    rounded_rect(cr, 10, 6, 280, 5, 2.5);
    set(cr, {1, 1, 1}, 0.5);
    cairo_fill(cr);
    out.save(c, STAGE + "fill_width_bar.png");
  }
  {
    canvas c(56, 56);
    cairo_arc(c.cr(), 28, 28, 24, 0, 2 * M_PI);
    set(c.cr(), {1, 1, 1}, 0.85);
    cairo_fill_preserve(c.cr());
    set(c.cr(), hex(0x9aa6b8));
    cairo_set_line_width(c.cr(), 4);
    cairo_stroke(c.cr());
    out.save(c, STAGE + "border_indicate_width.png");
  }
  {
    canvas c(40, 40);
    cairo_arc(c.cr(), 20, 20, 18, 0, 2 * M_PI);
    fill_outlined(c.cr(), hex(0x4a3b5c), hex(0x2e2440), 2);
    out.save(c, STAGE + "indicate_width.png");
  }
  {
    // The eraser button rides out of the bar's right edge, so its picture keeps to the left.
    canvas c(80, 66);
    button_face(c.cr(), 2, 2, 96, 62, 22, hex(0xffffff), 5);
    eraser_block(c.cr(), 34, 32, 54);
    out.save(c, STAGE + "eraser.png");
  }
}

void part_buttons(output& out) {
  {
    canvas c(84, 72);
    button_face(c.cr(), 2, 2, 80, 68, 24, hex(0x3ccf6e), 5);
    arrow(c.cr(), 42, 33, 50, 1, {1, 1, 1});
    out.save(c, STAGE + "btn_next_part.png");
  }
  {
    canvas c(84, 72);
    button_face(c.cr(), 2, 2, 80, 68, 24, hex(0xff9f2e), 5);
    arrow(c.cr(), 42, 33, 50, -1, {1, 1, 1});
    out.save(c, STAGE + "btn_prev_part.png");
  }
}

void dance_buttons(output& out) {
  const rgb fills[3] = {hex(0xff5fa2), hex(0x8a6cff), hex(0x22c4c4)};
  for (int i = 0; i < 3; ++i) {
    canvas c(84, 84);
    cairo_t* cr = c.cr();
    round_face(cr, 42, 41, 40, fills[i], 5);
    if (i == 0) {
      music_note(cr, 42, 42, 50, {1, 1, 1}, false);
    } else if (i == 1) {
      music_note(cr, 42, 42, 52, {1, 1, 1}, true);
    } else {
      star_path(cr, 42, 43, 24, 11, 5);
      fill_outlined(cr, {1, 1, 1}, shade(fills[i], 0.55), 3.5);
      music_note(cr, 58, 26, 22, hex(0xfff07a), false);
    }
    // Little dots that count the dance: one, two or three.
    for (int k = 0; k <= i; ++k) {
      cairo_arc(cr, 42 + (k - i / 2.0) * 10, 71, 3.2, 0, 2 * M_PI);
      set(cr, {1, 1, 1}, 0.9);
      cairo_fill(cr);
    }
    out.save(c, "coloring_animal/dance_stage/btn_dance_" + std::to_string(i) + ".png");
  }
}

}  // namespace

void generate_stage_images(output& out) {
  tool_bar(out);
  tool_icons(out);
  picker_strip(out);
  pencils_and_pens(out);
  bucket_items(out);
  width_controls(out);
  part_buttons(out);
  dance_buttons(out);
  generate_stickers(out);
  generate_patterns(out);
  generate_brushes(out);
}

}  // namespace assetgen::ui
