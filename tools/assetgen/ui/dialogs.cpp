// Dialog, gate and grown-up area images: the dialog frame and buttons ("UI/dlg/"), the gate's frame and answer
// button, the grown-up scene's background and buttons, and the language scene's badges, marks and progress bar.
// Frame sizes follow the dialog layout tables: the dialog frame (420 x 216) drawn at 1.5 spans the buttons at
// x 373..656 and y 354..398 with their height, and the texts at y 224..298; at 2 it spans the three "start_lang" buttons at x 277..746. The gate's
// frame (380 x 200) drawn at 1.7 spans its four answers at x 285..735.
#include <cmath>
#include <string>

#include "ui/icons.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

const rgb INK = hex(0x4a3b5c);
const rgb PANEL = hex(0xfffaf0);
const rgb PANEL_EDGE = hex(0x5cc3ff);

void panel(cairo_t* cr, double w, double h, double r) {
  rounded_rect(cr, 5, 8, w - 10, h - 13, r);
  set(cr, {0, 0, 0}, 0.2);
  cairo_fill(cr);
  rounded_rect(cr, 5, 4, w - 10, h - 13, r);
  fill_outlined(cr, PANEL, shade(PANEL_EDGE, 0.75), 7);
  rounded_rect(cr, 14, 13, w - 28, h - 31, r * 0.7);
  set(cr, PANEL_EDGE, 0.35);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void wifi_off(cairo_t* cr, double cx, double cy, double s, bool cross) {
  set(cr, INK);
  cairo_set_line_width(cr, s * 0.09);
  for (int k = 1; k <= 3; ++k) {
    cairo_arc(cr, cx, cy + s * 0.3, s * 0.17 * k, -M_PI * 0.78, -M_PI * 0.22);
    cairo_stroke(cr);
  }
  cairo_arc(cr, cx, cy + s * 0.3, s * 0.07, 0, 2 * M_PI);
  cairo_fill(cr);
  if (cross) {
    cairo_move_to(cr, cx - s * 0.38, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.38, cy + s * 0.42);
    set(cr, hex(0xff4d4d));
    cairo_set_line_width(cr, s * 0.1);
    cairo_stroke(cr);
  }
}

void dialog_images(output& out) {
  {
    canvas c(420, 216);
    panel(c.cr(), 420, 216, 34);
    out.save(c, "UI/dlg/spr_base_dlg7_7.png");
  }
  {
    canvas c(260, 76);
    button_face(c.cr(), 2, 2, 256, 72, 34, hex(0xffd84a), 5);
    out.save(c, "UI/dlg/btn_l_size.png");
  }
  {
    canvas c(220, 76);
    button_face(c.cr(), 2, 2, 216, 72, 34, hex(0xffffff), 5);
    out.save_sprite(c, "UI/dlg/spr_dlg_btn.png", "spr_dlg_btn", 110, 38);
  }
  {
    // No connection: a sad cloud with a crossed signal.
    canvas c(130, 100);
    cairo_t* cr = c.cr();
    cairo_new_sub_path(cr);
    cairo_arc(cr, 40, 58, 26, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 68, 42, 32, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 96, 60, 24, 0, 2 * M_PI);
    set(cr, hex(0x9ccff5));
    cairo_set_line_width(cr, 10);
    cairo_stroke_preserve(cr);
    set(cr, {1, 1, 1});
    cairo_fill(cr);
    wifi_off(cr, 66, 44, 60, true);
    out.save(c, "UI/dlg/spr_dlg5_6.png");
  }
  {
    // Rating picture: three stars on a ribbon.
    canvas c(220, 110);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 10, 60, 200, 40, 18);
    fill_outlined(cr, hex(0xff5fa2), hex(0xb3306c), 5);
    const double xs[3] = {55, 110, 165}, ys[3] = {52, 40, 52}, rs[3] = {30, 38, 30};
    for (int k = 0; k < 3; ++k) {
      star_path(cr, xs[k], ys[k], rs[k], rs[k] * 0.46, 5);
      fill_outlined(cr, hex(0xffd21f), hex(0xc48a00), 5);
    }
    out.save(c, "UI/dlg/spr_pic_dlg7_7.png");
  }
  {
    canvas c(380, 200);
    panel(c.cr(), 380, 200, 34);
    out.save(c, "UI/spr_dlg_base.png");
  }
  {
    canvas c(90, 80);
    button_face(c.cr(), 2, 2, 86, 76, 24, hex(0xffffff), 5);
    out.save(c, "menu/spr_btn_small.png");
  }
}

void grown_up_scene(output& out) {
  {
    // Calm background for the grown-up and language scenes: soft sky with rolling hills, no busy detail.
    canvas c(1440, 800);
    cairo_t* cr = c.cr();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 800);
    cairo_pattern_add_color_stop_rgb(g, 0, 0.62, 0.85, 1.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.93, 0.97, 1.0);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
    for (int band = 0; band < 2; ++band) {
      cairo_move_to(cr, 0, 800);
      for (int x = 0; x <= 1440; x += 10) {
        cairo_line_to(cr, x, 640 + band * 60 - 40 * std::sin(x / (210.0 - band * 50) + band * 2));
      }
      cairo_line_to(cr, 1440, 800);
      cairo_close_path(cr);
      fill_outlined(cr, band ? hex(0x6fcf6a) : hex(0x9be08a), band ? hex(0x4aa84a) : hex(0x6fbf62), 6);
    }
    set(cr, {1, 1, 1}, 0.55);
    for (int k = 0; k < 40; ++k) {
      const double x = std::fmod(k * 331.3 + 50, 1440.0), y = std::fmod(k * 127.9 + 30, 560.0);
      star_path(cr, x, y, 7 + (k % 3) * 3, 3 + (k % 3), 4);
      cairo_fill(cr);
    }
    out.save(c, "background/bg_parental.png");
  }
  {
    // Wide enough that the label (fitted into 190 x 60 about the centre) clears the star in any language.
    canvas c(300, 90);
    cairo_t* cr = c.cr();
    button_face(cr, 2, 2, 296, 86, 30, hex(0xffd84a), 5);
    star_path(cr, 32, 44, 20, 9, 5);
    fill_outlined(cr, hex(0xffffff), hex(0xc48a00), 3);
    out.save_sprite(c, "UI/btn_rate.png", "spr_btn_rate", 150, 45);
  }
  {
    // Other games: the label sits 12 px below the centre, so the picture goes on top. Its label is fitted into
    // 110 x 20, so the scene shows this button (and the label with it) at 1.6 times its size.
    canvas c(150, 70);
    cairo_t* cr = c.cr();
    button_face(cr, 2, 2, 146, 66, 20, hex(0x8fdc7a), 4);
    const rgb blocks[3] = {hex(0xff5fa2), hex(0x3fa9ff), hex(0xffb020)};
    for (int k = 0; k < 3; ++k) {
      rounded_rect(cr, 52 + k * 16, 8, 14, 14, 4);
      fill_outlined(cr, blocks[k], shade(blocks[k], 0.6), 2);
    }
    out.save_sprite(c, "UI/btn_other.png", "spr_btn_other", 75, 35);
  }
  {
    // Save pictures: a wooden picture frame holding a tiny painted landscape.
    canvas c(130, 110);
    cairo_t* cr = c.cr();
    button_face(cr, 2, 2, 126, 106, 26, hex(0xc9a8ff), 5);
    rounded_rect(cr, 24, 17, 82, 72, 8);
    fill_outlined(cr, hex(0xc98a4b), hex(0x7a4a1f), 4);
    cairo_rectangle(cr, 36, 29, 58, 48);
    fill_outlined(cr, hex(0xbfe6ff), hex(0x7a4a1f), 3);
    set(cr, hex(0xffd21f));
    cairo_arc(cr, 80, 42, 7, 0, 2 * 3.14159265358979);
    cairo_fill(cr);
    cairo_move_to(cr, 37, 76);
    cairo_line_to(cr, 52, 52);
    cairo_line_to(cr, 63, 66);
    cairo_line_to(cr, 71, 57);
    cairo_line_to(cr, 93, 76);
    cairo_close_path(cr);
    set(cr, hex(0x4aa84a));
    cairo_fill(cr);
    // A round badge with an arrow down: the picture goes somewhere to keep.
    round_face(cr, 100, 80, 17, hex(0x3fa9ff), 3);
    cairo_move_to(cr, 100, 70);
    cairo_line_to(cr, 100, 88);
    cairo_move_to(cr, 92, 81);
    cairo_line_to(cr, 100, 89);
    cairo_line_to(cr, 108, 81);
    soft_stroke(cr, {1, 1, 1}, 4);
    out.save_sprite(c, "UI/btn_save_pictures.png", "spr_btn_save_pictures", 65, 55);
  }
}

struct language_badge {
  const char* code;
  const char* name;  // the language's own name
  std::uint32_t a, b;
};
// The twenty languages of the text tables, each shown by its own name on a two-colour badge.
const language_badge BADGES[20] = {
    {"ru", "Русский", 0x3f7bff, 0xff4f5f},    {"en", "English", 0x2f55c9, 0xff5a5a},
    {"ar", "العربية", 0x2fae5a, 0x3a3a3a},    {"de", "Deutsch", 0xffc21f, 0xe0403a},
    {"es", "Español", 0xe0403a, 0xffc21f},    {"fa", "فارسی", 0x2fae5a, 0xe0403a},
    {"fr", "Français", 0x2f55c9, 0xff5a5a},   {"he", "עברית", 0x3f7bff, 0x9fd0ff},
    {"id", "Indonesia", 0xe0403a, 0xffa0a0},  {"it", "Italiano", 0x2fae5a, 0xe0403a},
    {"ko", "한국어", 0x3f7bff, 0xff4f5f},     {"nl", "Nederlands", 0xff7a1f, 0x2f55c9},
    {"pl", "Polski", 0xe0403a, 0xffb0b8},     {"pt", "Português", 0x2fae5a, 0xffc21f},
    {"ro", "Română", 0x2f55c9, 0xffc21f},     {"th", "ไทย", 0x2f55c9, 0xe0403a},
    {"tr", "Türkçe", 0xe0403a, 0xff8a8a},     {"uk", "Українська", 0x3f7bff, 0xffd21f},
    {"vi", "Tiếng Việt", 0xe0403a, 0xffd21f}, {"zh", "中文", 0xe0403a, 0xffc21f},
};

void language_scene(output& out) {
  for (const auto& b : BADGES) {
    canvas c(150, 76);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 3, 5, 144, 68, 20);
    set(cr, {0, 0, 0}, 0.2);
    cairo_fill(cr);
    rounded_rect(cr, 3, 3, 144, 66, 20);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    set(cr, hex(b.a));
    cairo_fill(cr);
    cairo_move_to(cr, 0, 76);
    cairo_line_to(cr, 150, 36);
    cairo_line_to(cr, 150, 76);
    cairo_close_path(cr);
    set(cr, hex(b.b));
    cairo_fill(cr);
    set(cr, {1, 1, 1}, 0.25);
    cairo_rectangle(cr, 0, 0, 150, 24);
    cairo_fill(cr);
    cairo_restore(cr);
    rounded_rect(cr, 3, 3, 144, 66, 20);
    set(cr, shade(hex(b.a), 0.6));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    text(cr, b.name, 75, 36, 26, {1, 1, 1}, shade(hex(b.a), 0.45), 5, 124);
    out.save(c, std::string("lang/spr_lang_") + b.code + ".png");
  }
  {
    canvas c(44, 44);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 22, 22, 19, 0, 2 * M_PI);
    fill_outlined(cr, hex(0x42d66b), hex(0x24883f), 4);
    cairo_move_to(cr, 12, 23);
    cairo_line_to(cr, 19, 30);
    cairo_line_to(cr, 32, 14);
    set(cr, {1, 1, 1});
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    out.save(c, "lang/spr_check.png");
  }
  {
    canvas c(44, 44);
    cairo_t* cr = c.cr();
    cairo_arc(cr, 22, 22, 19, 0, 2 * M_PI);
    fill_outlined(cr, hex(0x3fa9ff), hex(0x1d6fb3), 4);
    cairo_move_to(cr, 22, 10);
    cairo_line_to(cr, 22, 27);
    cairo_move_to(cr, 14, 20);
    cairo_line_to(cr, 22, 28);
    cairo_line_to(cr, 30, 20);
    cairo_move_to(cr, 13, 33);
    cairo_line_to(cr, 31, 33);
    set(cr, {1, 1, 1});
    cairo_set_line_width(cr, 4.5);
    cairo_stroke(cr);
    out.save(c, "lang/spr_download.png");
  }
  {
    canvas c(70, 60);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 3, 3, 64, 54, 18);
    fill_outlined(cr, {1, 1, 1}, hex(0x9aa6b8), 4);
    wifi_off(cr, 35, 26, 44, true);
    out.save(c, "lang/spr_no_wifi.png");
  }
  {
    canvas c(500, 40);
    rounded_rect(c.cr(), 3, 3, 494, 34, 17);
    fill_outlined(c.cr(), hex(0xe9eef5), hex(0x9aa6b8), 5);
    out.save(c, "lang/progress_empty.png");
  }
  {
    canvas c(500, 40);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 3, 3, 494, 34, 17);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 500, 0);
    for (int k = 0; k <= 6; ++k) {
      const rgb h = tint(hue(k / 7.0), 0.15);
      cairo_pattern_add_color_stop_rgb(g, k / 6.0, h.r, h.g, h.b);
    }
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(g);
    set(cr, INK);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    rounded_rect(cr, 14, 8, 472, 8, 4);
    set(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
    out.save(c, "lang/progress_full.png");
  }
}

}  // namespace

void generate_dialog_images(output& out) {
  dialog_images(out);
  grown_up_scene(out);
  language_scene(out);
}

}  // namespace assetgen::ui
