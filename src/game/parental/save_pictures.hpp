// Saving the child's pictures for the grown-ups: every painted animal as the menu shows it, the finished
// picture 1024 pixels wide on white, written as PNG into "Crayon Zoo/" in the user's pictures folder (offered as
// downloads where there is no such folder: the browser).
// Owns: which animals count as painted, the rendering at that size, the file names (animal and date) and the
// exclusive creation that never replaces a file that is there. Not here: the button and its toast
// (parental_scene.cpp), dressing a rig with the saved part pictures (the menu preview does it for us).
#pragma once

#include <string>
#include <vector>

#include "engine/gfx/pixmap.hpp"
#include "engine/runtime/world.hpp"

namespace game {

inline constexpr int SAVED_PICTURE_WIDTH = 1024;
inline constexpr const char* PICTURES_SUBFOLDER = "Crayon Zoo";

struct saved_pictures {
  std::string folder;               // where they went
  int painted = 0;                  // animals with saved work
  std::vector<std::string> files;   // names written, one per animal saved
  bool folder_ok = true;            // the folder could be made and opened
  bool downloads = false;           // no folder: the pictures were offered as downloads instead
};

// The folder the pictures go into: the game's override when set (tests), else the user's pictures folder,
// with "Crayon Zoo" below it. "" when no folder is known.
std::string pictures_target_folder(engine::world& w);

// The animals the child has painted (a folder of saved parts in writable storage), in menu order.
std::vector<std::string> painted_animals(engine::world& w);

// The finished animal as its menu preview shows it (dressed with the saved parts, first frame of its idle
// animation, the menu's proportions), SAVED_PICTURE_WIDTH wide with a margin, flattened on white. Empty when
// nothing could be drawn.
engine::gfx::pixmap render_finished_picture(engine::world& w, const std::string& animal);

// "bear-2026-12-25.png", then "bear-2026-12-25-2.png" and so on for the n-th try.
std::string picture_file_name(const std::string& animal, double epoch_seconds, int attempt);

// Writes `img` as a PNG under a name of picture_file_name in `folder` (which must exist), never replacing a file
// or following a link that is there: the first free name wins. The name written, or "" on failure.
std::string write_new_png(const std::string& folder, const std::string& animal, double epoch_seconds,
                          const engine::gfx::pixmap& img);

// Makes the folder (and "Crayon Zoo" in it, never through a link) and writes one picture per painted animal.
// With no folder ("") on a system that offers downloads (the browser), each picture is offered as a download.
saved_pictures save_pictures(engine::world& w, const std::string& folder);

// The toast: how many were saved and where.
std::string saved_pictures_message(const saved_pictures& r);

}  // namespace game
