// The animal menu's picture "coloring_animal/bg_brivolo.png", the pop-up's two buttons
// ("coloring_animal/sub_menu/"), and the small common buttons and masks the game names as sprites.
// The menu picture is 1440 x 800 and is drawn centred on the scene centre (512, 287.5), so world point (x, y)
// lies at picture pixel (x + 208, y + 112.5); each animal of the menu table gets a spot there to stand on.
#include <cmath>

#include "ui/icons.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

// Half the picture less the scene centre: 1440 / 2 - 512 = 208 and 800 / 2 - 287.5 = 112.5.
const double OX = 208, OY = 112.5;  // world -> picture
const rgb INK = hex(0x4a3b5c);

// x and y are world coordinates, so OX and OY must be added before drawing; scale also sets the
// size of the spot under the animal.
struct menu_place {
  double x, y, scale;
};
// Positions and scales of the sixteen previews of the menu table, in its order.
const menu_place PLACES[16] = {
    {716, 216, 0.24}, {269, 470, 0.19}, {567, 200, 0.19}, {913, 487, 0.26}, {799, 386, 0.25}, {721, 492, 0.25},
    {598, 364, 0.22}, {96, 183, 0.17},  {264, 214, 0.19}, {399, 383, 0.19}, {468, 293, 0.16}, {882, 239, 0.24},
    {869, 156, 0.14}, {201, 324, 0.15}, {86, 459, 0.18},  {512, 504, 0.17}};

// The new sub-paths keep the three circles from being joined by lines. Stroking before filling
// lets the white cover the inner half of each line and the arcs inside the cloud, leaving a single
// rim 4 units wide.
void cloud(cairo_t* cr, double x, double y, double s) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x - s * 0.6, y + s * 0.1, s * 0.45, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y - s * 0.15, s * 0.6, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + s * 0.65, y + s * 0.1, s * 0.45, 0, 2 * M_PI);
  set(cr, hex(0xbfe3ff));
  cairo_set_line_width(cr, 8);
  cairo_stroke_preserve(cr);
  set(cr, {1, 1, 1});
  cairo_fill(cr);
}

// y is roughly the ground line: the trunk reaches 0.05 * s below it and the crown about 1.13 * s
// above. The crown uses the same stroke-then-fill order as cloud, and the trunk goes first so that
// the leaves cover its top.
void tree(cairo_t* cr, double x, double y, double s) {
  rounded_rect(cr, x - s * 0.1, y - s * 0.5, s * 0.2, s * 0.55, s * 0.06);
  fill_outlined(cr, hex(0xb7794a), hex(0x7a4b2a), 6);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y - s * 0.75, s * 0.38, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x - s * 0.3, y - s * 0.55, s * 0.28, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + s * 0.3, y - s * 0.55, s * 0.28, 0, 2 * M_PI);
  set(cr, hex(0x2f9e4f));
  cairo_set_line_width(cr, 10);
  cairo_stroke_preserve(cr);
  set(cr, hex(0x4cc46a));
  cairo_fill(cr);
  set(cr, hex(0xff5f5f));
  for (int k = 0; k < 4; ++k) {
    // The unrelated factors 1.7 and 2.3 scatter the fruit without random numbers. For k = 1 the
    // offset is about -0.03 * s across and 0.57 * s above y.
    cairo_arc(cr, x + s * 0.25 * std::cos(k * 1.7), y - s * 0.7 + s * 0.18 * std::sin(k * 2.3), s * 0.05, 0,
              2 * M_PI);
    cairo_fill(cr);
  }
}

// Five petals stand 72 degrees apart, 6 units out with radius 5, so a flower reaches 11 units from
// its centre. The yellow disc comes last to cover where they meet.
void flower(cairo_t* cr, double x, double y, rgb petal) {
  for (int k = 0; k < 5; ++k) {
    const double a = k * 2 * M_PI / 5;
    cairo_arc(cr, x + 6 * std::cos(a), y + 6 * std::sin(a), 5, 0, 2 * M_PI);
    set(cr, petal);
    cairo_fill(cr);
  }
  cairo_arc(cr, x, y, 4, 0, 2 * M_PI);
  set(cr, hex(0xffd21f));
  cairo_fill(cr);
}

// Paints the whole scene on one canvas from back to front: sky, hills, meadow, fence, trees, pond,
// flowers and animal spots. Moving a block changes what it hides. The horizon lies at picture y
// 212.5, world y 100.
void menu_background(output& out) {
  canvas c(1440, 800);
  cairo_t* cr = c.cr();
  const double horizon = OY + 100;
  // Sky.
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, horizon);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.45, 0.78, 1.0);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.80, 0.93, 1.0);
  cairo_set_source(cr, sky);
  // The sky runs 40 units past the horizon so that no bare canvas shows behind the hills and the
  // wavy meadow edge.
  cairo_rectangle(cr, 0, 0, 1440, horizon + 40);
  cairo_fill(cr);
  // The context holds its own reference to a pattern set as source, so dropping the creator's
  // reference here only prevents a leak.
  cairo_pattern_destroy(sky);
  // Sun with a smile, top right, low enough to show on the 575-high reference screen (picture y 112 up).
  const double sx = 1150, sy = 140, sr = 40;
  for (int k = 0; k < 12; ++k) {
    const double a = k * M_PI / 6;
    cairo_move_to(cr, sx + (sr + 4) * std::cos(a - 0.13), sy + (sr + 4) * std::sin(a - 0.13));
    cairo_line_to(cr, sx + (sr + 24) * std::cos(a), sy + (sr + 24) * std::sin(a));
    cairo_line_to(cr, sx + (sr + 4) * std::cos(a + 0.13), sy + (sr + 4) * std::sin(a + 0.13));
    cairo_close_path(cr);
    fill_outlined(cr, hex(0xffc21f), hex(0xe08a00), 4);
  }
  cairo_arc(cr, sx, sy, sr, 0, 2 * M_PI);
  fill_outlined(cr, hex(0xffe14d), hex(0xe08a00), 6);
  set(cr, INK);
  cairo_arc(cr, sx - 13, sy - 6, 4.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, sx + 13, sy - 6, 4.5, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_line_width(cr, 4.5);
  // With y pointing down, angles grow clockwise, so 0.4 to pi - 0.4 traces the lower part of the
  // circle and makes a smile.
  cairo_arc(cr, sx, sy + 2, 16, 0.4, M_PI - 0.4);
  cairo_stroke(cr);
  cloud(cr, 260, 60, 60);  // the upper clouds show on tall screens only
  cloud(cr, 640, 40, 48);
  cloud(cr, 420, 148, 28);
  cloud(cr, 760, 132, 24);
  cloud(cr, 960, 158, 20);
  // Picture x 60 is world x -148, left of the reference area, so this cloud shows only on wide
  // screens.
  cloud(cr, 60, 150, 42);
  // Far hills.
  cairo_move_to(cr, 0, horizon + 10);
  for (int x = 0; x <= 1440; x += 10) {
    cairo_line_to(cr, x, horizon - 38 - 30 * std::sin(x / 170.0) - 16 * std::sin(x / 61.0 + 1));
  }
  // The hills are closed 40 units below the horizon, well under the meadow's edge, which hides
  // their straight bottom.
  cairo_line_to(cr, 1440, horizon + 40);
  cairo_line_to(cr, 0, horizon + 40);
  cairo_close_path(cr);
  fill_outlined(cr, hex(0x8fdc7a), hex(0x5fb552), 6);
  // Meadow.
  cairo_pattern_t* grass = cairo_pattern_create_linear(0, horizon, 0, 800);
  cairo_pattern_add_color_stop_rgb(grass, 0, 0.55, 0.86, 0.38);
  cairo_pattern_add_color_stop_rgb(grass, 1, 0.36, 0.74, 0.30);
  cairo_set_source(cr, grass);
  cairo_move_to(cr, 0, horizon + 12);
  // The edge swings 8 units either way about the horizon; the fence feet, at horizon + 26, stay
  // below its lowest point.
  for (int x = 0; x <= 1440; x += 10) cairo_line_to(cr, x, horizon + 8 * std::sin(x / 90.0));
  cairo_line_to(cr, 1440, 800);
  cairo_line_to(cr, 0, 800);
  cairo_close_path(cr);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(grass);
  set(cr, hex(0x3f9e3a));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // A picket fence along the horizon.
  for (double x = 10; x < 1440; x += 46) {
    cairo_move_to(cr, x, horizon - 4);
    cairo_line_to(cr, x + 10, horizon - 18);
    cairo_line_to(cr, x + 20, horizon - 4);
    cairo_line_to(cr, x + 20, horizon + 26);
    cairo_line_to(cr, x, horizon + 26);
    cairo_close_path(cr);
    fill_outlined(cr, hex(0xfff6e0), hex(0xc9a26b), 4);
  }
  // The rail is painted after the pickets so that it runs across their fronts.
  rounded_rect(cr, 0, horizon + 4, 1440, 9, 4);
  fill_outlined(cr, hex(0xfff6e0), hex(0xc9a26b), 3);
  // Trees at the far edges, seen only on wide screens.
  tree(cr, 70, 560, 210);
  tree(cr, 1370, 600, 230);
  tree(cr, 1300, 330, 150);
  tree(cr, 120, 330, 150);
  // A pond for the seal and the penguin.
  cairo_save(cr);
  cairo_translate(cr, OX + 175, OY + 228);
  cairo_scale(cr, 1, 0.38);
  cairo_arc(cr, 0, 0, 200, 0, 2 * M_PI);
  // The transform is undone before painting, so the squashed circle keeps a sandy rim of even
  // width.
  cairo_restore(cr);
  cairo_pattern_t* water = cairo_pattern_create_linear(0, OY + 150, 0, OY + 305);
  cairo_pattern_add_color_stop_rgb(water, 0, 0.55, 0.86, 1.0);
  cairo_pattern_add_color_stop_rgb(water, 1, 0.25, 0.62, 0.95);
  cairo_set_source(cr, water);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(water);
  set(cr, hex(0xeadca8));
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  set(cr, {1, 1, 1}, 0.6);
  cairo_set_line_width(cr, 5);
  for (int k = 0; k < 4; ++k) {
    // The ripples sit at world x 90, 145, 200 and 255, alternating between y 215 and 237, all
    // inside the pond's 200 by 76 radii.
    const double wx = OX + 90 + k * 55, wy = OY + 215 + (k % 2) * 22;
    cairo_move_to(cr, wx - 16, wy);
    cairo_curve_to(cr, wx - 8, wy - 7, wx + 8, wy - 7, wx + 16, wy);
    cairo_stroke(cr);
  }
  // Flowers scattered over the meadow, by a fixed recipe.
  const rgb petals[4] = {hex(0xff7ac8), hex(0xffffff), hex(0xc07bff), hex(0xff9f2e)};
  for (int k = 0; k < 70; ++k) {
    const double fx = std::fmod(k * 211.7 + 37, 1440.0);
    // The remainder keeps flower centres between y 252.5 and 790, below the horizon and above the
    // picture's bottom edge. For k = 1 the centre is about (248.7, 360.8).
    const double fy = horizon + 40 + std::fmod(k * 97.3 + 11, 800.0 - horizon - 50);
    flower(cr, fx, fy, petals[k % 4]);
  }
  // A spot for each animal of the menu, scaled with the animal, under where its feet stand.
  const rgb spots[4] = {hex(0xfff0b3), hex(0xffd9e8), hex(0xffe0c2), hex(0xe6dcff)};
  for (int i = 0; i < 16; ++i) {
    const auto& p = PLACES[i];
    const double k = p.scale / 0.2;
    // A scale of 0.2 counts as full size. The first animal, at 0.24, gives k = 1.2, so its spot is
    // centred at (924, 398.1) with radii of about 94 and 28. These sx and sy hide the sun's
    // variables of the same names.
    const double sx = p.x + OX, sy = p.y + OY + 58 * k;
    // The skip goes by index, so reordering PLACES means changing these numbers too. The feet of
    // these two fall at about (96, 232) and (264, 269) in world coordinates, both on the water.
    if (i == 7 || i == 8) continue;  // the seal and the penguin stand at the pond
    cairo_save(cr);
    cairo_translate(cr, sx, sy);
    cairo_scale(cr, 1, 0.3);
    cairo_arc(cr, 0, 0, 78 * k, 0, 2 * M_PI);
    cairo_restore(cr);
    fill_outlined(cr, spots[i % 4], shade(spots[i % 4], 0.75), 5);
    cairo_save(cr);
    // The pale inner ellipse is smaller, flatter and slightly raised, which leaves more of the
    // spot's colour at its front edge.
    cairo_translate(cr, sx, sy - 3 * k);
    cairo_scale(cr, 1, 0.22);
    cairo_arc(cr, 0, 0, 52 * k, 0, 2 * M_PI);
    cairo_restore(cr);
    set(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
  }
  out.save(c, "coloring_animal/bg_brivolo.png");
}

void sub_menu_buttons(output& out) {
  {
    canvas c(200, 200);
    cairo_t* cr = c.cr();
    round_face(cr, 100, 98, 96, hex(0xffb020), 8);
    brush(cr, 100, 100, 140, hex(0xff4fa3));
    // The two paint blots sit lower left and upper right, off the brush's diagonal from upper left
    // to lower right.
    cairo_arc(cr, 58, 140, 14, 0, 2 * M_PI);
    fill_outlined(cr, hex(0x3fa9ff), INK, 4);
    cairo_arc(cr, 142, 60, 11, 0, 2 * M_PI);
    fill_outlined(cr, hex(0x42d66b), INK, 4);
    out.save(c, "coloring_animal/sub_menu/btn_repaint.png");
  }
  {
    canvas c(200, 200);
    cairo_t* cr = c.cr();
    round_face(cr, 100, 98, 96, hex(0x8a6cff), 8);
    music_note(cr, 96, 102, 130, {1, 1, 1}, true);
    star_path(cr, 150, 52, 16, 7, 5);
    fill_outlined(cr, hex(0xffe14d), hex(0xc48a00), 3);
    star_path(cr, 48, 150, 12, 5, 5);
    fill_outlined(cr, hex(0xffe14d), hex(0xc48a00), 3);
    out.save(c, "coloring_animal/sub_menu/btn_dance.png");
  }
}

void padlock(cairo_t* cr, double cx, double cy, double s) {
  cairo_arc(cr, cx, cy - s * 0.1, s * 0.22, M_PI, 2 * M_PI);
  set(cr, hex(0x8a93a3));
  cairo_set_line_width(cr, s * 0.09);
  cairo_stroke(cr);
  rounded_rect(cr, cx - s * 0.32, cy - s * 0.12, s * 0.64, s * 0.5, s * 0.1);
  fill_outlined(cr, hex(0xffd21f), hex(0xc48a00), s * 0.06);
  cairo_arc(cr, cx, cy + s * 0.08, s * 0.07, 0, 2 * M_PI);
  set(cr, INK);
  cairo_fill(cr);
  cairo_rectangle(cr, cx - s * 0.03, cy + s * 0.1, s * 0.06, s * 0.14);
  cairo_fill(cr);
}

// The sprite names saved here are the ones generate_layout writes to its JSON, so a rename must be
// made in both places. The two numbers after a name are the sprite's origin, at the picture's
// centre for these buttons.
void common_buttons(output& out) {
  {
    canvas c(90, 70);
    button_face(c.cr(), 2, 2, 86, 66, 22, hex(0x5cc3ff), 5);
    padlock(c.cr(), 45, 34, 56);
    out.save_sprite(c, "UI/btn_parental.png", "spr_btn_parental", 45, 35);
  }
  {
    canvas c(80, 80);
    round_face(c.cr(), 40, 39, 38, hex(0xff9f2e), 5);
    arrow(c.cr(), 40, 39, 46, -1, {1, 1, 1});
    out.save_sprite(c, "UI/btn_back.png", "spr_btn_back", 40, 40);
  }
  {
    canvas c(64, 64);
    cairo_t* cr = c.cr();
    round_face(cr, 32, 31, 30, hex(0xff5a5a), 4);
    cairo_move_to(cr, 22, 21);
    cairo_line_to(cr, 42, 41);
    cairo_move_to(cr, 42, 21);
    cairo_line_to(cr, 22, 41);
    soft_stroke(cr, {1, 1, 1}, 7);
    out.save_sprite(c, "UI/btn_close.png", "spr_btn_close", 32, 32);
  }
  // Switches: frame 0 off (grey), frame 1 on (bright).
  for (int kind = 0; kind < 2; ++kind) {
    canvas c(160, 80);
    cairo_t* cr = c.cr();
    for (int f = 0; f < 2; ++f) {
      // Each frame is 80 units wide, so the centres fall at x 40 and 120 of the shared canvas.
      const double cx = 40 + 80 * f;
      round_face(cr, cx, 39, 38, f ? hex(0x42d66b) : hex(0xb8bec8), 5);
      if (kind == 0) {
        speaker(cr, cx, 39, 52, {1, 1, 1}, f == 1);
      } else {
        music_note(cr, cx - 4, 40, 52, {1, 1, 1}, true);
        // speaker draws its own cross when off, but music_note has no such state, so the red slash
        // is added here and only to the grey frame.
        if (f == 0) {
          cairo_move_to(cr, cx - 22, 17);
          cairo_line_to(cr, cx + 22, 61);
          set(cr, hex(0xff4d4d));
          cairo_set_line_width(cr, 7);
          cairo_stroke(cr);
        }
      }
    }
    if (kind == 0) {
      // The origin is measured within one 80 x 80 frame, not the 160-wide strip, and the final 2
      // is the number of frames.
      out.save_sprite(c, "UI/btn_sound.png", "spr_btn_sound", 40, 40, 2);
    } else {
      out.save_sprite(c, "UI/btn_music.png", "spr_btn_music", 40, 40, 2);
    }
  }
  {
    // The dimmer's mask: a unit square, origin top-left; the dimmer scales it to the view.
    canvas c(1, 1);
    set(c.cr(), {0, 0, 0});
    cairo_paint(c.cr());
    out.save_sprite(c, "misc/sprites/spr_mask_scr.png", "spr_mask_scr", 0, 0);
  }
}

}  // namespace

// The three steps share only out: each draws on canvases of its own, so none depends on another's
// result.
void generate_menu_images(output& out) {
  menu_background(out);
  sub_menu_buttons(out);
  common_buttons(out);
}

}  // namespace assetgen::ui
