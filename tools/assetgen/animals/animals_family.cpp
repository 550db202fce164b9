// The "animals" family: for every animal of the catalogue its rig, atlas, page image, part previews and trace
// dots; the next-animal pictures; the dot image; the default placement of the part previews; and, on request,
// the trace-dot table source and a contact sheet.
// Requests come through the environment, because the generator's command line belongs to all families:
//   CZ_TRACKDOTS_SOURCE=FILE  write the trace-dot table source (src/game/canvas/trackdots_table.cpp) there
//   CZ_CONTACT_SHEET=FILE     write a PNG of every animal in its setup pose and a frame of each dance
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "animals/art.hpp"
#include "animals/catalogue.hpp"
#include "animals/rig.hpp"
#include "animals/trackdots.hpp"
#include "common/files.hpp"
#include "generators.hpp"

namespace assetgen::animals {
namespace {

namespace fs = std::filesystem;
using common::r2;

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", r2(v));
  return b;
}

// The dot laid on the outline: a soft grey ring with a white heart, readable on white and on any colour.
bool write_dot(const fs::path& out) {
  common::surface s = common::make_surface(16, 16);
  cairo_t* cr = cairo_create(s.get());
  cairo_arc(cr, 8, 8, 6.5, 0, 2 * 3.14159265358979);
  cairo_set_source_rgba(cr, 0.45, 0.42, 0.5, 1);
  cairo_fill(cr);
  cairo_arc(cr, 8, 8, 3, 0, 2 * 3.14159265358979);
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  cairo_destroy(cr);
  return common::save_png(s.get(), out / "coloring_animal/trackdot.png");
}

bool write_next_picture(const built_animal& a, const fs::path& file) {
  constexpr int SIZE = 200;
  double b[4];
  setup_bounds(a, b);
  const double k = (SIZE - 16) / std::max(b[2] - b[0], b[3] - b[1]);
  common::surface s = common::make_surface(SIZE, SIZE);
  cairo_t* cr = cairo_create(s.get());
  draw_posed(cr, a, nullptr, 0, SIZE / 2.0 - k * (b[0] + b[2]) / 2, SIZE / 2.0 - k * (b[1] + b[3]) / 2, k);
  cairo_destroy(cr);
  return common::save_png(s.get(), file);
}

bool write_contact_sheet(const std::vector<built_animal>& all, const fs::path& file) {
  constexpr int CELL = 180, PER_ROW = 2, COLS = 4;  // setup pose + three dances per animal
  const int rows = static_cast<int>((all.size() + PER_ROW - 1) / PER_ROW);
  common::surface s = common::make_surface(CELL * COLS * PER_ROW, CELL * rows);
  cairo_t* cr = cairo_create(s.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (size_t i = 0; i < all.size(); ++i) {
    const built_animal& a = all[i];
    double b[4];
    setup_bounds(a, b);
    const double k = (CELL - 50) / std::max(b[2] - b[0], b[3] - b[1]);
    const auto dances = dance_list(a.name);
    for (int c = 0; c < COLS; ++c) {
      const int x = static_cast<int>((i % PER_ROW) * COLS + c) * CELL, y = static_cast<int>(i / PER_ROW) * CELL;
      cairo_set_source_rgb(cr, (i + c) % 2 ? 0.95 : 0.9, 0.93, 0.97);
      cairo_rectangle(cr, x, y, CELL, CELL);
      cairo_fill(cr);
      const animation_def* anim = nullptr;
      for (const auto& an : a.animations)
        if (c > 0 && an.name == dances[c]) anim = &an;
      // The liveliest moment of the dance: the frame that strays furthest from the setup pose.
      double t = 0, most = -1;
      for (int k = 0; anim && k <= 40; ++k) {
        const double tk = anim->duration * k / 40;
        double e = 0;
        for (const auto& [bone, d] : anim->at(tk))
          e += std::abs(std::remainder(d.rot, 360.0)) + std::abs(d.tx) + std::abs(d.ty) + 100 * std::abs(d.sx);
        if (e > most) most = e, t = tk;
      }
      draw_posed(cr, a, anim, t, x + CELL / 2.0 - k * (b[0] + b[2]) / 2, y + CELL / 2.0 - k * (b[1] + b[3]) / 2,
                 k);
    }
  }
  cairo_destroy(cr);
  return common::save_png(s.get(), file);
}

bool generate_animals(const options& opt) {
  bool ok = true;
  std::vector<trackdots_row> dots;
  std::vector<built_animal> built;
  std::string placement;
  for (const catalogue_entry& e : catalogue()) {
    std::vector<std::string> lined;  // every part's first slot: the one the child's paint replaces
    for (const auto& part : e.parts) lined.push_back(part.front());
    built_animal a = build_animal(art_of(e.name), required_animations(e), lined);
    const fs::path dir = opt.out / "coloring_animal/animals" / e.name;
    ok &= common::write_text_file(dir / (e.name + ".json"), skeleton_json(a));
    ok &= common::write_text_file(dir / (e.name + ".atlas"), common::atlas_text(a.page, a.regions));
    ok &= common::save_png(a.page.image.get(), dir / (a.page.name + ".png"));
    placement += "[" + e.name + "]\n";
    for (const auto& part : e.parts) {
      const std::string& s = part.front();
      const built_slot* slot = nullptr;
      for (const auto& sl : a.slots)
        if (sl.name == s) slot = &sl;
      if (!slot) {
        std::fprintf(stderr, "assetgen: %s has no slot %s\n", e.name.c_str(), s.c_str());
        ok = false;
        continue;
      }
      const common::atlas_region& r = a.regions[slot->region];
      // The part as the atlas stores it: what the canvas cuts out, paints and the menu shows.
      common::surface stored = r.rotate ? common::turn_ccw(r.image) : nullptr;
      cairo_surface_t* img = r.rotate ? stored.get() : r.image;
      ok &= common::save_png(img, dir / ("preview_" + s + ".png"));
      dots.push_back({e.name, s, trace_dots(img)});
      // Where the menu hangs the preview on the slot's bone: as a committed part would be placed.
      placement += "preview_" + s + " = " + num((r.rotate ? 270 : 0) + slot->arot) + "\n";
      placement += "preview_offset_x_" + s + " = " + num(slot->ax) + "\n";
      placement += "preview_offset_y_" + s + " = " + num(slot->ay) + "\n";
    }
    if (menu_scale(e) > 0) ok &= write_next_picture(a, opt.out / "coloring_animal/next_animal" / (e.name + ".png"));
    built.push_back(std::move(a));
  }
  ok &= write_dot(opt.out);
  ok &= common::write_text_file(opt.out / "coloring_animal/attachment_rotation.ini", placement);
  if (const char* f = std::getenv("CZ_TRACKDOTS_SOURCE"); f && *f)
    ok &= common::write_text_file(f, trackdots_source(dots));
  if (const char* f = std::getenv("CZ_CONTACT_SHEET"); f && *f) ok &= write_contact_sheet(built, f);
  return ok;
}

const registrar reg{"animals", 10, &generate_animals};

}  // namespace
}  // namespace assetgen::animals
