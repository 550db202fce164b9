// Age gate sprites (listed in misc/sprites.json, origins at their centres):
//   spr_age_white_mask  1 x 1 white: the window stretches it by 900 x 500 into its panel
//   spr_age_grey_mask   1 x 1 grey, 70% opaque: the year list's backdrop, stretched the same way
//   spr_age_window      the year list's frame: title at -180, rows in the middle, buttons at +155
//   spr_age_select      the marker behind the year box (between the lines at -51 and +50)
//   spr_age_button      the confirm button (label 300 px wide at most)
//   spr_age_ok_mask     touch area of OK and Cancel: nearly transparent (they draw only their labels)
#include "ui/stage_images.hpp"

namespace assetgen::ui {

void generate_age_gate_images(output& out) {
  const std::string dir = "misc/sprites/";
  {
    canvas c(1, 1);
    set(c.cr(), {1, 1, 1});
    cairo_paint(c.cr());
    out.save_sprite(c, dir + "spr_age_white_mask.png", "spr_age_white_mask", 0.5, 0.5);
  }
  {
    canvas c(1, 1);
    set(c.cr(), hex(0x5a5f6b), 0.7);
    cairo_paint(c.cr());
    out.save_sprite(c, dir + "spr_age_grey_mask.png", "spr_age_grey_mask", 0.5, 0.5);
  }
  {
    // Wide enough that Cancel and OK, drawn 130 pixels either side of the centre, sit inside the strip.
    canvas c(340, 440);
    cairo_t* cr = c.cr();
    rounded_rect(cr, 5, 5, 330, 430, 30);
    fill_outlined(cr, hex(0x3fa9ff), hex(0x1d6fb3), 6);
    // The white window the rows scroll in: y + 15 +- 90 around the frame centre (220).
    rounded_rect(cr, 50, 220 + 15 - 100, 240, 200, 18);
    fill_outlined(cr, {1, 1, 1}, hex(0x1d6fb3), 4);
    // The button strip at the bottom.
    rounded_rect(cr, 15, 220 + 155 - 32, 310, 64, 20);
    fill_outlined(cr, {1, 1, 1}, hex(0x1d6fb3), 4);
    out.save_sprite(c, dir + "spr_age_window.png", "spr_age_window", 170, 220);
  }
  {
    canvas c(180, 100);
    rounded_rect(c.cr(), 3, 3, 174, 94, 16);
    set(c.cr(), hex(0x9fd6ff), 0.8);
    cairo_fill(c.cr());
    out.save_sprite(c, dir + "spr_age_select.png", "spr_age_select", 90, 50);
  }
  {
    canvas c(320, 84);
    button_face(c.cr(), 2, 2, 316, 80, 36, hex(0x42d66b), 5);
    out.save_sprite(c, dir + "spr_age_button.png", "spr_age_button", 160, 42);
  }
  {
    canvas c(160, 70);
    set(c.cr(), {1, 1, 1}, 4 / 255.0);
    cairo_paint(c.cr());
    out.save_sprite(c, dir + "spr_age_ok_mask.png", "spr_age_ok_mask", 80, 35);
  }
}

}  // namespace assetgen::ui
