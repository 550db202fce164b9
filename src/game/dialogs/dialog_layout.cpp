#include "game/dialogs/dialog_layout.hpp"

#include <array>

#include "game/dialogs/dialog_actions.hpp"

namespace game {
namespace {

using pos = std::pair<double, double>;

// Layout number -> centre of the piece in scene coordinates. One entry a line, each ending in its marker
// ("// text 0"): the desktop layout editor rewrites an entry by finding its marker (dialog_editing.cpp).
constexpr std::array<pos, 4> TEXT_POS{{
    {512, 246.5},  // text 0
    {512, 224.5},  // text 1
    {512, 298.5},  // text 2
    {512, 294.5},  // text 3
}};
constexpr std::array<pos, 7> BTN_POS{{
    {373, 375.5},  // btn 0
    {656, 375.5},  // btn 1
    {508, 354.5},  // btn 2
    {516, 374.5},  // btn 3
    {277, 397.5},  // btn 4
    {511, 397.5},  // btn 5
    {746, 397.5},  // btn 6
}};
// Number 0 (the rating dialog's picture) stands above the top edge of the scene: it is out of sight.
constexpr std::array<pos, 3> PIC_POS{{
    {69, -131.5},  // pic 0
    {512, 210.5},  // pic 1
    {512, 194.5},  // pic 2
}};

constexpr pos SCENE_CENTRE{512, 287.5};

template <size_t N>
pos lookup(const std::array<pos, N>& table, int n) {
  return n >= 0 && static_cast<size_t>(n) < N ? table[static_cast<size_t>(n)] : SCENE_CENTRE;
}

// The dialog kinds: buttons (number, long image, text image, action), texts, pictures.
const std::vector<dialog_kind_spec>& kinds() {
  static const std::vector<dialog_kind_spec> table{
      {"no_inet", {{3, true, 7, scr_ok}}, {{2, 8}}, {{1, "UI/dlg/spr_dlg5_6.png", "no_inet"}}},
      {"exit", {{2, true, 12, scr_yes_exit}}, {{1, 14}}, {}},
      {"rate_us",
       {{0, false, 6, scr_rate}, {1, true, 10, scr_feedback}},
       {{0, 11}},
       {{0, "UI/dlg/spr_pic_dlg7_7.png", "spr_dlg_pic"}}},
      {"start_lang",
       {{4, false, 17, scr_retry_download}, {5, false, 18, scr_def_lang}, {6, false, 19, scr_another_lang}},
       {{3, 20}},
       {{2, "UI/dlg/spr_dlg5_6.png", "no_inet"}}},
  };
  return table;
}

}  // namespace

pos get_text_pos(int n) { return lookup(TEXT_POS, n); }
pos get_btn_pos(int n) { return lookup(BTN_POS, n); }
pos get_pic_pos(int n) { return lookup(PIC_POS, n); }

const dialog_kind_spec* find_dialog_kind(const std::string& name) {
  for (const auto& k : kinds())
    if (name == k.name) return &k;
  return nullptr;
}

double dialog_frame_scale(const std::string& name) { return name == "start_lang" ? 2.0 : 1.5; }

}  // namespace game
