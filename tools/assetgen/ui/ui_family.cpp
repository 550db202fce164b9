// The "ui" family of assetgen: every interface image of the game, the sprite index and the layout table.
// A preview of it all: `assetgen --out DIR --packs P --only ui_sheet` (contact_sheet.cpp).
#include <cstdio>

#include "generators.hpp"
#include "ui/stage_images.hpp"

namespace assetgen::ui {
namespace {

bool generate_ui(const options& opt) {
  output out(opt.out);
  generate_stage_images(out);
  generate_menu_images(out);
  generate_dialog_images(out);
  generate_age_gate_images(out);
  generate_layout(out);
  out.write_sprite_index();
  std::fprintf(stderr, "assetgen: ui wrote %zu files\n", out.written().size());
  return out.ok();
}

const registrar reg{"ui", 20, &generate_ui};

}  // namespace
}  // namespace assetgen::ui
