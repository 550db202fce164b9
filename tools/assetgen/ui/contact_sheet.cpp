// A contact sheet of the interface images, for looking at them all at once:
//   assetgen --out build/assets --packs build/packs --only ui_sheet   ->  build/ui_contact_sheet.png
// Every image of the interface folders is fitted into a cell over a checkerboard (so white-on-transparent
// stamps show), labelled with its path. Runs only when asked for by name; a full generation skips it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "generators.hpp"
#include "ui/paint.hpp"

namespace assetgen::ui {
namespace {

namespace fs = std::filesystem;

bool wanted(const std::string& rel) {
  if (rel.size() < 4 || rel.substr(rel.size() - 4) != ".png") return false;
  if (rel.rfind("coloring_animal/animals/", 0) == 0) return false;  // the animals have their own sheet
  if (rel.rfind("coloring_animal/next_animal/", 0) == 0) return false;
  const char* roots[] = {"coloring_animal/", "UI/", "menu/", "background/", "lang/", "misc/sprites/"};
  return std::any_of(std::begin(roots), std::end(roots), [&](const char* r) { return rel.rfind(r, 0) == 0; });
}

// Draws an image centred on (x, y) at a scale, as the game's image cache places it.
void put(cairo_t* cr, const fs::path& file, double x, double y, double sx = 1, double sy = 1) {
  cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, img, -w / 2.0, -h / 2.0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(img);
}

// The game's tint multiplies the image's colour; over a white base that is the tint colour itself.
void put_tinted(cairo_t* cr, const fs::path& file, double x, double y, rgb tint_colour) {
  cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
  if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
    set(cr, tint_colour);
    cairo_mask_surface(cr, img, x - w / 2.0, y - h / 2.0);
  }
  cairo_surface_destroy(img);
}

int height_of(const fs::path& file) {
  cairo_surface_t* img = cairo_image_surface_create_from_png(file.c_str());
  const int h = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS ? cairo_image_surface_get_height(img) : 0;
  cairo_surface_destroy(img);
  return h;
}

// The colouring stage at the 1024 x 575 reference size, laid out by the tool panel's rules with the felt-tip
// strip open, next to a dialog over the menu: a check that the sizes of the pieces work together.
bool stage_preview(const options& opt) {
  const fs::path rs = opt.out / "coloring_animal/repaint_stage";
  canvas c(2048, 575);
  cairo_t* cr = c.cr();
  set(cr, hex(0xf4f1ea));
  cairo_rectangle(cr, 0, 0, 1024, 575);
  cairo_fill(cr);
  const double bar_x = 1024 - 64, bar_y = 287.5;
  const double sh = 575.0 / std::max(1, height_of(rs / "right_side.png"));
  const double strip_x = bar_x - 64 - 45;
  // Felt-tip strip: the strip image is not drawn for pens; pen 3 stands chosen, 20 px out.
  double y = bar_y - 287.5 + 25 * sh;
  const double pen_h = height_of(rs / "wax_pencil_color_base.png");
  const std::uint32_t pens[11] = {0, 0xff00fc, 0x8400ff, 0x1800ff, 0x0084ff, 0x00ff9c,
                                  0x24ff00, 0xeaff00, 0xffba00, 0xff7800, 0xff0000};
  for (int i = 0; i < 11; ++i) {
    const double x = strip_x + 20 - (i == 3 ? 20 : 0);
    if (i == 0) {
      put(cr, rs / "wax_pencil_r.png", x, y);
    } else {
      put_tinted(cr, rs / "wax_pencil_color_base.png", x, y, hex(pens[i]));
      put(cr, rs / "wax_pencil_color.png", x, y);
    }
    y += (pen_h - 5) * sh;
  }
  put(cr, rs / "right_side.png", bar_x, bar_y, 1, sh);
  y = bar_y - 287.5 + 50 * sh;
  for (int i = 0; i < 5; ++i) {
    const fs::path icon = rs / ("right_side_icon/icon_" + std::to_string(i) + ".png");
    const double x = bar_x + 14 - (i == 1 ? 35 : 0);
    if (i == 1) put(cr, rs / "right_side_icon/select_icon.png", x + 15, y);
    put(cr, icon, x, y, std::clamp(sh, 1.0, 1.2), std::clamp(sh, 1.0, 1.2));
    y += (10 + height_of(icon)) * sh;
  }
  put(cr, rs / "eraser.png", bar_x + 37, y);
  // Width slider, indicator, part buttons and dance buttons along the top.
  put(cr, rs / "base_width_bar.png", 152 - 24 + 150, 52);
  put(cr, rs / "fill_width_bar.png", 152 - 24 + 150, 52);
  put(cr, rs / "bar_button_width.png", 152 + 120, 52);
  put(cr, rs / "border_indicate_width.png", 152 + 327 + 0.5, 48.5);
  put(cr, rs / "indicate_width.png", 152 + 327, 48, 0.8, 0.8);
  put(cr, rs / "btn_prev_part.png", 574, 40, 0.9, 0.9);
  put(cr, rs / "btn_next_part.png", 660, 40, 0.9, 0.9);
  for (int i = 0; i < 3; ++i) {
    put(cr, opt.out / ("coloring_animal/dance_stage/btn_dance_" + std::to_string(i) + ".png"), 412 + 100 * i, 130);
  }
  put(cr, opt.out / "UI/btn_back.png", 46, 44);
  put(cr, rs / "stickers/sticker_2.png", 300, 330);
  // The right half: the menu with the rating dialog over its dimmer.
  cairo_save(cr);
  cairo_rectangle(cr, 1024, 0, 1024, 575);
  cairo_clip(cr);
  cairo_translate(cr, 1024, 0);
  put(cr, opt.out / "coloring_animal/bg_brivolo.png", 512, 287.5);
  set(cr, {0, 0, 0}, 0.6);
  cairo_paint(cr);
  put(cr, opt.out / "UI/dlg/spr_base_dlg7_7.png", 512, 287.5, 1.5, 1.5);
  put(cr, opt.out / "UI/dlg/spr_dlg5_6.png", 512, 210.5);
  put(cr, opt.out / "UI/dlg/btn_l_size.png", 516, 374.5);
  put(cr, opt.out / "UI/btn_close.png", 512 + 315 - 15, 287.5 - 162 + 15);
  text(cr, "Oops. No internet connection!", 512, 298.5, 28, hex(0x3190df), {1, 1, 1}, 0);
  text(cr, "OK", 516, 374.5, 30, hex(0x3190df), {1, 1, 1}, 0);
  cairo_restore(cr);
  const fs::path dest = opt.out.parent_path() / "ui_stage_preview.png";
  const bool ok = cairo_surface_write_to_png(c.surface(), dest.c_str()) == CAIRO_STATUS_SUCCESS;
  std::fprintf(stderr, "assetgen: stage preview: %s\n", dest.c_str());
  return ok;
}

bool contact_sheet(const options& opt) {
  if (opt.only != "ui_sheet") return true;
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(opt.out)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), opt.out).generic_string();
    if (wanted(rel)) files.push_back(rel);
  }
  std::sort(files.begin(), files.end());
  const int cell = 170, label = 26, cols = 12;
  const int rows = int((files.size() + cols - 1) / cols);
  canvas sheet(cols * cell, std::max(1, rows) * (cell + label));
  cairo_t* cr = sheet.cr();
  set(cr, hex(0x30343c));
  cairo_paint(cr);
  for (size_t i = 0; i < files.size(); ++i) {
    const double x0 = double(i % cols) * cell, y0 = double(i / cols) * (cell + label);
    for (int cy = 0; cy < cell - 10; cy += 10) {
      for (int cx = 0; cx < cell - 10; cx += 10) {
        set(cr, ((cx + cy) / 10) % 2 ? hex(0x8a8f99) : hex(0x6b707a));
        cairo_rectangle(cr, x0 + 5 + cx, y0 + 5 + cy, 10, 10);
        cairo_fill(cr);
      }
    }
    cairo_surface_t* img = cairo_image_surface_create_from_png((opt.out / files[i]).c_str());
    if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
      const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
      double s = std::min(double(cell - 14) / w, double(cell - 14) / h);
      if (w <= 2 && h <= 2) s = 20;  // 1 px masks: show them as a block
      cairo_save(cr);
      cairo_translate(cr, x0 + cell / 2.0 - w * s / 2, y0 + cell / 2.0 - h * s / 2);
      cairo_scale(cr, s, s);
      cairo_set_source_surface(cr, img, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(img);
    std::string name = files[i];
    const auto slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    text(cr, name, x0 + cell / 2.0, y0 + cell + label / 2.0 - 2, 12, {1, 1, 1}, {0, 0, 0}, 0, cell - 6);
  }
  const fs::path dest = opt.out.parent_path() / "ui_contact_sheet.png";
  bool ok = cairo_surface_write_to_png(sheet.surface(), dest.c_str()) == CAIRO_STATUS_SUCCESS;
  std::fprintf(stderr, "assetgen: contact sheet of %zu images: %s\n", files.size(), dest.c_str());
  return stage_preview(opt) && ok;
}

const registrar reg{"ui_sheet", 39, &contact_sheet};

}  // namespace
}  // namespace assetgen::ui
