// The image generators of the interface, one function per group, all writing through one output.
#pragma once

#include "ui/output.hpp"

namespace assetgen::ui {

void generate_stage_images(output& out);  // tool panel, part and dance buttons (stage.cpp)
void generate_stickers(output& out);      // six stickers (stickers.cpp)
void generate_patterns(output& out);      // seven swatches and their textures (patterns.cpp)
void generate_brushes(output& out);       // brush stamps (brushes.cpp)
void generate_menu_images(output& out);   // menu picture, pop-up buttons, common buttons (menu.cpp)
void generate_dialog_images(output& out); // dialogs, gate, grown-up scene, language scene (dialogs.cpp)
void generate_age_gate_images(output& out);  // age gate (age_gate.cpp)
void generate_layout(output& out);        // misc/layout.json (layout.cpp)

}  // namespace assetgen::ui
