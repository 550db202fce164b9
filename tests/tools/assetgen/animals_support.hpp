// Helpers of the animal asset tests: reading the generated tree (rig JSON, atlas text, PNG through Cairo) and
// posing a rig's setup pose with the bone arithmetic of skeleton JSON 3.8 (normal bones, which is all our rigs
// use). Tests that need the generated tree skip when it has not been built.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../../../tools/assetgen/animals/catalogue.hpp"

namespace cz_assets_test {

namespace fs = std::filesystem;
using nlohmann::json;
using assetgen::animals::catalogue;
using assetgen::animals::catalogue_entry;
using assetgen::animals::menu_scale;

inline fs::path assets() { return fs::path(CZ_ASSETS_DIR); }
inline fs::path animal_dir(const std::string& a) { return assets() / "coloring_animal/animals" / a; }

#define CZ_NEED_ASSETS()                                                                    \
  do {                                                                                      \
    if (!fs::exists(cz_assets_test::assets() / "coloring_animal/animals/bear/bear.json")) \
      GTEST_SKIP() << "generated asset tree not built (cmake --build ... --target assets)"; \
  } while (0)

inline std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline json read_json(const fs::path& p) { return json::parse(read_text(p)); }

struct png_deleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using png = std::unique_ptr<cairo_surface_t, png_deleter>;

// nullptr when the file cannot be read as PNG.
inline png read_png(const fs::path& p) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(p.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  return png(s);
}

inline int alpha(cairo_surface_t* s, int x, int y) {
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s)) return 0;
  const auto* row =
      reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  return static_cast<int>(row[x] >> 24);
}

inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  std::string l;
  while (std::getline(ss, l)) out.push_back(l);
  return out;
}

// One region as the part cutter reads it: the first line that mentions the name, then rotate, xy and size.
struct cut_region {
  bool found = false;
  std::string line, page;
  bool rotate = false;
  int x = 0, y = 0, w = 0, h = 0;  // w, h as written (upright size)
};

inline cut_region find_region(const std::vector<std::string>& lines, const std::string& name) {
  cut_region r;
  std::string page;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (l.find(".png") != std::string::npos) {
      page = l.substr(0, l.find(".png"));
      continue;
    }
    if (l.find(name) == std::string::npos) continue;
    r.found = true;
    r.line = l;
    r.page = page;
    if (i + 3 >= lines.size()) return r;
    r.rotate = lines[i + 1].substr(lines[i + 1].rfind(':') + 2) == "true";
    auto two = [](const std::string& s, int* a, int* b) {
      const std::string v = s.substr(s.rfind(':') + 2);
      *a = std::stoi(v.substr(0, v.rfind(',')));
      *b = std::stoi(v.substr(v.rfind(',') + 2));
    };
    two(lines[i + 2], &r.x, &r.y);
    two(lines[i + 3], &r.w, &r.h);
    return r;
  }
  return r;
}

// Duration of an animation: the largest key time of all its timelines.
inline double duration(const json& anim) {
  double d = 0;
  for (const char* group : {"bones", "slots"}) {
    if (!anim.contains(group)) continue;
    for (const auto& [_, tls] : anim[group].items())
      for (const auto& [__, keys] : tls.items())
        for (const auto& k : keys) d = std::max(d, k.value("time", 0.0));
  }
  return d;
}

// World transform of each bone in the setup pose (y up), root scaled by the skeleton's own scale.
struct bone_world {
  double a = 1, b = 0, c = 0, d = 1, x = 0, y = 0, rot = 0;
};

inline std::map<std::string, bone_world> setup_pose(const json& rig) {
  constexpr double R = 3.14159265358979323846 / 180.0;
  std::map<std::string, bone_world> w;
  for (const auto& bn : rig["bones"]) {
    const double r = bn.value("rotation", 0.0) * R, sx = bn.value("scaleX", 1.0), sy = bn.value("scaleY", 1.0);
    const double la = std::cos(r) * sx, lb = -std::sin(r) * sy, lc = std::sin(r) * sx, ld = std::cos(r) * sy;
    const double x = bn.value("x", 0.0), y = bn.value("y", 0.0);
    bone_world o;
    if (!bn.contains("parent")) {
      o = {la, lb, lc, ld, x, y, bn.value("rotation", 0.0)};
    } else {
      const bone_world& p = w.at(bn["parent"].get<std::string>());
      o = {p.a * la + p.b * lc, p.a * lb + p.b * ld, p.c * la + p.d * lc, p.c * lb + p.d * ld,
           p.a * x + p.b * y + p.x, p.c * x + p.d * y + p.y, p.rot + bn.value("rotation", 0.0)};
    }
    w[bn["name"].get<std::string>()] = o;
  }
  return w;
}

inline const json* default_skin(const json& rig) {
  for (const auto& s : rig["skins"])
    if (s.value("name", "") == "default") return &s["attachments"];
  return nullptr;
}

inline const json* slot_of(const json& rig, const std::string& name) {
  for (const auto& s : rig["slots"])
    if (s.value("name", "") == name) return &s;
  return nullptr;
}

}  // namespace cz_assets_test
