// Where the interface images go, and the sprite index of the named built-in images.
//
// Convention for origins and frames (one file, "misc/sprites.json"):
//   {"version":1,"sprites":{"spr_mask_scr":{"file":"misc/sprites/spr_mask_scr.png","xorig":0,"yorig":0,
//    "frames":1,"frame_w":1,"frame_h":1}, ...}}
// Every image the game refers to by a sprite name (`spr_mask_scr`, `spr_age_window`, the sound and music switches,
// the common buttons) has an entry. A multi-frame image is a horizontal strip of `frames` frames of frame_w x
// frame_h pixels; the origin is per frame. Images the game loads by path through its image cache need no entry:
// the cache centres their origin itself. Sidecars "misc/<name>.json" that other families write with the same
// fields (the start logo, with its "image_speed") are copied in under <name>, so this index is complete.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ui/paint.hpp"

namespace assetgen::ui {

struct sprite_entry {
  std::string name;
  std::string file;
  double xorig = 0, yorig = 0;
  int frames = 1;
  int frame_w = 0, frame_h = 0;
};

class output {
 public:
  explicit output(std::filesystem::path root) : root_(std::move(root)) {}

  // Saves the canvas at root/rel; false (with a log line) when the file cannot be written.
  bool save(const canvas& c, const std::string& rel);
  // Saves and lists it in the sprite index; origin given in pixels of one frame.
  bool save_sprite(const canvas& c, const std::string& rel, const std::string& name, double xorig, double yorig,
                   int frames = 1);
  bool write_text(const std::string& rel, const std::string& content);
  bool write_sprite_index();

  const std::vector<std::string>& written() const { return written_; }
  const std::filesystem::path& root() const { return root_; }
  bool ok() const { return ok_; }

 private:
  std::filesystem::path root_;
  std::vector<std::string> written_;
  std::vector<sprite_entry> sprites_;
  bool ok_ = true;
};

}  // namespace assetgen::ui
