// "misc/layout.json": where the scene buttons stand that no table of the game fixes, and which sprite each shows.
// Scene coordinates of the 1024 x 575 reference area; "align" tells whether the button is pushed toward the screen
// edges at scene start like other base buttons. Kept as data so a designer can move a button without a rebuild.
#include <nlohmann/json.hpp>

#include "ui/stage_images.hpp"

namespace assetgen::ui {

void generate_layout(output& out) {
  using json = nlohmann::ordered_json;
  auto button = [](const char* type, const char* sprite, double x, double y, bool align) {
    return json{{"type", type}, {"sprite", sprite}, {"x", x}, {"y", y}, {"align", align}};
  };
  json doc = {
      {"version", 1},
      {"scenes",
       {{"rm_menu", json::array({button("obj_btnParental", "spr_btn_parental", 60, 50, true)})},
        {"rm_quennet", json::array({button("obj_btnBack", "spr_btn_back", 46, 44, true)})},
        {"rm_parental",
         json::array({button("obj_btnBackParental", "spr_btn_back", 60, 50, true),
                      button("obj_btnSound", "spr_btn_sound", 870, 50, true),
                      button("obj_btnMusic", "spr_btn_music", 964, 50, true),
                      button("obj_rate_it", "spr_btn_rate", 290, 230, false),
                      button("obj_btnOther", "spr_btn_other", 600, 230, false),
                      button("obj_lang_menu", "", 256, 370, false),
                      button("obj_btnSavePictures", "spr_btn_save_pictures", 850, 230, false)})},
        {"rm_langSel", json::array({button("obj_btn_loc_back", "spr_btn_back", 60, 50, true)})}}},
      // Buttons of dialogs that keep their own image, and the close button of dialogs and the gate.
      {"sprites", {{"obj_dlg_btn", "spr_dlg_btn"}, {"obj_btn_close", "spr_btn_close"}}},
  };
  out.write_text("misc/layout.json", doc.dump(1) + "\n");
}

}  // namespace assetgen::ui
