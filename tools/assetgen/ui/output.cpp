/*
 * Writes canvases and text files under one root directory and keeps two lists: the relative paths
 * written and the sprites saved by name. save_sprite goes through save, and write_sprite_index
 * merges its list with the sidecars on disk, so it has to run after both exist. A failed write
 * clears ok_ for good, while later writes still go ahead.
 */
#include "ui/output.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace assetgen::ui {

bool output::save(const canvas& c, const std::string& rel) {
  const auto path = root_ / rel;
  std::error_code ec;
  // The error code form does not throw; if the directory is missing, the write below fails and
  // reports it.
  std::filesystem::create_directories(path.parent_path(), ec);
  cairo_surface_flush(c.surface());
  if (cairo_surface_write_to_png(c.surface(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "assetgen ui: cannot write %s\n", path.c_str());
    ok_ = false;
    return false;
  }
  written_.push_back(rel);
  return true;
}

bool output::save_sprite(const canvas& c, const std::string& rel, const std::string& name, double xorig,
                         double yorig, int frames) {
  if (!save(c, rel)) return false;
  // Integer division: a 300 px strip of 3 frames gives frame_w 100. frames must not be 0.
  sprites_.push_back({name, rel, xorig, yorig, frames, c.w() / frames, c.h()});
  return true;
}

bool output::write_text(const std::string& rel, const std::string& content) {
  const auto path = root_ / rel;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream f(path, std::ios::binary);
  f << content;
  if (!f.good()) {
    std::fprintf(stderr, "assetgen ui: cannot write %s\n", path.c_str());
    ok_ = false;
    return false;
  }
  written_.push_back(rel);
  return true;
}

bool output::write_sprite_index() {
  nlohmann::ordered_json sprites = nlohmann::ordered_json::object();
  for (const auto& s : sprites_) {
    sprites[s.name] = {{"file", s.file},       {"xorig", s.xorig},     {"yorig", s.yorig},
                       {"frames", s.frames},   {"frame_w", s.frame_w}, {"frame_h", s.frame_h}};
  }
  // Other families describe a sprite with a sidecar "misc/<name>.json" of the same fields (the start logo);
  // gather those too, so the game finds every named sprite in this one index.
  std::error_code ec;
  std::vector<std::filesystem::path> sidecars;
  for (const auto& e : std::filesystem::directory_iterator(root_ / "misc", ec)) {
    if (e.is_regular_file() && e.path().extension() == ".json") sidecars.push_back(e.path());
  }
  // Directory order is unspecified, so sorting keeps the index stable between runs.
  std::sort(sidecars.begin(), sidecars.end());
  for (const auto& p : sidecars) {
    std::ifstream f(p);
    const auto j = nlohmann::ordered_json::parse(f, nullptr, false);
    const std::string name = p.stem().string();
    // Unparsable files are not objects and drop out here, as does an earlier sprites.json, which
    // has no top-level "file". A sprite saved directly wins over a sidecar of the same name.
    if (!j.is_object() || !j.contains("file") || !j.contains("frames") || sprites.contains(name)) continue;
    sprites[name] = j;
  }
  nlohmann::ordered_json doc = {{"version", 1}, {"sprites", sprites}};
  return write_text("misc/sprites.json", doc.dump(1) + "\n");
}

}  // namespace assetgen::ui
