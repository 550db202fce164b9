// The dialogs' fixed tables: where each piece stands by its layout number, and which pieces each dialog kind
// shows (dialog_layout.cpp). Data only; obj_dlg.cpp builds the pieces from it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/world.hpp"

namespace game {

using dialog_action = void (*)(engine::world&);

// Scene coordinates of a piece's centre by layout number; an unknown number gives the scene centre.
std::pair<double, double> get_text_pos(int n);
std::pair<double, double> get_btn_pos(int n);
std::pair<double, double> get_pic_pos(int n);

struct dialog_button_spec {
  int ind;
  bool long_image;  // "UI/dlg/btn_l_size.png" (cache name "spr_btn_long") instead of the button's own image
  int text;         // index into spr_text
  dialog_action use;
};
struct dialog_text_spec {
  int ind;
  int text;  // index into spr_text
};
struct dialog_pic_spec {
  int ind;
  const char* file;
  const char* cache_name;
};
struct dialog_kind_spec {
  const char* name;
  std::vector<dialog_button_spec> buttons;
  std::vector<dialog_text_spec> texts;
  std::vector<dialog_pic_spec> pics;
};

// The kind's pieces, or null for a kind the game does not know (its dialog stays an empty frame).
const dialog_kind_spec* find_dialog_kind(const std::string& name);
// The frame's scale for a kind: 2 for "start_lang", 1.5 for the rest.
double dialog_frame_scale(const std::string& name);

}  // namespace game
