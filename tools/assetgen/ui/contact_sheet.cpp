// A contact sheet of the interface images, for looking at them all at once:
//   assetgen --out build/assets --packs build/packs --only ui_sheet   ->  build/ui_contact_sheet.png
// Every image of the interface folders is fitted into a cell over a checkerboard (so white-on-transparent
// stamps show), labelled with its path. Runs only when asked for by name; a full generation skips it.
#include <algorithm>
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
  const bool ok = cairo_surface_write_to_png(sheet.surface(), dest.c_str()) == CAIRO_STATUS_SUCCESS;
  std::fprintf(stderr, "assetgen: contact sheet of %zu images: %s\n", files.size(), dest.c_str());
  return ok;
}

const registrar reg{"ui_sheet", 39, &contact_sheet};

}  // namespace
}  // namespace assetgen::ui
